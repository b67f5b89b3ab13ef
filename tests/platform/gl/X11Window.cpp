/*
 * Reads one pixel of an SDL window straight from the X server: it syncs so earlier requests are
 * done, reads a 1 by 1 image and returns its low 24 bits with alpha forced to 0xFF, or 0 when the
 * window is not an X11 one or the read fails.
 */
#include "X11Window.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace X11Window
{

uint32_t ReadPixel(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    Display* display = info.info.x11.display;
    XSync(display, False);
    XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return 0xFF000000 | static_cast<uint32_t>(pixel & 0xFFFFFF);
}

} // namespace X11Window
