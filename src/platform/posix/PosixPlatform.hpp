// The POSIX platform: the core's process, time, lock and thread services, the
// file system and the profile system.
#pragma once

namespace Velk::Posix
{

// Installs this library's services into the core and the file layer; the
// runner calls it first thing, before any of them is used.
void InstallPlatform();

} // namespace Velk::Posix
