// The mouse: axes X and Y in window pixels (ranges 0..width - 1 and
// 0..height - 1 of the window), the buttons LEFT_BUTTON, RIGHT_BUTTON and
// MIDDLE_BUTTON, and the wheel as WHEEL_UP and WHEEL_DOWN, each notch a down
// and an up event in one frame that leave the button released. The position
// is read at every frame while at most one player plays; with more the
// system cursor is confined to the window and the position stays.
#pragma once

#include "platform/sdl/SdlInputDevice.hpp"

namespace Velk
{
class InputSystem;
}

namespace Velk::Sdl
{

class Mouse : public InputDevice
{
public:
    Mouse(Velk::InputSystem& system, int deviceIndex);

    bool HandleMessage(const WindowMessage& message) override;

protected:
    void PollAxes() override;

private:
    Velk::InputSystem& system;
    InputAxis* x;
    InputAxis* y;
};

} // namespace Velk::Sdl
