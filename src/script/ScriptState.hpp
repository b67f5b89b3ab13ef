// The Lua state's life: creation with the engine allocator and panic handler,
// the engine's small `package` library (modules come from the engine's file
// space, never from native libraries), script loading in 32 KiB reads, and
// closing with the script's "Cleanup".
#pragma once

struct lua_State;

namespace Velk
{

// Status pushed with its message when a file cannot be opened or read (LUA_ERRFILE).
constexpr int SCRIPT_FILE_ERROR = 6;

// With `debugging` (the runner's case) an error outside any protected call
// shows the "Lua error has occurred" box and ends the process with code 1,
// and the debugger context is attached (ScriptDebugger.hpp); without it the
// error is written as a debug error and Lua ends the process.
lua_State* CreateScriptState(bool debugging);

// Calls the global "Cleanup" when it is set (unprotected), lets the debugger
// go, then closes the state.
void CloseScriptState(lua_State* state);

// Loads a script file from the bundle system as a function on the stack top.
// Returns 0, or a Lua status code with its message on the stack.
int LoadScript(lua_State* state, const char* path);

} // namespace Velk
