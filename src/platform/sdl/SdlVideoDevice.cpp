/*
 * Builds a display's mode list from SDL's display modes, giving each mode a pixel aspect derived
 * from the display's physical aspect, and makes the desktop's mode current again through the base
 * class's mode lookup.
 */
#include "platform/sdl/SdlVideoDevice.hpp"

#include "platform/sdl/SdlVideoMode.hpp"

#include <utility>

namespace Velk::Sdl
{

SdlVideoDevice::SdlVideoDevice(int displayIndex, std::string name, float physicalAspect,
                               const std::vector<SDL_DisplayMode>& displayModes,
                               const SDL_DisplayMode& current)
    : displayIndex(displayIndex), name(std::move(name)), physicalAspect(physicalAspect)
{
    const int currentBits = static_cast<int>(SDL_BITSPERPIXEL(current.format));
    for (const SDL_DisplayMode& record : displayModes)
    {
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(record.format));
        // Modes of 14 bits per pixel or fewer are skipped, so they take no index and can never be
        // the current mode.
        if (bits <= 14)
            continue;
        // GetModeCount before the push_back is the index this mode is about to get; a later equal
        // mode overwrites it, so the last match wins.
        if (bits == currentBits && record.h == current.h && record.w == current.w &&
            record.refresh_rate == current.refresh_rate)
            currentModeIndex = GetModeCount();
        modes.push_back(std::make_unique<SdlVideoMode>(
            displayIndex, record, VideoMode::CalcPixelAspect(physicalAspect, record.w, record.h)));
    }
}

void SdlVideoDevice::RestoreDisplayMode()
{
    SDL_DisplayMode desktop;
    // When SDL cannot report the desktop's mode, the current mode is left as it is.
    if (SDL_GetDesktopDisplayMode(displayIndex, &desktop) != 0)
        return;
    SetMode(FindMode(desktop.w, desktop.h, static_cast<int>(SDL_BITSPERPIXEL(desktop.format)),
                     desktop.refresh_rate));
}

} // namespace Velk::Sdl
