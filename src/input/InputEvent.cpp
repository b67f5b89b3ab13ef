/*
 * Builds input events and answers questions about them by comparing their type, device type text
 * and component name. Device lookup goes through the input system singleton: a player's virtual
 * device when the device type is the virtual one, otherwise a search of the registered physical
 * devices. Each virtual predicate forwards to its general form with the virtual device type filled
 * in, so both kinds of test share one comparison.
 */
#include "input/InputEvent.hpp"

#include "core/Failure.hpp"
#include "input/InputSystem.hpp"
#include "input/VirtualInputDevice.hpp"

namespace Velk
{

// Compared as text through std::string, not by pointer, so any device type string with the same
// characters counts as virtual.
const char* const kVirtualDeviceType = "VIRTUAL";

InputEvent::InputEvent(InputEventType type, const std::string& deviceType, int deviceIndex,
                       const std::string& componentId, uint8_t character, float axisValue)
    : type(type), deviceType(deviceType), deviceIndex(deviceIndex), componentId(componentId),
      character(character), axisValue(axisValue)
{
}

InputDevice* InputEvent::GetDevice() const
{
    InputSystem* system = InputSystem::GetInstance();
    // For virtual events the index is a player index, and GetVirtualDevice asserts it lies in
    // 0..3. For physical ones, FindDevice returns the first registered device of that type and
    // index, or null once it has been removed.
    InputDevice* device = deviceType == kVirtualDeviceType
                              ? system->GetVirtualDevice(deviceIndex)
                              : system->FindDevice(deviceType, deviceIndex);
    // Removed devices are unregistered, so an event kept past its device's removal fails here
    // rather than returning null.
    VELK_ASSERT(device != nullptr);
    return device;
}

VirtualInputDevice* InputEvent::GetVirtualDevice() const
{
    // Unlike GetDevice, a non-virtual event gives null instead of an assertion failure.
    if (deviceType != kVirtualDeviceType)
        return nullptr;
    return InputSystem::GetInstance()->GetVirtualDevice(deviceIndex);
}

bool InputEvent::IsButtonDown(const std::string& device, const std::string& component) const
{
    return type == INPUT_BUTTON_DOWN && deviceType == device && componentId == component;
}

bool InputEvent::IsButtonRepeat(const std::string& device, const std::string& component) const
{
    return type == INPUT_BUTTON_REPEAT && deviceType == device && componentId == component;
}

bool InputEvent::IsButtonDownOrRepeat(const std::string& device, const std::string& component) const
{
    // True for the first press and for each repeat, so a held button matches on every repeat
    // event.
    return (type == INPUT_BUTTON_DOWN || type == INPUT_BUTTON_REPEAT) && deviceType == device &&
           componentId == component;
}

bool InputEvent::IsButtonUp(const std::string& device, const std::string& component) const
{
    return type == INPUT_BUTTON_UP && deviceType == device && componentId == component;
}

bool InputEvent::IsAxisChange(const std::string& device, const std::string& component) const
{
    return type == INPUT_AXIS_CHANGE && deviceType == device && componentId == component;
}

bool InputEvent::IsAnyOf2AxesChange(const std::string& device, const std::string& a,
                                    const std::string& b) const
{
    // Matches either name; the event's componentId tells the caller which of the two changed.
    return type == INPUT_AXIS_CHANGE && deviceType == device &&
           (componentId == a || componentId == b);
}

bool InputEvent::IsAnyOf3AxesChange(const std::string& device, const std::string& a,
                                    const std::string& b, const std::string& c) const
{
    return type == INPUT_AXIS_CHANGE && deviceType == device &&
           (componentId == a || componentId == b || componentId == c);
}

bool InputEvent::IsVirtualButtonDown(const std::string& component) const
{
    return IsButtonDown(kVirtualDeviceType, component);
}

bool InputEvent::IsVirtualButtonRepeat(const std::string& component) const
{
    return IsButtonRepeat(kVirtualDeviceType, component);
}

bool InputEvent::IsVirtualButtonDownOrRepeat(const std::string& component) const
{
    return IsButtonDownOrRepeat(kVirtualDeviceType, component);
}

bool InputEvent::IsVirtualButtonUp(const std::string& component) const
{
    return IsButtonUp(kVirtualDeviceType, component);
}

bool InputEvent::IsVirtualAxisChange(const std::string& component) const
{
    return IsAxisChange(kVirtualDeviceType, component);
}

bool InputEvent::IsVirtualAnyOf2AxesChange(const std::string& a, const std::string& b) const
{
    return IsAnyOf2AxesChange(kVirtualDeviceType, a, b);
}

bool InputEvent::IsVirtualAnyOf3AxesChange(const std::string& a, const std::string& b,
                                           const std::string& c) const
{
    return IsAnyOf3AxesChange(kVirtualDeviceType, a, b, c);
}

} // namespace Velk
