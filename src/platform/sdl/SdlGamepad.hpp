// A game controller through SDL's game-controller interface (device type
// "GAMEPAD"): buttons named after SDL's (BUTTON_A, BACK, START, DPAD_UP,
// ...), sticks LEFT_X, LEFT_Y, RIGHT_X, RIGHT_Y in -1..1 and the triggers
// TRIGGER_LEFT, TRIGGER_RIGHT in 0..1, each with a dead zone around rest.
// The left stick also moves a pointer of the pad's own, the axes X and Y in
// window pixels, for the player who has no mouse.
#pragma once

#include "platform/sdl/SdlInputDevice.hpp"

#include <cstdint>

struct _SDL_GameController;

namespace Velk::Sdl
{

class Gamepad : public InputDevice
{
public:
    // Takes the open controller and closes it when destroyed.
    Gamepad(int deviceIndex, _SDL_GameController* controller, int32_t instanceId);
    ~Gamepad() override;

    bool HandleMessage(const WindowMessage& message) override;
    int32_t GetInstanceId() const { return instanceId; }
    // The controller went away: stop reading it.
    void Close();

    // How far the pointer moves in a second with the stick fully over.
    static constexpr float pointerSpeed = 800.0f;

protected:
    void PollAxes() override;

private:
    _SDL_GameController* controller;
    int32_t instanceId;
    uint64_t lastPollTicks = 0;
    InputAxis* pointerX;
    InputAxis* pointerY;
};

} // namespace Velk::Sdl
