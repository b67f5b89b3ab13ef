// Registers the engine's whole script interface in a state: the tolua++ run
// time and every binding package, in dependency order.
#pragma once

struct lua_State;

namespace Velk
{

void RegisterScriptApi(lua_State* state);

} // namespace Velk
