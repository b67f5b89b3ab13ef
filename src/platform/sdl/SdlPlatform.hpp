// The SDL platform: the core's message box, the application with its message
// pump, the render window and the video system.
#pragma once

#include "core/Platform.hpp"

namespace Velk::Sdl
{

// Installs this library's services into the core, the rendering interfaces
// and the application; the runner calls it at start-up, before any of them
// is used.
void InstallPlatform();

// The message box the core's Platform::ShowMessageBox reaches once the
// platform is installed.
void ShowMessageBox(const char* text, const char* caption, Platform::MessageIcon icon);

} // namespace Velk::Sdl
