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

// How many items an indexed operation of the list may reach (see
// cmake/tolua_hooks.lua): collections count their items, animators their
// keys, string vectors their strings.
template <class List>
int ScriptIndexCount(const List& list)
{
    if constexpr (requires { list.GetKeyCount(); })
        return list.GetKeyCount();
    else if constexpr (requires { list.GetCount(); })
        return list.GetCount();
    else
        return static_cast<int>(list.size());
}

// Raises the Lua error "<operation>: index <index> is out of range (...)"
// unless 0 <= index < count.
void CheckScriptIndex(lua_State* state, const char* operation, int index, int count);

// Mod for scripts: a divisor that truncates to 0 is a Lua error.
double ScriptMod(lua_State* state, double a, double b);

// What the generated bindings delete a value with (see below): the box that
// holds it (the call's first argument) forgets the address and the
// collector its record, so that a script that goes on using the value, or
// deletes it again, gets tolua++'s "invalid 'self'" error instead of freed
// memory, and the collector never frees it a second time.
void ForgetScriptValue(lua_State* state, void* value);

template <class T>
void DeleteScriptValue(lua_State* state, T* value)
{
    ForgetScriptValue(state, value);
    delete value;
}

// The object a hand-written property getter reads (the first argument), as
// tolua_tousertype gives it (the packages that box engine objects read it
// with ToBoundValue); no object is the Lua error tolua++'s own getters raise.
template <class T>
T* BoundSelf(lua_State* state)
{
    void* self = tolua_tousertype(state, 1, 0);
    if (!self)
        tolua_error(state, "invalid 'self' in accessing a property", nullptr);
    return static_cast<T*>(self);
}

// Lua strings are byte strings: these carry every byte, NULs included.
void PushByteString(lua_State* state, const std::string& text);
std::string ToByteString(lua_State* state, int index, const char* fallback);

// Like tolua_function and tolua_variable, but the registered functions run
// inside a guard: a C++ exception that escapes them (std::bad_alloc when
// memory runs out, for example) becomes the engine's panic report with the
// exception's text. Script errors and the engine's own reports pass through
// unchanged. A variable without a setter refuses assignment with a Lua error.
void RegisterGuardedFunction(lua_State* state, const char* name, lua_CFunction function);
void RegisterGuardedVariable(lua_State* state, const char* name, lua_CFunction get,
                             lua_CFunction set);
// Calls function through the same guard (for functions pushed by hand).
void PushGuardedFunction(lua_State* state, lua_CFunction function);

} // namespace Velk

#undef Mtolua_delete
#define Mtolua_delete(EXP) Velk::DeleteScriptValue(tolua_S, EXP)
