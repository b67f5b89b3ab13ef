/*
 * Keeps an SDL display mode with its display index and applies it through a single window that all
 * modes share in a file-scope pointer.
 */
#include "platform/sdl/SdlVideoMode.hpp"

namespace Velk::Sdl
{

namespace
{
SDL_Window* modeWindow = nullptr;
} // namespace

SdlVideoMode::SdlVideoMode(int displayIndex, const SDL_DisplayMode& record, float pixelAspect)
    : VideoMode(record.w, record.h, static_cast<int>(SDL_BITSPERPIXEL(record.format)),
                record.refresh_rate, pixelAspect),
      displayIndex(displayIndex), record(record)
{
}

void SdlVideoMode::Apply()
{
    // Applying does nothing while no window is set or while the window sits on another display.
    if (modeWindow && SDL_GetWindowDisplayIndex(modeWindow) == displayIndex)
        SDL_SetWindowDisplayMode(modeWindow, &record);
}

void SdlVideoMode::SetModeWindow(SDL_Window* window)
{
    modeWindow = window;
}

SDL_Window* SdlVideoMode::GetModeWindow()
{
    return modeWindow;
}

} // namespace Velk::Sdl
