#include "script/BindingHelpers.hpp"

#include "core/Failure.hpp"
#include "script/ScriptBoxing.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace Velk
{

namespace
{

// The bound function is the closure's upvalue.
int CallGuarded(lua_State* state)
{
    auto function = reinterpret_cast<lua_CFunction>(
        reinterpret_cast<intptr_t>(lua_touserdata(state, lua_upvalueindex(1))));
    try
    {
        return function(state);
    }
    catch (const Exception::Panic&)
    {
        // Already reported.
        throw;
    }
    catch (const Exception::Assertion&)
    {
        throw;
    }
    catch (const std::exception& exception)
    {
        // Lua built as C++ would otherwise swallow it in the nearest pcall.
        ReportPanic(__FILE__, __LINE__, std::string("<") + exception.what());
    }
}

// Stores function under name in the table at the top of the stack.
void SetGuarded(lua_State* state, const char* name, lua_CFunction function)
{
    lua_pushstring(state, name);
    PushGuardedFunction(state, function);
    lua_rawset(state, -3);
}

// The table under key in the table at the top of the stack, created when
// missing, pushed.
void PushSubtable(lua_State* state, const char* key)
{
    lua_pushstring(state, key);
    lua_rawget(state, -2);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushstring(state, key);
        lua_pushvalue(state, -2);
        lua_rawset(state, -4);
    }
}

// The setter of a read-only property: assigning it is an error rather than
// a field quietly stored beside the property (which tolua++ would do).
int RefuseAssignment(lua_State* state)
{
    return luaL_error(state, "property '%s' is read only",
                      lua_tostring(state, lua_upvalueindex(1)));
}

// Removes the box of the address from the "tolua_ubox" cache of the table at
// `table` (a class metatable or the registry) when it is the box at index 1.
void ForgetCachedBox(lua_State* state, int table, void* value)
{
    lua_pushstring(state, "tolua_ubox");
    lua_rawget(state, table);
    if (lua_istable(state, -1))
    {
        lua_pushlightuserdata(state, value);
        lua_rawget(state, -2);
        const bool same = lua_rawequal(state, -1, 1) != 0;
        lua_pop(state, 1);
        if (same)
        {
            lua_pushlightuserdata(state, value);
            lua_pushnil(state);
            lua_rawset(state, -3);
        }
    }
    lua_pop(state, 1);
}

} // namespace

void CheckScriptIndex(lua_State* state, const char* operation, int index, int count)
{
    if (index >= 0 && index < count)
        return;
    if (count <= 0)
        luaL_error(state, "%s: index %d is out of range (the list is empty)", operation, index);
    luaL_error(state, "%s: index %d is out of range (0 to %d)", operation, index, count - 1);
}

double ScriptMod(lua_State* state, double a, double b)
{
    // Computed on the truncated values as doubles, so that no quotient
    // overflows an int (the smallest int by -1 would stop the process).
    const double divisor = std::trunc(b);
    if (divisor == 0)
        luaL_error(state, "Mod: division by zero");
    return std::fmod(std::trunc(a), divisor);
}

void ForgetScriptValue(lua_State* state, void* value)
{
    if (!value)
        return;
    if (lua_type(state, 1) == LUA_TUSERDATA)
    {
        auto** box = static_cast<void**>(lua_touserdata(state, 1));
        if (*box == value)
        {
            *box = nullptr;
            // tolua++ hands out the cached box of an address again: a value
            // made later at the same address must get a box of its own.
            if (lua_getmetatable(state, 1))
            {
                ForgetCachedBox(state, lua_gettop(state), value);
                lua_pop(state, 1);
            }
            ForgetCachedBox(state, LUA_REGISTRYINDEX, value);
        }
    }
    ForgetCollectorRecord(state, value);
}

void CollectWith(lua_State* state, const char* typeName, lua_CFunction collector)
{
    luaL_getmetatable(state, typeName);
    if (lua_istable(state, -1))
    {
        lua_pushstring(state, ".collector");
        lua_rawget(state, -2);
        const bool missing = lua_isnil(state, -1);
        lua_pop(state, 1);
        if (missing)
        {
            lua_pushstring(state, ".collector");
            lua_pushcfunction(state, collector);
            lua_rawset(state, -3);
        }
    }
    lua_pop(state, 1);
    tolua_register_gc(state, lua_gettop(state));
}

void PushByteString(lua_State* state, const std::string& text)
{
    lua_pushlstring(state, text.data(), text.size());
}

std::string ToByteString(lua_State* state, int index, const char* fallback)
{
    // As tolua_tostring: the fallback for a missing argument, "" for nil.
    if (lua_gettop(state) < std::abs(index))
        return fallback ? fallback : "";
    size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return text ? std::string(text, length) : std::string();
}

void PushGuardedFunction(lua_State* state, lua_CFunction function)
{
    lua_pushlightuserdata(state, reinterpret_cast<void*>(reinterpret_cast<intptr_t>(function)));
    lua_pushcclosure(state, &CallGuarded, 1);
}

void RegisterGuardedFunction(lua_State* state, const char* name, lua_CFunction function)
{
    SetGuarded(state, name, function);
}

void RegisterGuardedVariable(lua_State* state, const char* name, lua_CFunction get,
                             lua_CFunction set)
{
    PushSubtable(state, ".get");
    SetGuarded(state, name, get);
    lua_pop(state, 1);
    PushSubtable(state, ".set");
    if (set)
        SetGuarded(state, name, set);
    else
    {
        lua_pushstring(state, name);
        lua_pushstring(state, name);
        lua_pushcclosure(state, &RefuseAssignment, 1);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}

} // namespace Velk
