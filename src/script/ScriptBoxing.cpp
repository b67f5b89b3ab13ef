#include "script/ScriptBoxing.hpp"

#include "core/Failure.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/Object.hpp"

#include <cstdio>
#include <cstdlib>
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

// Pushes the metatable of the declared wrapper type, or of the first class
// name (most derived first) that has bindings; a panic when none has.
template <class NextName>
void PushObjectMetatable(lua_State* state, const char* declaredTypeName, NextName nextName)
{
    bool found = false;
    if (declaredTypeName && std::strstr(declaredTypeName, "Lua__"))
        found = PushMetatable(state, declaredTypeName);
    for (const char* name = nextName(); !found && name; name = nextName())
        found = PushMetatable(state, name);
    if (!found)
        VELK_PANIC("LuaPushObject failed");
}

// Replaces the metatable on the stack top by the object's box: the cached
// one while it still belongs to the same object, else a new one.
void ReplaceMetatableByBox(lua_State* state, void* pointer, uint32_t serial)
{
    const int metatable = lua_gettop(state);
    PushBoxCache(state, metatable);
    const int cache = lua_gettop(state);
    VELK_ASSERT_MSG(lua_istable(state, cache), "LuaPushObject: the script bindings are not open");

    lua_pushlightuserdata(state, pointer);
    lua_rawget(state, cache);
    auto* box = static_cast<ScriptBox*>(lua_touserdata(state, -1));
    // tolua++'s own boxes hold the pointer alone: no serial to compare.
    if (box && lua_objlen(state, -1) < sizeof(ScriptBox))
        box = nullptr;
    if (box && box->serial == serial)
    {
        lua_replace(state, metatable);
        lua_settop(state, metatable);
        return;
    }
    // The cached box belongs to a destroyed object. Scripts may still hold
    // it; cut it loose from the address so that it can reach neither the
    // new object nor, when collected, its ownership record.
    if (box)
        box->pointer = nullptr;
    lua_pop(state, 1);

    box = static_cast<ScriptBox*>(lua_newuserdata(state, sizeof(ScriptBox)));
    box->pointer = pointer;
    box->serial = serial;
    lua_pushlightuserdata(state, pointer);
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

// The registry table of values bound to wrapper objects, created when missing.
void PushInstanceTable(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, "toluabase");
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_setfield(state, LUA_REGISTRYINDEX, "toluabase");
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
    const char* const* name = object.classNames;
    PushObjectMetatable(state, declaredTypeName,
                        [&name]() -> const char* { return name && *name ? *name++ : nullptr; });
    ReplaceMetatableByBox(state, object.pointer, object.serial);
}

void LuaPushObject(lua_State* state, Object* object, const char* declaredTypeName)
{
    if (!object)
    {
        lua_pushnil(state);
        return;
    }
    const ClassInfo* info = object->GetClassInfo();
    PushObjectMetatable(state, declaredTypeName,
                        [&info]() -> const char*
                        {
                            if (!info)
                                return nullptr;
                            const char* name = info->GetClassName().c_str();
                            info = info->GetBaseClassInfo();
                            return name;
                        });
    ReplaceMetatableByBox(state, object, object->GetObjectId());
}

ScriptInstance::~ScriptInstance()
{
    Release();
}

void ScriptInstance::Bind(lua_State* L, int index)
{
    Release();
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    PushInstanceTable(L);
    lua_pushvalue(L, index);
    reference = luaL_ref(L, -2);
    lua_pop(L, 1);
    state = L;
}

void ScriptInstance::Release()
{
    if (!state)
        return;
    PushInstanceTable(state);
    luaL_unref(state, -1, reference);
    lua_pop(state, 1);
    state = nullptr;
}

bool ScriptInstance::PushOverride(const char* operation) const
{
    if (!state)
        return false;
    PushInstanceTable(state);
    lua_rawgeti(state, -1, reference);
    lua_remove(state, -2);
    lua_pushstring(state, operation);
    lua_gettable(state, -2);
    if (lua_isnil(state, -1) || lua_iscfunction(state, -1))
    {
        lua_pop(state, 2);
        return false;
    }
    lua_insert(state, -2);
    return true;
}

void ScriptInstance::ReportPureVirtual(const char* className, const char* operation) const
{
    if (!state)
    {
        std::fprintf(stderr, "pure-virtual method %s::%s called with no lua_state. Aborting",
                     className, operation);
        std::abort();
    }
    luaL_error(state, "pure-virtual method %s::%s not implemented.", className, operation);
    std::abort(); // luaL_error does not return
}

} // namespace Velk
