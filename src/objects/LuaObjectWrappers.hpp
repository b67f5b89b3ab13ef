// The script side of the object model, included only by the generated
// bindings (Objects.pkg):
//
// - the Lua__ wrappers, subclasses whose virtual operations call the
//   function of the operation's name in the Lua value bound with
//   tolua__set_instance, and fall back to the engine's implementation when
//   there is none (or it is a C function, such as an inherited binding).
//   X__Op runs the engine's implementation of Op directly, so that an
//   override can call the inherited behaviour. Script property classes have
//   no implementation of GetValue and SetValue: a missing script function is
//   the pure-virtual error;
// - PushBoundValue, through which the generated code pushes every engine
//   object into the serial-checked box cache.
#pragma once

#include "core/StringUtils.hpp"
#include "objects/AnimableObject.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/ClassRegistry.hpp"
#include "objects/ObjectCollectionInfo.hpp"
#include "objects/ScriptPropertyInfo.hpp"
#include "script/BindingHelpers.hpp"
#include "script/ScriptBoxing.hpp"

#include <cstring>
#include <tolua++.h>
#include <type_traits>

namespace Velk
{

// How the wrappers move values between Lua and the engine.
namespace ScriptValue
{
inline void Push(lua_State* state, int value)
{
    lua_pushnumber(state, value);
}
inline void Push(lua_State* state, bool value)
{
    lua_pushboolean(state, value);
}
inline void Push(lua_State* state, float value)
{
    lua_pushnumber(state, value);
}
inline void Push(lua_State* state, const std::string& value)
{
    lua_pushlstring(state, value.data(), value.size());
}

template <class T>
T Pop(lua_State* state);

template <>
inline int Pop<int>(lua_State* state)
{
    int value = static_cast<int>(tolua_tonumber(state, -1, 0));
    lua_pop(state, 1);
    return value;
}

template <>
inline bool Pop<bool>(lua_State* state)
{
    bool value = tolua_toboolean(state, -1, 0) != 0;
    lua_pop(state, 1);
    return value;
}

template <>
inline float Pop<float>(lua_State* state)
{
    float value = static_cast<float>(tolua_tonumber(state, -1, 0));
    lua_pop(state, 1);
    return value;
}

template <>
inline std::string Pop<std::string>(lua_State* state)
{
    std::string value = tolua_tocppstring(state, -1, 0);
    lua_pop(state, 1);
    return value;
}

template <class T>
T* PopUserType(lua_State* state)
{
    T* value = static_cast<T*>(ToBoundValue(state, -1, nullptr));
    lua_pop(state, 1);
    return value;
}
} // namespace ScriptValue

class Lua__Object : public Object
{
public:
    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    void ToLuaEnforceClassWrapper() override
    {
        if (script.PushOverride("ToLuaEnforceClassWrapper"))
            lua_call(script.GetState(), 1, 0);
        else
            Object::ToLuaEnforceClassWrapper();
    }

    void Object__ToLuaEnforceClassWrapper() { Object::ToLuaEnforceClassWrapper(); }

private:
    ScriptInstance script;
};

class Lua__ClassInfo : public ClassInfo
{
public:
    explicit Lua__ClassInfo(const std::string& className, ClassInfo* baseClassInfo = nullptr)
        : ClassInfo(className, baseClassInfo)
    {
    }

    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    Object* CreateInstance() override
    {
        if (!script.PushOverride("CreateInstance"))
            return ClassInfo::CreateInstance();
        lua_State* state = script.GetState();
        lua_call(state, 1, 1);
        Object* object = ScriptValue::PopUserType<Object>(state);
        // The engine class this one extends reads and writes the instance as
        // one of its own.
        VELK_ASSERT_MSG(!object || IsInstance(object),
                        Sprintf("Velk::Lua__ClassInfo.CreateInstance(): %s made a %s",
                                GetClassName().c_str(), object->GetClassName().c_str()));
        return object;
    }

    Object* ClassInfo__CreateInstance() { return ClassInfo::CreateInstance(); }

private:
    // A description made by a script goes when its state closes: the
    // registry must not keep a class whose instances script code creates.
    ScriptInstance script{this, [](void* owner) { delete static_cast<Lua__ClassInfo*>(owner); }};
};

class Lua__ObjectCollectionInfo : public ObjectCollectionInfo
{
public:
    explicit Lua__ObjectCollectionInfo(const std::string& name) : ObjectCollectionInfo(name) {}

    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    ObjectCollection* GetCollection(Object* object) override
    {
        if (!script.PushOverride("GetCollection"))
            return ObjectCollectionInfo::GetCollection(object);
        lua_State* state = script.GetState();
        LuaPushObject(state, object, "Velk::Object");
        lua_call(state, 2, 1);
        return ScriptValue::PopUserType<ObjectCollection>(state);
    }

    ObjectCollection* ObjectCollectionInfo__GetCollection(Object* object)
    {
        return ObjectCollectionInfo::GetCollection(object);
    }

private:
    ScriptInstance script;
};

// The four script property wrappers differ only in the value type and the
// class name their messages give.
template <class Base>
class LuaPropertyInfoWrapper : public Base
{
public:
    using T = typename Base::ValueType;

