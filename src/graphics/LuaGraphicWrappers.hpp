// The script side of the graphic actors, included only by the generated
// bindings (Graphics.pkg): Lua__Graphic, a graphic whose GetDefaultSize and
// SetCursor call the function of that name in the Lua value bound with
// tolua__set_instance, and run the engine's implementation when there is
// none (or it is a C function, such as an inherited binding).
// Graphic__GetDefaultSize and Graphic__SetCursor run the engine's
// implementation directly, so that an override can call the inherited
// behaviour.
//
// Overrides are called without protection: a script error unwinds to the
// nearest protected call.
#pragma once

#include "graphics/Graphic.hpp"
#include "objects/LuaObjectWrappers.hpp"
#include "script/BindingHelpers.hpp"

namespace Velk
{

class Lua__Graphic : public Graphic
{
public:
    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    // A result that is not a Vector2 counts as (0, 0).
    Vector2 GetDefaultSize() override
    {
        if (!script.PushOverride("GetDefaultSize"))
            return Graphic::GetDefaultSize();
        lua_State* state = script.GetState();
        lua_call(state, 1, 1);
        Vector2 result;
        if (tolua_isusertype(state, -1, "Velk::Vector2", 0, nullptr))
            result = *static_cast<Vector2*>(tolua_tousertype(state, -1, 0));
        lua_pop(state, 1);
        return result;
    }

    void SetCursor(int playerIndex, Graphic* cursor) override
    {
        if (!script.PushOverride("SetCursor"))
            return Graphic::SetCursor(playerIndex, cursor);
        lua_State* state = script.GetState();
        ScriptValue::Push(state, playerIndex);
        LuaPushObject(state, cursor, "Velk::Graphic");
        lua_call(state, 3, 0);
    }

    Vector2 Graphic__GetDefaultSize() { return Graphic::GetDefaultSize(); }
    void Graphic__SetCursor(int playerIndex, Graphic* cursor)
    {
        Graphic::SetCursor(playerIndex, cursor);
    }

private:
    ScriptInstance script;
};

} // namespace Velk
