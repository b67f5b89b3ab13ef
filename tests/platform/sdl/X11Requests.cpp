/*
 * Reaches the X11 window behind an SDL window and talks to the X server directly: it moves the
 * window, reads its size and its icon property, and sends the close request a window manager would
 * send. Each public function first asks SDL for the window-system handles through GetX11. When SDL
 * is not running on X11, or the query fails, the function does nothing or returns an empty or
 * sentinel value. Requests that change something are flushed at once, so the server has them
 * before the test pumps SDL's events.
 */
#include "X11Requests.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <climits>

namespace X11Requests
{

namespace
{

// SDL_VERSION must fill info.version before SDL_GetWindowWMInfo is called, because SDL checks the
// caller's version. The outputs are written only on success, so callers start them at null and 0.
bool GetX11(SDL_Window* window, Display*& display, Window& xWindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

} // namespace

void MoveWindow(SDL_Window* window, int x, int y)
{
    Display* display = nullptr;
    Window xWindow = 0;
    if (!GetX11(window, display, xWindow))
        return;
    // XFlush sends Xlib's buffered request now; without it the move could stay in the client
    // buffer while the test waits for SDL to hear of it.
    XMoveWindow(display, xWindow, x, y);
    XFlush(display);
}

SDL_Point GetWindowSize(SDL_Window* window)
{
    Display* display = nullptr;
    Window xWindow = 0;
    XWindowAttributes attributes{};
    // {-1, -1} stands for "unknown", both when SDL is not on X11 and when the attribute query
    // fails.
    if (!GetX11(window, display, xWindow) || !XGetWindowAttributes(display, xWindow, &attributes))
        return SDL_Point{-1, -1};
    return SDL_Point{attributes.width, attributes.height};
}

void RequestClose(SDL_Window* window)
{
    Display* display = nullptr;
    Window xWindow = 0;
    if (!GetX11(window, display, xWindow))
        return;
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW in the first long and a timestamp in
    // the second. With no event mask, XSendEvent delivers it to the client that created the
    // window, which here is SDL.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, xWindow, False, NoEventMask, &event);
    XFlush(display);
}

std::vector<unsigned long> ReadIcon(SDL_Window* window)
{
    Display* display = nullptr;
    Window xWindow = 0;
    std::vector<unsigned long> icon;
    if (!GetX11(window, display, xWindow))
        return icon;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units from offset 0, so LONG_MAX / 4 asks for the whole
    // property. Only CARDINAL data of format 32 is taken; count is the number of items returned.
    if (XGetWindowProperty(display, xWindow, XInternAtom(display, "_NET_WM_ICON", False), 0,
                           LONG_MAX / 4, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data && format == 32)
    {
        // Xlib hands 32-bit items as longs.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        icon.assign(items, items + count);
    }
    // The returned buffer is freed whether or not its format was accepted.
    if (data)
        XFree(data);
    return icon;
}

} // namespace X11Requests
