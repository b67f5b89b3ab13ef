// The script side of the profile system, included only by the generated
// bindings (Profiles.pkg):
//
// - Lua__ProfileSystem, whose GetProfilePath calls the function of that name
//   in the Lua value bound with tolua__set_instance, and falls back to the
//   engine's implementation when there is none (or it is a C function);
//   ProfileSystem__GetProfilePath runs the engine's implementation directly;
// - the application data: one object kept in the player profile as text
//   archive with CR LF line ends.
#pragma once

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/MemoryStream.hpp"
#include "files/ProfileSystem.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/LuaObjectWrappers.hpp"
#include "objects/OTextArchive.hpp"
#include "objects/Object.hpp"
#include "script/ScriptBoxing.hpp"

#include <string>
#include <tolua++.h>

namespace Velk
{

class Lua__ProfileSystem : public ProfileSystem
{
public:
    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    std::string GetProfilePath() override
    {
        if (!script.PushOverride("GetProfilePath"))
            return ProfileSystem::GetProfilePath();
        lua_State* state = script.GetState();
        lua_call(state, 1, 1);
        return ScriptValue::Pop<std::string>(state);
    }

    std::string ProfileSystem__GetProfilePath() { return ProfileSystem::GetProfilePath(); }

private:
    ScriptInstance script;
};

// The object kept in the profile, or null when there is no profile or it is
// damaged or cannot be opened (any result but PROFILE_OK), or when it names a
// class this game does not have (kept by an older version of the game): the
// player's game still starts, with a warning line. The caller owns the
// object. Data that passes the profile's CRC check but is no archive is
// reported by the archive reader like any other data file.
inline Object* ReadApplicationData()
{
    MemoryStream stream;
    if (ProfileSystem::GetInstance()->LoadProfile(stream) != PROFILE_OK)
        return nullptr;
    const std::string unknown = FindUnregisteredClass(stream);
    if (!unknown.empty())
    {
        DebugWarning(Sprintf("The application data in the profile is not read: this game has no "
                             "class \"%s\"\n",
                             unknown.c_str()));
        return nullptr;
    }
    ITextArchive archive(stream, std::string());
    return ReadObjectFromArchive(archive);
}

// Replaces the profile with the object; the profile system's result.
inline int SaveApplicationData(Object* object)
{
    VELK_ASSERT(object != nullptr);
    MemoryStream stream;
    OTextArchive archive(stream, OTextArchive::TEXT_ARCHIVE_CRLF);
    object->WriteToArchive(archive);
    return ProfileSystem::GetInstance()->SaveProfile(stream);
}

} // namespace Velk
