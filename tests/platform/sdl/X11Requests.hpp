// Requests to the X server that stand in for the user and the window manager
// in the window tests (Xvfb runs no window manager). Kept apart from the
// tests because Xlib's macros clash with GoogleTest's names.
#pragma once

#include <SDL.h>
#include <vector>

namespace X11Requests
{

// Moves the window as a user's drag does: behind SDL's back, so that SDL
// learns of it from the X server.
void MoveWindow(SDL_Window* window, int x, int y);

// The size the X server has given the window (SDL may believe another).
SDL_Point GetWindowSize(SDL_Window* window);

// Asks the window to close as a window manager does for its close button.
void RequestClose(SDL_Window* window);

// The window's icon as the window manager sees it (_NET_WM_ICON): width,
// height, then one ARGB value per pixel; empty when there is none.
std::vector<unsigned long> ReadIcon(SDL_Window* window);

} // namespace X11Requests
