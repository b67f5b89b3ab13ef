#include "script/BindingHelpers.hpp"

#include "core/Failure.hpp"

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

} // namespace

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
    if (set)
    {
        PushSubtable(state, ".set");
        SetGuarded(state, name, set);
        lua_pop(state, 1);
    }
}

} // namespace Velk
