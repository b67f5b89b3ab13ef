// Message boxes through SDL. The text always goes to standard error as well;
// the box itself appears only when a real display can show it, so automated
// runs (no display, SDL's dummy or offscreen video driver, or
// VELKBOX_NO_DIALOGS=1) never wait for a click.
#include "platform/sdl/SdlPlatform.hpp"

#include "core/Platform.hpp"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Velk::Sdl
{

namespace
{

bool IsVirtualDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool CanShowDialogs()
{
    const char* noDialogs = std::getenv("VELKBOX_NO_DIALOGS");
    if (noDialogs && std::strcmp(noDialogs, "1") == 0)
        return false;
    if (IsVirtualDriver(std::getenv("SDL_VIDEODRIVER")))
        return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) && IsVirtualDriver(SDL_GetCurrentVideoDriver()))
        return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

} // namespace

void ShowMessageBox(const char* text, const char* caption, Platform::MessageIcon icon)
{
    std::string line = std::string("[") + caption + "] " + text + "\n";
    Platform::WriteDebugText(line.data(), line.size());
    if (!CanShowDialogs())
        return;
    Uint32 flags =
        icon == Platform::MessageIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
}

} // namespace Velk::Sdl
