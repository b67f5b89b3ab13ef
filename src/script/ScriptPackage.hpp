// The engine's `package` table and the globals that go with it: `require`
// (modules found through package.path in the engine's file space),
// `GetScriptPath`, `GetScriptDirectory` and `Print`.
#pragma once

struct lua_State;

namespace Velk
{

void OpenScriptPackage(lua_State* state);

} // namespace Velk
