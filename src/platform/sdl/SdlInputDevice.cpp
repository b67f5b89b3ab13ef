/*
 * Routes device events to publishing once per frame: messages queue button and character events in
 * pending, and Update moves them to the published list, polls the axes and adds one event for each
 * axis that moved.
 */
#include "platform/sdl/SdlInputDevice.hpp"

#include <cmath>

namespace Velk::Sdl
{

void InputDevice::Update(bool publish)
{
    events.clear();
    // When a frame is not published, its queued events are lost, because pending is cleared either
    // way.
    if (publish)
        events.insert(events.end(), pending.begin(), pending.end());
    pending.clear();
    PollAxes();
    // Axis changes are reported even while nothing else is published.
    for (const auto& [name, component] : components)
    {
        const auto* axis = dynamic_cast<const InputAxis*>(component.get());
        if (axis && std::fabs(axis->value - axis->prevValue) >= 0.001f)
            events.emplace_back(INPUT_AXIS_CHANGE, deviceType, deviceIndex, name, 0, axis->value);
    }
}

void InputDevice::Queue(InputEventType type, const std::string& component, uint8_t character)
{
    pending.emplace_back(type, deviceType, deviceIndex, component, character);
}

void InputDevice::ChangeButton(InputButton& button, bool pressed, InputEventType type)
{
    button.Change(pressed);
    Queue(type, button.name);
}

} // namespace Velk::Sdl
