// The script profiler (`profiler.start`, `profiler.stop`, `profiler.dump`):
// call and return hooks count, for every Lua function, its calls, its full
// time (each outermost activation once) and its own time (without the time
// spent in the functions it called). The report goes to an output function.
#pragma once

struct lua_State;

namespace Velk
{

using ScriptOutputFunction = void (*)(lua_State* state, const char* text);

// Registers the `profiler` table; its reports go to `output`.
void OpenScriptProfiler(lua_State* state, ScriptOutputFunction output);

} // namespace Velk
