#include "script/ScriptBoxing.hpp"

#include "core/Failure.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/Object.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <tolua++.h>
#include <vector>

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

// The states that hold boxes of engine objects, told when such an object
// dies. A state leaves the list when it is closed.
std::vector<lua_State*> boxingStates;

const char* const boxingStateKey = "velk_boxing_state";

int ForgetBoxingState(lua_State* state)
{
    boxingStates.erase(std::remove(boxingStates.begin(), boxingStates.end(), state),
                       boxingStates.end());
    // The list's storage goes with its last state, before the exit leak
    // report, rather than with the list itself after it.
    if (boxingStates.empty())
        std::vector<lua_State*>().swap(boxingStates);
    return 0;
}

// Cuts the object's box in the cache on the stack top loose from the address.
void CutBoxLoose(lua_State* state, void* pointer, uint32_t serial)
{
    if (!lua_istable(state, -1))
        return;
    lua_pushlightuserdata(state, pointer);
    lua_rawget(state, -2);
    auto* box = static_cast<ScriptBox*>(lua_touserdata(state, -1));
    if (box && lua_objlen(state, -1) >= sizeof(ScriptBox) && box->pointer == pointer &&
        box->serial == serial)
    {
        box->pointer = nullptr;
        lua_pushlightuserdata(state, pointer);
        lua_pushnil(state);
        lua_rawset(state, -4);
    }
    lua_pop(state, 1);
}

void OnBoxedObjectDestroyed(Object* object)
{
    const uint32_t serial = object->GetObjectId();
    for (lua_State* state : boxingStates)
    {
        lua_checkstack(state, 8);
        const int top = lua_gettop(state);
        // Every class of the object's chain may have a cache of its own.
        for (const ClassInfo* info = object->GetClassInfo(); info; info = info->GetBaseClassInfo())
        {
            if (!PushMetatable(state, info->GetClassName().c_str()))
                continue;
            lua_pushstring(state, "tolua_ubox");
            lua_rawget(state, -2);
            CutBoxLoose(state, object, serial);
            lua_settop(state, top);
        }
        lua_pushstring(state, "tolua_ubox");
        lua_rawget(state, LUA_REGISTRYINDEX);
        CutBoxLoose(state, object, serial);
        lua_settop(state, top);
        ForgetCollectorRecord(state, object);
    }
}

void OnBoxedObjectOwned(Object* object)
{
    for (lua_State* state : boxingStates)
    {
        lua_checkstack(state, 4);
        ForgetCollectorRecord(state, object);
    }
}

// Puts the state on the list, once; a sentinel in its registry takes it off
// when the state is closed.
void RegisterBoxingState(lua_State* state)
{
    lua_pushstring(state, boxingStateKey);
    lua_rawget(state, LUA_REGISTRYINDEX);
    const bool known = !lua_isnil(state, -1);
    lua_pop(state, 1);
    if (known)
        return;
    lua_pushstring(state, boxingStateKey);
    lua_newuserdata(state, 1);
    lua_newtable(state);
    lua_pushcfunction(state, ForgetBoxingState);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
    boxingStates.push_back(state);
    Object::SetScriptHooks({&OnBoxedObjectDestroyed, &OnBoxedObjectOwned});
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
    RegisterBoxingState(state);
    object->MarkScriptBoxed();
    ReplaceMetatableByBox(state, object, object->GetObjectId());
}

void* ToBoundValue(lua_State* state, int index, void* defaultValue)
{
    if (lua_type(state, index) == LUA_TUSERDATA && lua_objlen(state, index) >= sizeof(ScriptBox))
    {
        const auto* box = static_cast<const ScriptBox*>(lua_touserdata(state, index));
        if (!box->pointer)
            luaL_error(state, "object was deleted");
        return box->pointer;
    }
    return tolua_tousertype(state, index, defaultValue);
}

void ForgetCollectorRecord(lua_State* state, void* pointer)
{
    lua_pushstring(state, "tolua_gc");
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1))
    {
        lua_pushlightuserdata(state, pointer);
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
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
    Link();
}

void ScriptInstance::Release()
{
    if (!state)
        return;
    PushInstanceTable(state);
    luaL_unref(state, -1, reference);
    lua_pop(state, 1);
    state = nullptr;
    Unlink();
}

namespace
{

ScriptInstance* boundInstances = nullptr;

} // namespace

void ScriptInstance::Link()
{
    if (previous || boundInstances == this)
        return;
    next = boundInstances;
    if (next)
        next->previous = this;
    boundInstances = this;
}

void ScriptInstance::Unlink()
{
    (previous ? previous->next : boundInstances) = next;
    if (next)
        next->previous = previous;
    previous = next = nullptr;
}

void ScriptInstance::CloseState(lua_State* closing)
{
    // Releasing an owner destroys other instances too (a class description
    // takes its property descriptions along), so each search starts over.
    for (;;)
    {
        ScriptInstance* found = boundInstances;
        while (found && !(found->state == closing && found->ownerRelease))
            found = found->next;
        if (!found)
            break;
        void* owner = found->owner;
        // An owner the script made with new_local is not collected again.
        ForgetCollectorRecord(closing, owner);
        found->ownerRelease(owner);
    }
    for (ScriptInstance* instance = boundInstances; instance;)
    {
        ScriptInstance* following = instance->next;
        if (instance->state == closing)
        {
            instance->state = nullptr;
            instance->Unlink();
        }
        instance = following;
    }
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
