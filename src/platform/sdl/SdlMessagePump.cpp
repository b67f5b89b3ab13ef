/*
 * Takes at most one event from SDL's queue per call and translates it into WindowMessage values
 * for the policy. Window, keyboard, text, mouse and controller events each have a dispatcher that
 * fills only the fields their message type uses. One SDL event can yield several messages or none.
 */
#include "platform/sdl/SdlMessagePump.hpp"

#include <SDL.h>

namespace Velk::Sdl
{

namespace
{

void DispatchWindowEvent(const SDL_WindowEvent& event, WindowMessagePolicy& policy)
{
    WindowMessage message;
    // Window events not listed here return without sending a message.
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        message.type = WINDOW_MESSAGE_CLOSE;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        message.type = WINDOW_MESSAGE_ACTIVATE;
        // Focus gain and focus loss share one message type and are told apart by active.
        message.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        break;
    case SDL_WINDOWEVENT_MOVED:
        message.type = WINDOW_MESSAGE_MOVE;
        message.x = event.data1;
        message.y = event.data2;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        message.type = WINDOW_MESSAGE_SIZE;
        message.x = event.data1;
        message.y = event.data2;
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // SDL tells no end of a move loop, only this, which is when the end
        // of a move matters.
        message.type = WINDOW_MESSAGE_MOVE_SIZE_END;
        break;
    default:
        return;
    }
    policy.HandleWindowMessage(message);
}

void DispatchKeyEvent(const SDL_KeyboardEvent& event, WindowMessagePolicy& policy)
{
    WindowMessage message;
    message.type = event.type == SDL_KEYDOWN ? WINDOW_MESSAGE_KEY_DOWN : WINDOW_MESSAGE_KEY_UP;
    // keyCode carries SDL's key code, which Keyboard::VirtualKeyOf turns into a virtual key.
    message.keyCode = event.keysym.sym;
    message.scanCode = event.keysym.scancode;
    message.modifiers = event.keysym.mod;
    message.repeat = event.repeat != 0;
    policy.HandleWindowMessage(message);
}

void DispatchText(const SDL_TextInputEvent& event, WindowMessagePolicy& policy)
{
    WindowMessage message;
    message.type = WINDOW_MESSAGE_CHARACTER;
    // Text arrives as UTF-8 and each byte becomes its own CHARACTER message, so 'é', which is two
    // bytes, gives two messages.
    for (const char* byte = event.text; *byte != '\0'; ++byte)
    {
        message.character = static_cast<uint8_t>(*byte);
        policy.HandleWindowMessage(message);
    }
}

void DispatchButton(const SDL_MouseButtonEvent& event, WindowMessagePolicy& policy)
{
    WindowMessage message;
    message.type =
        event.type == SDL_MOUSEBUTTONDOWN ? WINDOW_MESSAGE_BUTTON_DOWN : WINDOW_MESSAGE_BUTTON_UP;
    message.x = event.x;
    message.y = event.y;
    message.button = event.button;
    message.clicks = event.clicks;
    policy.HandleWindowMessage(message);
}

void DispatchWheel(const SDL_MouseWheelEvent& event, WindowMessagePolicy& policy)
{
    // With flipped scrolling both deltas are negated, so a positive y means the same direction
    // either way: a y of 1 on a flipped wheel is sent as -1.
    const int sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    WindowMessage message;
    message.type = WINDOW_MESSAGE_WHEEL;
    message.x = event.x * sign;
    message.y = event.y * sign;
    policy.HandleWindowMessage(message);
}

void DispatchController(const SDL_Event& event, WindowMessagePolicy& policy)
{
    WindowMessage message;
    switch (event.type)
    {
    case SDL_CONTROLLERDEVICEADDED:
        message.type = WINDOW_MESSAGE_CONTROLLER_ADDED;
        // For an added controller, which is a device index; for a removed one it is an instance
        // id, so the two messages carry different kinds of number in device.
        message.device = event.cdevice.which;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        message.type = WINDOW_MESSAGE_CONTROLLER_REMOVED;
        message.device = event.cdevice.which;
        break;
    // Only button down and button up reach this branch, because PumpMessage passes just those four
    // event types here.
    default:
        message.type = event.type == SDL_CONTROLLERBUTTONDOWN
                           ? WINDOW_MESSAGE_CONTROLLER_BUTTON_DOWN
                           : WINDOW_MESSAGE_CONTROLLER_BUTTON_UP;
        message.device = event.cbutton.which;
        message.button = event.cbutton.button;
        break;
    }
    policy.HandleWindowMessage(message);
}

} // namespace

PumpResult PumpMessage(WindowMessagePolicy& policy)
{
    SDL_Event event;
    // An empty queue is reported without touching the policy.
    if (!SDL_PollEvent(&event))
        return PUMP_EMPTY;

    switch (event.type)
    {
    case SDL_QUIT:
        return PUMP_QUIT;
    case SDL_WINDOWEVENT:
        DispatchWindowEvent(event.window, policy);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        DispatchKeyEvent(event.key, policy);
        break;
    case SDL_TEXTINPUT:
        DispatchText(event.text, policy);
        break;
    case SDL_MOUSEMOTION:
    {
        // Motion carries the pointer's absolute position in the window, not the relative move.
        WindowMessage message;
        message.type = WINDOW_MESSAGE_MOUSE_MOVE;
        message.x = event.motion.x;
        message.y = event.motion.y;
        policy.HandleWindowMessage(message);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        DispatchButton(event.button, policy);
        break;
    case SDL_MOUSEWHEEL:
        DispatchWheel(event.wheel, policy);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        DispatchController(event, policy);
        break;
    // Any other event is taken off the queue and dropped, yet still counts as dispatched.
    default:
        break;
    }
    return PUMP_DISPATCHED;
}

} // namespace Velk::Sdl
