// The size in pixels that a window's drawing area really has, asked of the
// display server where SDL may only know the size it requested.
#pragma once

#include <SDL.h>

namespace Velk::Sdl
{

void GetDrawableSize(SDL_Window* window, int& width, int& height);

} // namespace Velk::Sdl
