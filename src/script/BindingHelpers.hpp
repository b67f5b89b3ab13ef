// Helpers for the generated bindings and for hand-written pieces of them (a
// property whose value is computed rather than stored, for example).
//
// The generator's output is adjusted to call the byte-string helpers for every
// std::string crossing a binding and to register every function and accessor
// through the guards below (see cmake/tolua_hooks.lua).
#pragma once

#include <string>
#include <tolua++.h>

namespace Velk
{

// Releases a Lua-owned T made with new.
template <typename T>
int DeleteCollected(lua_State* state)
{
    delete static_cast<T*>(tolua_tousertype(state, 1, nullptr));
    return 0;
}

// Hands the bound object at the top of the stack to Lua's collector. A class
// registered without a collector gets collector: tolua++'s fallback would
// give an object made with new to free().
void CollectWith(lua_State* state, const char* typeName, lua_CFunction collector);

// Pushes a Lua-owned copy of a value type; returns the number of results.
template <typename T>
int PushValueCopy(lua_State* state, const T& value, const char* typeName)
{
    tolua_pushusertype(state, new T(value), typeName);
    CollectWith(state, typeName, &DeleteCollected<T>);
    return 1;
}

// Lua strings are byte strings: these carry every byte, NULs included.
void PushByteString(lua_State* state, const std::string& text);
std::string ToByteString(lua_State* state, int index, const char* fallback);

// Like tolua_function and tolua_variable, but the registered functions run
// inside a guard: a C++ exception that escapes them (std::bad_alloc when
// memory runs out, for example) becomes the engine's panic report with the
// exception's text. Script errors and the engine's own reports pass through
// unchanged.
void RegisterGuardedFunction(lua_State* state, const char* name, lua_CFunction function);
void RegisterGuardedVariable(lua_State* state, const char* name, lua_CFunction get,
                             lua_CFunction set);
// Calls function through the same guard (for functions pushed by hand).
void PushGuardedFunction(lua_State* state, lua_CFunction function);

} // namespace Velk
