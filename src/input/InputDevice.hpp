// An input device: a type name ("KEYBOARD", "MOUSE", "GAMEPAD", "VIRTUAL"),
// an index among the devices of its type, its named components and the
// events it published for the current frame. Devices are disabled until the
// input system gives them the input status of their type.
//
// Platform devices derive from this and fill `events` in Update; the
// engine's side reads components and events only.
#pragma once

#include "core/Vector2.hpp"
#include "input/InputComponent.hpp"
#include "input/InputEvent.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velk
{

class InputDevice
{
public:
    using ComponentMap = std::map<std::string, std::unique_ptr<InputComponent>>;

    InputDevice(const std::string& deviceType, int deviceIndex);
    virtual ~InputDevice();

    // Makes the frame's events: with `publish` false the device only follows
    // its state and drops what it had queued.
    virtual void Update(bool publish) = 0;

    const std::string& GetDeviceType() const { return deviceType; }
    int GetDeviceIndex() const { return deviceIndex; }
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    // Null when there is no such component (or it is of the other kind).
    InputComponent* GetComponent(const std::string& name) const;
    InputButton* GetButton(const std::string& name) const;
    InputAxis* GetAxis(const std::string& name) const;
    // These require the component to exist and be of the kind asked for.
    bool IsButtonPressed(const std::string& name) const;
    float GetAxisValue(const std::string& name) const;
    float GetAxisRangeMin(const std::string& name) const;
    float GetAxisRangeMax(const std::string& name) const;
    Vector2 GetAxisRange(const std::string& name) const;

    // In name order.
    const ComponentMap& GetComponents() const { return components; }
    const std::vector<InputEvent>& GetEvents() const { return events; }

protected:
    // Takes ownership; names are unique within a device.
    void AddComponent(InputComponent* component);
    InputButton* AddButton(const std::string& name);
    InputAxis* AddAxis(const std::string& name, float value, float rangeMin, float rangeMax);
    InputButton& RequireButton(const std::string& name) const;
    InputAxis& RequireAxis(const std::string& name) const;

    std::string deviceType;
    int deviceIndex;
    bool enabled = false;
    ComponentMap components;
    std::vector<InputEvent> events;
};

} // namespace Velk
