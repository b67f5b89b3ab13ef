// The size a window's drawable really has. SDL reports the size it asked
// for (a full-screen mode's, say) even where the display server never gave
// it, as an X server without a window manager does not; on X11 the server
// itself is asked. Kept apart because Xlib's macros (None, Bool, Status)
// must not meet the engine's headers.
#include "platform/sdl/SdlDrawableSize.hpp"

#include <SDL_syswm.h>

namespace Velk::Sdl
{

void GetDrawableSize(SDL_Window* window, int& width, int& height)
{
    SDL_GL_GetDrawableSize(window, &width, &height);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
    {
        width = attributes.width;
        height = attributes.height;
    }
#endif
}

} // namespace Velk::Sdl
