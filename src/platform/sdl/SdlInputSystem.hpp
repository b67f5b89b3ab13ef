// The input system over SDL: the keyboard and the mouse (index 0, made again
// by the next frame if they ever go), game controllers as "GAMEPAD" devices
// indexed in the order they were plugged in (up to four at a time), and the
// window's message hook that offers every message to the devices in turn.
//
// Events that arrive while the window is inactive are dropped: the frame
// after the window comes back starts clean. While more than one player
// plays, the system cursor is kept inside the window.
#pragma once

#include "input/InputSystem.hpp"
#include "platform/sdl/WindowMessagePolicy.hpp"

namespace Velk::Sdl
{

class InputSystem : public Velk::InputSystem, public WindowMessagePolicy
{
public:
    ~InputSystem() override;

    // The input system when it exists, else null.
    static InputSystem* GetIfAlive();

    void Update(bool publish) override;
    // The message hook: true when a device took the message. Activation is
    // noted and passed on.
    bool HandleWindowMessage(const WindowMessage& message) override;

    bool IsAppActive() const { return appActive; }

protected:
    InputSystem();

private:
    void CreateStandardDevices();
    void AddGamepad(int sdlDeviceIndex);
    void RemoveGamepad(int32_t instanceId);

    bool appActive = true;
    bool controllersStarted = false;
    // Controllers came or went since the last frame.
    bool deviceListChangePending = false;
};

} // namespace Velk::Sdl
