// The SDL platform's physical input devices: each is offered the window
// messages in turn, queues the events it makes of them, and publishes the
// queue once per frame. Axes are polled at the frame; a move of less than
// 0.001 makes no event.
#pragma once

#include "input/InputDevice.hpp"
#include "platform/sdl/WindowMessagePolicy.hpp"

#include <vector>

namespace Velk::Sdl
{

class InputDevice : public Velk::InputDevice
{
public:
    using Velk::InputDevice::InputDevice;

    // True when the message was this device's.
    virtual bool HandleMessage(const WindowMessage& message) = 0;
    void Update(bool publish) override;
    // Forgets what was queued (the window lost or regained the focus).
    void DiscardPending() { pending.clear(); }

protected:
    // Reads the polled axes; called by Update after the queue is published.
    virtual void PollAxes() {}
    void Queue(InputEventType type, const std::string& component, uint8_t character = 0);
    // Changes the button and queues its event.
    void ChangeButton(InputButton& button, bool pressed, InputEventType type);

    std::vector<InputEvent> pending;
};

} // namespace Velk::Sdl