    LuaPropertyInfoWrapper(const std::string& name, ClassInfo* ownerClass, int flags,
                           const char* baseClassName)
        : Base(name, ownerClass, flags), baseClassName(baseClassName)
    {
    }

    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    T GetValue(Object* object) override
    {
        if (!script.PushOverride("GetValue"))
            script.ReportPureVirtual(baseClassName, "GetValue");
        lua_State* state = script.GetState();
        LuaPushObject(state, object, "Velk::Object");
        lua_call(state, 2, 1);
        return ScriptValue::Pop<T>(state);
    }

    void SetValue(Object* object, const T& value) override
    {
        if (this->IsReadOnly())
            VELK_PANIC("Attempt to write read-only property");
        if (!script.PushOverride("SetValue"))
            script.ReportPureVirtual(baseClassName, "SetValue");
        lua_State* state = script.GetState();
        LuaPushObject(state, object, "Velk::Object");
        ScriptValue::Push(state, value);
        lua_call(state, 3, 0);
    }

private:
    const char* baseClassName;
    ScriptInstance script;
};

class Lua__IntPropertyInfo : public LuaPropertyInfoWrapper<IntPropertyInfo>
{
public:
    Lua__IntPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags = 0)
        : LuaPropertyInfoWrapper(name, ownerClass, flags, "Velk::IntPropertyInfo")
    {
    }
};

class Lua__BoolPropertyInfo : public LuaPropertyInfoWrapper<BoolPropertyInfo>
{
public:
    Lua__BoolPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags = 0)
        : LuaPropertyInfoWrapper(name, ownerClass, flags, "Velk::BoolPropertyInfo")
    {
    }
};

class Lua__FloatPropertyInfo : public LuaPropertyInfoWrapper<FloatPropertyInfo>
{
public:
    Lua__FloatPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags = 0)
        : LuaPropertyInfoWrapper(name, ownerClass, flags, "Velk::FloatPropertyInfo")
    {
    }
};

class Lua__StringPropertyInfo : public LuaPropertyInfoWrapper<StringPropertyInfo>
{
public:
    Lua__StringPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags = 0)
        : LuaPropertyInfoWrapper(name, ownerClass, flags, "Velk::StringPropertyInfo")
    {
    }
};

// The script type a property description is pushed as: its own class when
// that class has bindings, so that scripts can call GetValue and SetValue
// on what FindProperty returns.
inline const char* ScriptTypeOf(PropertyInfo* property)
{
    if (dynamic_cast<Lua__IntPropertyInfo*>(property))
        return "Velk::Lua__IntPropertyInfo";
    if (dynamic_cast<Lua__BoolPropertyInfo*>(property))
        return "Velk::Lua__BoolPropertyInfo";
    if (dynamic_cast<Lua__FloatPropertyInfo*>(property))
        return "Velk::Lua__FloatPropertyInfo";
    if (dynamic_cast<Lua__StringPropertyInfo*>(property))
        return "Velk::Lua__StringPropertyInfo";
    if (dynamic_cast<IntPropertyInfo*>(property))
        return "Velk::IntPropertyInfo";
    if (dynamic_cast<BoolPropertyInfo*>(property))
        return "Velk::BoolPropertyInfo";
    if (dynamic_cast<FloatPropertyInfo*>(property))
        return "Velk::FloatPropertyInfo";
    if (dynamic_cast<StringPropertyInfo*>(property))
        return "Velk::StringPropertyInfo";
    return "Velk::PropertyInfo";
}

// Whether values of the bound type are engine objects: the type derives from
// Velk::Object in the bindings, or names a registered class (a class that
// is bound without its base).
inline bool IsObjectType(lua_State* state, const char* type)
{
    if (std::strcmp(type, "Velk::Object") == 0)
        return true;
    bool derived = false;
    luaL_getmetatable(state, type);
    lua_pushstring(state, "tolua_super");
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1) && lua_istable(state, -2))
    {
        lua_pushvalue(state, -2);
        lua_rawget(state, -2);
        if (lua_istable(state, -1))
        {
            lua_getfield(state, -1, "Velk::Object");
            derived = lua_toboolean(state, -1) != 0;
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 2);
    return derived || ClassRegistry::GetInstance()->FindClass(type) != nullptr;
}

// Replaces the generated bindings' deletion (see Objects.pkg). An object
// that an owning collection holds stays there: deleting it from a script
// would leave the collection a dangling item, so it is a Lua error.
template <class T>
void DeleteBoundValue(lua_State* state, T* value)
{
    if constexpr (std::is_base_of_v<Object, T>)
        if (value && value->IsOwned())
            luaL_error(state, "%s.delete(): the object belongs to a collection",
                       value->GetClassName().c_str());
    DeleteScriptValue(state, value);
}

// Replaces tolua_pushusertype in the generated bindings (see Objects.pkg).
// The bindings hand every value over as void*; for engine object types it
// points at an Object, which starts every engine class.
inline void PushBoundValue(lua_State* state, void* value, const char* type)
{
    if (value && IsObjectType(state, type))
        LuaPushObject(state, static_cast<Object*>(value), type);
    else if (value && std::strcmp(type, "Velk::PropertyInfo") == 0)
        tolua_pushusertype(state, value, ScriptTypeOf(static_cast<PropertyInfo*>(value)));
    else
        tolua_pushusertype(state, value, type);
}

} // namespace Velk
