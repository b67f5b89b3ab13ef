// Small helpers for hand-written pieces of the generated bindings (a
// property whose value is computed rather than stored, for example).
#pragma once

#include <tolua++.h>

namespace Velk
{

// Pushes a Lua-owned copy of a value type; returns the number of results.
template <typename T>
int PushValueCopy(lua_State* state, const T& value, const char* typeName)
{
    tolua_pushusertype(state, new T(value), typeName);
    tolua_register_gc(state, lua_gettop(state));
    return 1;
}

} // namespace Velk
