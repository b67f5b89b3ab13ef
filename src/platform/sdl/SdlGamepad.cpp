#include "platform/sdl/SdlGamepad.hpp"

#include "core/IntVector2.hpp"
#include "input/InputSystem.hpp"
#include "render/GameRenderWindow.hpp"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace Velk::Sdl
{

namespace
{

struct NamedButton
{
    SDL_GameControllerButton button;
    const char* name;
};

const NamedButton kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, "BUTTON_A"},
    {SDL_CONTROLLER_BUTTON_B, "BUTTON_B"},
    {SDL_CONTROLLER_BUTTON_X, "BUTTON_X"},
    {SDL_CONTROLLER_BUTTON_Y, "BUTTON_Y"},
    {SDL_CONTROLLER_BUTTON_BACK, "BACK"},
    {SDL_CONTROLLER_BUTTON_GUIDE, "GUIDE"},
    {SDL_CONTROLLER_BUTTON_START, "START"},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, "LEFT_STICK"},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, "RIGHT_STICK"},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "LEFT_SHOULDER"},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "RIGHT_SHOULDER"},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, "DPAD_UP"},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "DPAD_DOWN"},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "DPAD_LEFT"},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "DPAD_RIGHT"},
};

struct NamedAxis
{
    SDL_GameControllerAxis axis;
    const char* name;
    float rangeMin;
    // Of the full range, the part around rest that reads as rest: the usual
    // figures for worn sticks and triggers.
    float deadZone;
};

const NamedAxis kAxes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, "LEFT_X", -1.0f, 0.24f},
    {SDL_CONTROLLER_AXIS_LEFTY, "LEFT_Y", -1.0f, 0.24f},
    {SDL_CONTROLLER_AXIS_RIGHTX, "RIGHT_X", -1.0f, 0.27f},
    {SDL_CONTROLLER_AXIS_RIGHTY, "RIGHT_Y", -1.0f, 0.27f},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, "TRIGGER_LEFT", 0.0f, 0.12f},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "TRIGGER_RIGHT", 0.0f, 0.12f},
};

// Rest inside the dead zone, and the rest of the travel stretched to the
// whole range so that the value does not jump at the zone's edge.
float ApplyDeadZone(int16_t raw, float deadZone)
{
    const float value = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    const float magnitude = std::fabs(value);
    if (magnitude <= deadZone)
        return 0.0f;
    return std::copysign((magnitude - deadZone) / (1.0f - deadZone), value);
}

IntVector2 WindowSize()
{
    if (!gGameRenderWindow)
        return IntVector2(1, 1);
    return IntVector2(gGameRenderWindow->GetWidth(), gGameRenderWindow->GetHeight());
}

} // namespace

Gamepad::Gamepad(int deviceIndex, _SDL_GameController* controller, int32_t instanceId)
    : InputDevice(kGamepadDeviceType, deviceIndex), controller(controller), instanceId(instanceId)
{
    for (const NamedButton& button : kButtons)
        AddButton(button.name);
    for (const NamedAxis& axis : kAxes)
        AddAxis(axis.name, 0.0f, axis.rangeMin, 1.0f);
    const IntVector2 size = WindowSize();
    pointerX = AddAxis("X", float(size.x) / 2.0f, 0.0f, float(size.x - 1));
    pointerY = AddAxis("Y", float(size.y) / 2.0f, 0.0f, float(size.y - 1));
}

Gamepad::~Gamepad()
{
    Close();
}

void Gamepad::Close()
{
    if (controller)
        SDL_GameControllerClose(controller);
    controller = nullptr;
}

bool Gamepad::HandleMessage(const WindowMessage& message)
{
    if ((message.type != WINDOW_MESSAGE_CONTROLLER_BUTTON_DOWN &&
         message.type != WINDOW_MESSAGE_CONTROLLER_BUTTON_UP) ||
        message.device != instanceId)
        return false;
    for (const NamedButton& named : kButtons)
    {
        if (named.button != message.button)
            continue;
        const bool down = message.type == WINDOW_MESSAGE_CONTROLLER_BUTTON_DOWN;
        ChangeButton(*GetButton(named.name), down, down ? INPUT_BUTTON_DOWN : INPUT_BUTTON_UP);
        break;
    }
    // Buttons without a name here (paddles, touch pads) are the pad's all
    // the same: nobody else wants them.
    return true;
}

void Gamepad::PollAxes()
{
    const uint64_t now = SDL_GetTicks64();
    // A long frame moves the pointer as far as a short one would at most.
    const float seconds =
        lastPollTicks == 0 ? 0.0f : std::min(float(now - lastPollTicks) / 1000.0f, 0.05f);
    lastPollTicks = now;
    for (const NamedAxis& named : kAxes)
    {
        InputAxis* axis = GetAxis(named.name);
        const int16_t raw = controller ? SDL_GameControllerGetAxis(controller, named.axis) : 0;
        axis->Change(ApplyDeadZone(raw, named.deadZone));
    }
    float newX = pointerX->value + GetAxisValue("LEFT_X") * pointerSpeed * seconds;
    float newY = pointerY->value + GetAxisValue("LEFT_Y") * pointerSpeed * seconds;
    // Without a window there is nothing to keep the pointer inside.
    if (gGameRenderWindow)
    {
        const IntVector2 size = WindowSize();
        pointerX->rangeMax = float(size.x - 1);
        pointerY->rangeMax = float(size.y - 1);
        newX = std::clamp(newX, 0.0f, pointerX->rangeMax);
        newY = std::clamp(newY, 0.0f, pointerY->rangeMax);
    }
    pointerX->Change(newX);
    pointerY->Change(newY);
}

} // namespace Velk::Sdl
