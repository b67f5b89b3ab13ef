#include "script/ScriptBoxing.hpp"

#include "core/Failure.hpp"

#include <cstring>
#include <lua.hpp>

namespace Velk
{

namespace
{

// Leaves the metatable on the stack and returns true when the type name is
// registered in the script registry.
bool PushMetatable(lua_State* state, const char* typeName)
{
    luaL_getmetatable(state, typeName);
    if (lua_istable(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

// Pushes the metatable's box cache, or the registry's when it has none.
void PushBoxCache(lua_State* state, int metatable)
{
    lua_pushstring(state, "tolua_ubox");
    lua_rawget(state, metatable);
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    lua_pushstring(state, "tolua_ubox");
    lua_rawget(state, LUA_REGISTRYINDEX);
}

} // namespace

void LuaPushObject(lua_State* state, const ScriptObjectIdentity& object,
                   const char* declaredTypeName)
{
    if (!object.pointer)
    {
        lua_pushnil(state);
        return;
    }

    bool found = false;
    if (declaredTypeName && std::strstr(declaredTypeName, "Lua__"))
        found = PushMetatable(state, declaredTypeName);
    for (const char* const* name = object.classNames; !found && name && *name; ++name)
        found = PushMetatable(state, *name);
    if (!found)
        VELK_PANIC("LuaPushObject failed");
    const int metatable = lua_gettop(state);

    PushBoxCache(state, metatable);
    const int cache = lua_gettop(state);
    VELK_ASSERT_MSG(lua_istable(state, cache), "LuaPushObject: the script bindings are not open");

    lua_pushlightuserdata(state, object.pointer);
    lua_rawget(state, cache);
    auto* box = static_cast<ScriptBox*>(lua_touserdata(state, -1));
    if (box && box->serial == object.serial)
    {
        lua_replace(state, metatable);
        lua_settop(state, metatable);
        return;
    }
    lua_pop(state, 1);

    box = static_cast<ScriptBox*>(lua_newuserdata(state, sizeof(ScriptBox)));
    box->pointer = object.pointer;
    box->serial = object.serial;
    lua_pushlightuserdata(state, object.pointer);
    lua_pushvalue(state, -2);
    lua_rawset(state, cache);
    lua_pushvalue(state, metatable);
    lua_setmetatable(state, -2);
    // The registry as environment is tolua++'s mark of a box without a peer table.
    lua_pushvalue(state, LUA_REGISTRYINDEX);
    lua_setfenv(state, -2);

    lua_replace(state, metatable);
    lua_settop(state, metatable);
}

} // namespace Velk
