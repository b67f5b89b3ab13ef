// The script state's debugger context: a Debug Adapter Protocol server for
// the editor's adapter (tools/velkdebug), reached over a loopback
// connection. The context connects only when the adapter started the
// runner (its token is in the environment, see DebugProtocol.hpp); a plain
// start never connects and every call below passes straight through.
//
// Connected, it takes the editor's breakpoints before the first script
// runs, then follows the running scripts with Lua's debug hooks: line
// breakpoints with conditions and hit counts, stepping, pausing and stops on
// errors that no script catches. While the script stands still the context
// answers the editor (stacks, scopes, variables, expressions) and keeps the
// game's window answering its messages. `Print` and the profiler's report
// reach the editor as output.
//
// Scripts run on the main thread only, so does the context: it reads the
// connection between Lua instructions (a few times a second while the
// script runs) and while stopped.
#pragma once

struct lua_State;

namespace Velk
{

// Connects when the adapter started the process and waits for the editor's
// configuration (breakpoints) before returning.
void AttachScriptDebugger(lua_State* state);
// Tells the editor the scripts ended and closes the connection.
void DetachScriptDebugger(lua_State* state);
bool IsScriptDebuggerConnected(lua_State* state);

// Sends text as program output; false when no debugger is connected.
bool SendScriptDebuggerOutput(lua_State* state, const char* text);

// lua_pcall of the function below its arguments; when the editor asked to
// stop on errors, an error no script caught stops the script where it was
// raised before the caller gets it.
int ScriptDebuggerProtectedCall(lua_State* state, int arguments, int results);

} // namespace Velk
