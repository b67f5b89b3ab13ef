/*
 * Implements an input device's component table. Components are kept by name in a map that owns
 * them, added once each by derived devices, and looked up by name and kind by readers. The Require
 * forms assert that the component exists and is of the kind asked for, instead of returning null.
 */
#include "input/InputDevice.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

namespace Velk
{

InputDevice::InputDevice(const std::string& deviceType, int deviceIndex)
    : deviceType(deviceType), deviceIndex(deviceIndex)
{
}

InputDevice::~InputDevice() = default;

InputComponent* InputDevice::GetComponent(const std::string& name) const
{
    const auto found = components.find(name);
    return found == components.end() ? nullptr : found->second.get();
}

InputButton* InputDevice::GetButton(const std::string& name) const
{
    // A component of the other kind fails the cast and gives null, as an unknown name does.
    return dynamic_cast<InputButton*>(GetComponent(name));
}

InputAxis* InputDevice::GetAxis(const std::string& name) const
{
    return dynamic_cast<InputAxis*>(GetComponent(name));
}

InputButton& InputDevice::RequireButton(const std::string& name) const
{
    InputButton* button = GetButton(name);
    VELK_ASSERT(button != nullptr);
    return *button;
}

InputAxis& InputDevice::RequireAxis(const std::string& name) const
{
    InputAxis* axis = GetAxis(name);
    VELK_ASSERT(axis != nullptr);
    return *axis;
}

bool InputDevice::IsButtonPressed(const std::string& name) const
{
    return RequireButton(name).pressed;
}

float InputDevice::GetAxisValue(const std::string& name) const
{
    return RequireAxis(name).value;
}

float InputDevice::GetAxisRangeMin(const std::string& name) const
{
    return RequireAxis(name).rangeMin;
}

float InputDevice::GetAxisRangeMax(const std::string& name) const
{
    return RequireAxis(name).rangeMax;
}

Vector2 InputDevice::GetAxisRange(const std::string& name) const
{
    const InputAxis& axis = RequireAxis(name);
    return Vector2(axis.rangeMin, axis.rangeMax);
}

void InputDevice::AddComponent(InputComponent* component)
{
    VELK_ASSERT(component != nullptr && !component->name.empty());
    std::unique_ptr<InputComponent> owned(component);
    // Adding a second component under a name already in use stops with a panic that names the
    // device type and the component.
    if (components.count(component->name) != 0)
        VELK_PANIC(Sprintf("Device \"%s\" already contains component \"%s\"", deviceType.c_str(),
                           component->name.c_str()));
    components.emplace(component->name, std::move(owned));
}

InputButton* InputDevice::AddButton(const std::string& name)
{
    // The returned pointer stays owned by the device; map nodes do not move on insertion, so the
    // pointer remains valid while the map holds the component.
    auto* button = new InputButton(name);
    AddComponent(button);
    return button;
}

InputAxis* InputDevice::AddAxis(const std::string& name, float value, float rangeMin,
                                float rangeMax)
{
    auto* axis = new InputAxis(name, value, rangeMin, rangeMax);
    AddComponent(axis);
    return axis;
}

} // namespace Velk
