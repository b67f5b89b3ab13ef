/*
 * Starts SDL's video subsystem once, then lists each display SDL reports as a video device with
 * its name, the modes SDL returns, its current mode and a physical aspect derived from its DPI.
 * The destructor drops the devices before it shuts the subsystem down, and it shuts the subsystem
 * down only if Start brought it up.
 */
#include "platform/sdl/SdlVideoSystem.hpp"

#include "core/Debug.hpp"
#include "core/StringUtils.hpp"
#include "platform/sdl/SdlVideoDevice.hpp"

#include <SDL.h>
#include <vector>

namespace Velk::Sdl
{

namespace
{

// SDL derives a display's dots per inch from the monitor's size in
// millimetres and its desktop mode; the glass's aspect follows from them.
float ReadPhysicalAspect(int display, const SDL_DisplayMode& desktop)
{
    float horizontalDpi = 0.0f;
    float verticalDpi = 0.0f;
    if (SDL_GetDisplayDPI(display, nullptr, &horizontalDpi, &verticalDpi) != 0)
        return 0.0f;
    if (horizontalDpi <= 0.0f || verticalDpi <= 0.0f || desktop.w <= 0 || desktop.h <= 0)
        return 0.0f;
    // Width in inches over height in inches: a 1920 x 1080 desktop at 96 x 96 DPI gives 20 /
    // 11.25, about 1.78.
    return (desktop.w / horizontalDpi) / (desktop.h / verticalDpi);
}

} // namespace

SdlVideoSystem::~SdlVideoSystem()
{
    // The devices are released before SDL_QuitSubSystem, so none is destroyed after the video
    // subsystem it was listed from has gone.
    devices.clear();
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlVideoSystem::Start()
{
    if (!videoStarted)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            // No display to list; the render window reports the failure when
            // it cannot open.
            DebugError(Sprintf("Video System: SDL video did not start: %s\n", SDL_GetError()));
            return;
        }
        videoStarted = true;
    }

    const int displayCount = SDL_GetNumVideoDisplays();
    for (int display = 0; display < displayCount; ++display)
    {
        const char* displayName = SDL_GetDisplayName(display);
        // SDL_GetDisplayName can return null; the device's name is then empty.
        std::string name = displayName ? displayName : "";

        // Zero-initialised so that a mode SDL does not fill in reads as 0 x 0; for the desktop
        // mode, ReadPhysicalAspect then returns 0.
        SDL_DisplayMode current{};
        SDL_GetCurrentDisplayMode(display, &current);
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(display, &desktop);

        std::vector<SDL_DisplayMode> displayModes;
        const int modeCount = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < modeCount; ++i)
        {
            SDL_DisplayMode record{};
            // A mode SDL fails to return is left out, so the device's list can be shorter than
            // SDL's mode count.
            if (SDL_GetDisplayMode(display, i, &record) == 0)
                displayModes.push_back(record);
        }

        devices.push_back(std::make_unique<SdlVideoDevice>(
            display, name, ReadPhysicalAspect(display, desktop), displayModes, current));
        DebugPrint(Sprintf("Found video device %s\n", name.c_str()));
    }
}

} // namespace Velk::Sdl
