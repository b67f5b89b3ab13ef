// The platform and the engine-wide services: the platform's functions and
// classes installed into the interfaces below it, then the services created
// in one fixed order before the game runs and destroyed at exit in the
// reverse order.
#pragma once

namespace Velk
{

// Installs the POSIX, SDL and OpenGL platforms. The first thing the process
// does: nothing that reaches the platform may run before it.
void InstallPlatform();

void CreateEngineServices();

// The last step after the game's main function returned: the application's
// terminate flag is set (the application is made when the script never
// made it), so that its window no longer handles messages itself while the
// process ends.
void FinishEngineRun();

} // namespace Velk
