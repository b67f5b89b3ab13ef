// What the X server shows in a window: the pixels last presented to it. Kept
// apart from the tests because Xlib's macros clash with GoogleTest's names.
#pragma once

#include <SDL.h>
#include <cstdint>

namespace X11Window
{

// The pixel at (x, y) of the window as 0xAARRGGBB with alpha 0xFF, or 0
// when it cannot be read.
uint32_t ReadPixel(SDL_Window* window, int x, int y);

} // namespace X11Window
