// The script side of the input system, included only by the generated
// bindings (Input.pkg): devices and components reach scripts as their most
// derived bound class (a virtual device as VirtualInputDevice, a button as
// InputButton), and the frame's events as copies, so that a script may keep
// one after the frame without holding on to the list.
#pragma once

#include "input/InputSystem.hpp"
#include "objects/LuaObjectWrappers.hpp"
#include "script/BindingHelpers.hpp"

#include <cstring>
#include <tolua++.h>

namespace Velk
{

inline void PushInputValue(lua_State* state, void* value, const char* type)
{
    if (value && std::strcmp(type, "Velk::InputDevice") == 0)
    {
        if (dynamic_cast<VirtualInputDevice*>(static_cast<InputDevice*>(value)))
            type = "Velk::VirtualInputDevice";
    }
    else if (value && std::strcmp(type, "Velk::InputComponent") == 0)
    {
        auto* component = static_cast<InputComponent*>(value);
        if (dynamic_cast<InputButton*>(component))
            type = "Velk::InputButton";
        else if (dynamic_cast<InputAxis*>(component))
            type = "Velk::InputAxis";
    }
    PushBoundValue(state, value, type);
}

// InputSystem:GetEvent(index): a copy of the frame's event of that index,
// or nil.
inline int BindGetEvent(lua_State* state)
{
    tolua_Error error;
    if (!tolua_isusertype(state, 1, "Velk::InputSystem", 0, &error) ||
        !tolua_isnumber(state, 2, 0, &error) || !tolua_isnoobj(state, 3, &error))
    {
        tolua_error(state, "#ferror in function 'GetEvent'.", &error);
        return 0;
    }
    const auto* system = static_cast<const InputSystem*>(tolua_tousertype(state, 1, nullptr));
    const InputEvent* event = system->GetEvent(int(tolua_tonumber(state, 2, 0)));
    if (!event)
    {
        lua_pushnil(state);
        return 1;
    }
    return PushValueCopy(state, *event, "Velk::InputEvent");
}

} // namespace Velk
