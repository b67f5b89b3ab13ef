// The script side of the actor tree, included only by the generated
// bindings (Actors.pkg): Lua__Actor, an actor whose Assign,
// AssignRecursive, Update, HitTestInContext, RenderInContext and
// OnBasePathChanged call the function of that name in the Lua value bound
// with tolua__set_instance, and run the engine's implementation when there
// is none (or it is a C function, such as an inherited binding).
// Actor__Update and its siblings run the engine's implementation directly,
// so that an override can call the inherited behaviour.
//
// Overrides are called without protection: a script error unwinds to the
// nearest protected call.
#pragma once

#include "objects/LuaObjectWrappers.hpp"
#include "scene/Actor.hpp"
#include "script/BindingHelpers.hpp"

namespace Velk
{

class Lua__Actor : public Actor
{
public:
    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    void Assign(const Actor& other) override
    {
        if (!script.PushOverride("Assign"))
            return Actor::Assign(other);
        lua_State* state = script.GetState();
        LuaPushObject(state, const_cast<Actor*>(&other), "Velk::Actor");
        lua_call(state, 2, 0);
    }

    void AssignRecursive(const Actor& other) override
    {
        if (!script.PushOverride("AssignRecursive"))
            return Actor::AssignRecursive(other);
        lua_State* state = script.GetState();
        LuaPushObject(state, const_cast<Actor*>(&other), "Velk::Actor");
        lua_call(state, 2, 0);
    }

    void Update(int timeDelta) override
    {
        if (!script.PushOverride("Update"))
            return Actor::Update(timeDelta);
        lua_State* state = script.GetState();
        ScriptValue::Push(state, timeDelta);
        lua_call(state, 2, 0);
    }

    bool HitTestInContext(const RenderContext& context, const Vector2& point) override
    {
        if (!script.PushOverride("HitTestInContext"))
            return Actor::HitTestInContext(context, point);
        lua_State* state = script.GetState();
        PushValueCopy(state, context, "Velk::RenderContext");
        PushValueCopy(state, point, "Velk::Vector2");
        lua_call(state, 3, 1);
        return ScriptValue::Pop<bool>(state);
    }

    void RenderInContext(const RenderContext& context) override
    {
        if (!script.PushOverride("RenderInContext"))
            return Actor::RenderInContext(context);
        lua_State* state = script.GetState();
        PushValueCopy(state, context, "Velk::RenderContext");
        lua_call(state, 2, 0);
    }

    void OnBasePathChanged() override
    {
        if (!script.PushOverride("OnBasePathChanged"))
            return Actor::OnBasePathChanged();
        lua_call(script.GetState(), 1, 0);
    }

    void Actor__Assign(const Actor& other) { Actor::Assign(other); }
    void Actor__AssignRecursive(const Actor& other) { Actor::AssignRecursive(other); }
    void Actor__Update(int timeDelta) { Actor::Update(timeDelta); }
    bool Actor__HitTestInContext(const RenderContext& context, const Vector2& point)
    {
        return Actor::HitTestInContext(context, point);
    }
    void Actor__RenderInContext(const RenderContext& context) { Actor::RenderInContext(context); }
    void Actor__OnBasePathChanged() { Actor::OnBasePathChanged(); }

private:
    ScriptInstance script;
};

// The setter of `parent`: (actor, new parent or nil) moves the actor.
inline int SetActorParent(lua_State* state)
{
    tolua_Error error;
    if (!tolua_isusertype(state, 1, "Velk::Actor", 0, &error) ||
        !tolua_isusertype(state, 2, "Velk::Actor", 0, &error))
        tolua_error(state, "#vinvalid type in variable assignment.", &error);
    auto* actor = static_cast<Actor*>(ToBoundValue(state, 1, nullptr));
    if (!actor)
        tolua_error(state, "invalid 'self' in accessing variable 'parent'", nullptr);
    actor->MoveToParent(static_cast<Actor*>(ToBoundValue(state, 2, nullptr)));
    return 0;
}

// PlayAnimation (actor, frame or marker name): a Lua number plays from that
// frame; a string plays from the marker of that name and returns whether
// there was one.
inline int PlayActorAnimation(lua_State* state)
{
    tolua_Error error;
    if (!tolua_isusertype(state, 1, "Velk::Actor", 0, &error) || !tolua_isnoobj(state, 3, &error))
        tolua_error(state, "#ferror in function 'PlayAnimation'.", &error);
    const int argumentType = lua_type(state, 2);
    if (argumentType != LUA_TNUMBER && argumentType != LUA_TSTRING)
        luaL_typerror(state, 2, "number or string");
    auto* actor = static_cast<Actor*>(ToBoundValue(state, 1, nullptr));
    if (!actor)
        tolua_error(state, "invalid 'self' in function 'PlayAnimation'", nullptr);
    if (argumentType == LUA_TNUMBER)
    {
        actor->PlayAnimation(static_cast<int>(lua_tonumber(state, 2)));
        return 0;
    }
    size_t length = 0;
    const char* name = lua_tolstring(state, 2, &length);
    lua_pushboolean(state, actor->PlayAnimation(std::string(name, length)));
    return 1;
}

} // namespace Velk
