/*
 * Sets up a state's whole script interface by opening the tolua++ run time and then each generated
 * binding package, in a fixed order.
 */
#include "script/ScriptApi.hpp"

#include <tolua++.h>

// Generated from the package files; they need tolua++.h first.
#include "ActorsBindings.hpp"
#include "AnimationBindings.hpp"
#include "AppBindings.hpp"
#include "ControlsBindings.hpp"
#include "CoreBindings.hpp"
#include "FilesBindings.hpp"
#include "GraphicsBindings.hpp"
#include "InputBindings.hpp"
#include "MediaBindings.hpp"
#include "ObjectsBindings.hpp"
#include "ProfilesBindings.hpp"
#include "ScriptBindings.hpp"
#include "SoundBindings.hpp"
#include "TextArchiveBindings.hpp"
#include "TextBindings.hpp"
#include "TexturesBindings.hpp"

namespace Velk
{

void RegisterScriptApi(lua_State* state)
{
    // The run time has to be open before any package registers its types in it.
    tolua_open(state);
    // The packages follow their dependency order, so a package opened before one whose types it
    // uses may fail to register against them.
    tolua_Core_open(state);
    tolua_Objects_open(state);
    tolua_Animation_open(state);
    tolua_Actors_open(state);
    tolua_Graphics_open(state);
    tolua_Input_open(state);
    tolua_Text_open(state);
    tolua_Media_open(state);
    tolua_Controls_open(state);
    tolua_TextArchive_open(state);
    tolua_Script_open(state);
    tolua_Files_open(state);
    tolua_Profiles_open(state);
    tolua_App_open(state);
    tolua_Textures_open(state);
    tolua_Sound_open(state);
}

} // namespace Velk
