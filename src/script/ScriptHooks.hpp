// Lua has one debug hook per thread; the profiler and the debugger both need
// one. Each registers here as a client with its own function and event mask;
// the hook installed on the state calls the clients whose mask takes the
// event. Coroutines made while a hook is set inherit it, and every thread
// the hook has run on is remembered (weakly), so that a changed mask reaches
// them too.
#pragma once

struct lua_State;
struct lua_Debug;

namespace Velk
{

enum ScriptHookClient
{
    SCRIPT_HOOK_PROFILER,
    SCRIPT_HOOK_DEBUGGER,
    SCRIPT_HOOK_CLIENT_COUNT,
};

using ScriptHookFunction = void (*)(lua_State* state, lua_Debug* info);

// Sets (mask 0: removes) the client's hook on the state and on every thread
// remembered; `count` is for LUA_MASKCOUNT (the smallest count of the
// clients wins).
void SetScriptHook(lua_State* state, ScriptHookClient client, ScriptHookFunction function, int mask,
                   int count = 0);
// Puts the clients' combined hook on one thread (a thread that ran with a
// stale mask).
void ApplyScriptHooks(lua_State* thread);

} // namespace Velk
