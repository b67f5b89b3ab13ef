// What the render window tells the application: the messages the message
// pump (SdlMessagePump.hpp) makes of SDL's events, and the policy interface
// through which the application answers them. The application decides what
// each message does (close request, activation, moves, input); the pump only
// translates.
#pragma once

#include <cstdint>

namespace Velk::Sdl
{

enum WindowMessageType
{
    // The user asked to close the window (close button, the window manager's
    // close keys).
    WINDOW_MESSAGE_CLOSE,
    // The window gained (`active`) or lost the keyboard focus.
    WINDOW_MESSAGE_ACTIVATE,
    // The client area now starts at (x, y) on the screen.
    WINDOW_MESSAGE_MOVE,
    // The window has come to rest on another display.
    WINDOW_MESSAGE_MOVE_SIZE_END,
    // The window's size changed, whether asked for or not (a full-screen
    // mode, a window manager that decides for itself).
    WINDOW_MESSAGE_SIZE,
    WINDOW_MESSAGE_KEY_DOWN,
    WINDOW_MESSAGE_KEY_UP,
    // One byte of the UTF-8 text typed: a character of several bytes arrives
    // as several messages, in order.
    WINDOW_MESSAGE_CHARACTER,
    // The pointer is at (x, y) in the client area.
    WINDOW_MESSAGE_MOUSE_MOVE,
    WINDOW_MESSAGE_BUTTON_DOWN,
    WINDOW_MESSAGE_BUTTON_UP,
    // Wheel steps: y away from the user, x to the right.
    WINDOW_MESSAGE_WHEEL,
    // A game controller was plugged in (`device` is SDL's device index) or
    // out (`device` is its joystick instance id).
    WINDOW_MESSAGE_CONTROLLER_ADDED,
    WINDOW_MESSAGE_CONTROLLER_REMOVED,
    // A controller's button (`button`, SDL_GameControllerButton) changed;
    // `device` is the joystick instance id.
    WINDOW_MESSAGE_CONTROLLER_BUTTON_DOWN,
    WINDOW_MESSAGE_CONTROLLER_BUTTON_UP,
};

struct WindowMessage
{
    WindowMessageType type = WINDOW_MESSAGE_CLOSE;
    // Position for moves, pointer and buttons; steps for the wheel; the new
    // size for size changes.
    int32_t x = 0;
    int32_t y = 0;
    bool active = false;
    // Keys: SDL's key code (SDL_Keycode), scan code (SDL_Scancode) and
    // modifier state (SDL_Keymod); repeat for the keyboard's auto-repeat.
    int32_t keyCode = 0;
    int32_t scanCode = 0;
    uint16_t modifiers = 0;
    bool repeat = false;
    uint8_t character = 0;
    // Buttons: SDL's button number (1 left, 2 middle, 3 right, 4 and 5 the
    // side buttons) and click count (2 for a double click).
    uint8_t button = 0;
    uint8_t clicks = 0;
    // Controllers: see the controller messages.
    int32_t device = 0;
};

class WindowMessagePolicy
{
public:
    virtual ~WindowMessagePolicy() = default;

    // True when the message was handled. SDL does no default handling of its
    // own, so an unhandled message simply ends here.
    virtual bool HandleWindowMessage(const WindowMessage& message) = 0;
};

} // namespace Velk::Sdl
