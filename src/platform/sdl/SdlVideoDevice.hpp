// A display as SDL lists it: its name, its physical aspect when SDL knows the
// monitor's size, and its modes of more than 14 bits per pixel.
#pragma once

#include "render/VideoDevice.hpp"

#include <SDL.h>
#include <string>
#include <vector>

namespace Velk::Sdl
{

class SdlVideoDevice : public VideoDevice
{
public:
    // Keeps the modes of more than 14 bits per pixel in the order given; the
    // current mode is the last kept one equal to `current` in size, depth
    // and refresh rate (the first mode when none is).
    SdlVideoDevice(int displayIndex, std::string name, float physicalAspect,
                   const std::vector<SDL_DisplayMode>& displayModes,
                   const SDL_DisplayMode& current);

    // SDL puts the desktop's mode back by itself when the full-screen window
    // leaves the display; this makes that mode the current one again.
    void RestoreDisplayMode() override;

    int GetDisplayIndex() const { return displayIndex; }
    const std::string& GetName() const { return name; }
    // Width over height of the monitor's glass; 0 when not reported.
    float GetPhysicalAspect() const { return physicalAspect; }

private:
    int displayIndex;
    std::string name;
    float physicalAspect;
};

} // namespace Velk::Sdl
