// A display mode as SDL lists it. SDL switches a display's mode only for a
// full-screen window on that display, so applying a mode hands SDL's record,
// unchanged, to the render window: SDL switches at once while the window is
// full screen on the display, otherwise when it next becomes full screen.
#pragma once

#include "render/VideoMode.hpp"

#include <SDL.h>

namespace Velk::Sdl
{

class SdlVideoMode : public VideoMode
{
public:
    SdlVideoMode(int displayIndex, const SDL_DisplayMode& record, float pixelAspect);

    void Apply() override;

    int GetDisplayIndex() const { return displayIndex; }
    const SDL_DisplayMode& GetRecord() const { return record; }

    // The window that carries display modes; null when there is none.
    static void SetModeWindow(SDL_Window* window);
    static SDL_Window* GetModeWindow();

private:
    int displayIndex;
    SDL_DisplayMode record;
};

} // namespace Velk::Sdl
