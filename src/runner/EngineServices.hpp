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

} // namespace Velk
