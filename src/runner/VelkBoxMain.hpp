// The runner's main function: one running copy per user, the game's data
// mounted, the script state created with the engine's script interface, and
// "Main.lua" run until the game ends.
#pragma once

namespace Velk
{

// The name of the single-instance lock (a constant of the build).
extern const char* const kInstanceLockName;

// Returns 0 in every path that returns; failures end in a panic.
int VelkBoxMain(int argc, char** argv);

} // namespace Velk
