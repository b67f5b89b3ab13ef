/*
 * Runs the mouse device: buttons and the wheel come from window messages, while the pointer axes X
 * and Y are read from SDL each frame in PollAxes, but only while at most one player plays.
 */
#include "platform/sdl/SdlMouse.hpp"

#include "input/InputSystem.hpp"
#include "render/GameRenderWindow.hpp"

#include <SDL.h>

namespace Velk::Sdl
{

namespace
{

SDL_Window* GameWindow()
{
    return gGameRenderWindow ? static_cast<SDL_Window*>(gGameRenderWindow->GetHandle()) : nullptr;
}

} // namespace

Mouse::Mouse(Velk::InputSystem& system, int deviceIndex)
    : InputDevice(kMouseDeviceType, deviceIndex), system(system)
{
    // Without a render window the pointer works in a 1 by 1 area; a 1280 by 720 window gives a
    // centre of 640, 360 and ranges of 0..1279 and 0..719.
    float width = 1.0f;
    float height = 1.0f;
    if (gGameRenderWindow)
    {
        width = float(gGameRenderWindow->GetWidth());
        height = float(gGameRenderWindow->GetHeight());
    }
    // Until the first frame reads it, the pointer is at the window's centre.
    x = AddAxis("X", width / 2.0f, 0.0f, width - 1.0f);
    y = AddAxis("Y", height / 2.0f, 0.0f, height - 1.0f);
    AddButton("LEFT_BUTTON");
    AddButton("RIGHT_BUTTON");
    AddButton("MIDDLE_BUTTON");
    AddButton("WHEEL_UP");
    AddButton("WHEEL_DOWN");
}

bool Mouse::HandleMessage(const WindowMessage& message)
{
    switch (message.type)
    {
    case WINDOW_MESSAGE_BUTTON_DOWN:
    case WINDOW_MESSAGE_BUTTON_UP:
    {
        const char* name = message.button == SDL_BUTTON_LEFT     ? "LEFT_BUTTON"
                           : message.button == SDL_BUTTON_RIGHT  ? "RIGHT_BUTTON"
                           : message.button == SDL_BUTTON_MIDDLE ? "MIDDLE_BUTTON"
                                                                 : "";
        // Other SDL buttons get the name "", and when no button is found the message is left to
        // other devices.
        InputButton* button = GetButton(name);
        if (!button)
            return false;
        const bool down = message.type == WINDOW_MESSAGE_BUTTON_DOWN;
        ChangeButton(*button, down, down ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP);
        return true;
    }
    case WINDOW_MESSAGE_WHEEL:
    {
        // A purely sideways scroll has a y of 0 and is not taken by the mouse.
        if (message.y == 0)
            return false;
        const std::string name = message.y > 0 ? "WHEEL_UP" : "WHEEL_DOWN";
        // A wheel notch has no release, so down and up are queued together and one notch counts as
        // one click.
        Queue(INPUT_BUTTON_DOWN, name);
        Queue(INPUT_BUTTON_UP, name);
        return true;
    }
    default:
        return false;
    }
}

void Mouse::PollAxes()
{
    float newX = x->value;
    float newY = y->value;
    SDL_Window* window = GameWindow();
    if (window)
    {
        // With more than one active player the system pointer is not read, and the axes keep their
        // values.
        if (system.GetActivePlayerCount() <= 1)
        {
            int pointerX = 0;
            int pointerY = 0;
            if (SDL_GetMouseFocus() == window)
            {
                // While the game window has the mouse focus, SDL gives the pointer's position
                // relative to it.
                SDL_GetMouseState(&pointerX, &pointerY);
            }
            else
            {
                // Outside the window: where the pointer is on the screen,
                // relative to the client area.
                int windowX = 0;
                int windowY = 0;
                SDL_GetGlobalMouseState(&pointerX, &pointerY);
                SDL_GetWindowPosition(window, &windowX, &windowY);
                pointerX -= windowX;
                pointerY -= windowY;
            }
            newX = float(pointerX);
            newY = float(pointerY);
        }
        // The ranges follow the window's current size each frame.
        x->rangeMax = float(gGameRenderWindow->GetWidth() - 1);
        y->rangeMax = float(gGameRenderWindow->GetHeight() - 1);
    }
    // With no window, the axes are set to the values they already hold.
    x->Change(newX);
    y->Change(newY);
}

} // namespace Velk::Sdl
