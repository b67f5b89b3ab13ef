/*
 * Shares Lua's single per-thread debug hook among a fixed set of clients. Per-state data lives in
 * a registry userdata created on first use, next to a weak-keyed table of the threads the
 * dispatcher has run on. SetScriptHook stores one client's function, mask and count, then
 * recomputes the combined hook for the calling thread and for each remembered thread. Dispatch,
 * installed as the Lua hook, records its thread and forwards each event to the clients whose mask
 * covers it.
 */
#include "script/ScriptHooks.hpp"

#include <lua.hpp>
#include <new>

namespace Velk
{

namespace
{

struct Client
{
    ScriptHookFunction function = nullptr;
    int mask = 0;
    int count = 0;
};

struct Hooks
{
    Client clients[SCRIPT_HOOK_CLIENT_COUNT];
    // The thread the hook ran on last, already in the table of threads.
    lua_State* lastThread = nullptr;
};

const char* const kHooksKey = "velk.hooks";
const char* const kThreadsKey = "velk.hooks.threads";

// Creates both registry entries on the first call; the threads table gets a metatable with __mode
// "k", so coroutines nothing else references drop out of it.
Hooks& GetHooks(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, kHooksKey);
    auto* hooks = static_cast<Hooks*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    if (hooks)
        return *hooks;
    // Plain data: the state frees it.
    hooks = new (lua_newuserdata(state, sizeof(Hooks))) Hooks();
    lua_setfield(state, LUA_REGISTRYINDEX, kHooksKey);
    lua_newtable(state);
    lua_newtable(state);
    lua_pushstring(state, "k");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, kThreadsKey);
    return *hooks;
}

void RememberThread(lua_State* state, Hooks& hooks)
{
    // Skips the table write while events keep arriving on the same thread.
    if (state == hooks.lastThread)
        return;
    hooks.lastThread = state;
    lua_getfield(state, LUA_REGISTRYINDEX, kThreadsKey);
    lua_pushthread(state);
    lua_pushboolean(state, 1);
    lua_rawset(state, -3);
    lua_pop(state, 1);
}

int EventMask(int event)
{
    switch (event)
    {
    case LUA_HOOKCALL:
        return LUA_MASKCALL;
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:
        return LUA_MASKRET;
    case LUA_HOOKLINE:
        return LUA_MASKLINE;
    default:
        // The remaining event, the count hook, maps to the count mask.
        return LUA_MASKCOUNT;
    }
}

void Dispatch(lua_State* state, lua_Debug* info)
{
    Hooks& hooks = GetHooks(state);
    RememberThread(state, hooks);
    const int mask = EventMask(info->event);
    // Clients are called in enum order, the profiler before the debugger.
    for (const Client& client : hooks.clients)
        if (client.function && (client.mask & mask))
            client.function(state, info);
}

void Apply(lua_State* thread, const Hooks& hooks)
{
    int mask = 0;
    int count = 0;
    for (const Client& client : hooks.clients)
    {
        mask |= client.mask;
        // A zero count never beats a set one; counts 1000 and 100 give 100, so every count client
        // is then called every 100 instructions.
        if ((client.mask & LUA_MASKCOUNT) && (count == 0 || client.count < count))
            count = client.count;
    }
    if (mask == 0)
        lua_sethook(thread, nullptr, 0, 0);
    else
        lua_sethook(thread, &Dispatch, mask, count);
}

} // namespace

void SetScriptHook(lua_State* state, ScriptHookClient client, ScriptHookFunction function, int mask,
                   int count)
{
    Hooks& hooks = GetHooks(state);
    hooks.clients[client] = Client{mask ? function : nullptr, mask, count};
    Apply(state, hooks);
    lua_getfield(state, LUA_REGISTRYINDEX, kThreadsKey);
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        lua_pop(state, 1);
        if (lua_State* thread = lua_tothread(state, -1))
            Apply(thread, hooks);
    }
    lua_pop(state, 1);
    RememberThread(state, hooks);
}

void ApplyScriptHooks(lua_State* thread)
{
    Apply(thread, GetHooks(thread));
}

} // namespace Velk
