// One input event of a frame: a button going down, repeating or up, a typed
// character (one byte of UTF-8 text), or an axis taking a new value. Events
// name their device by type and index ("KEYBOARD" 0, "VIRTUAL" 2, ...) and
// their component by name, so that games compare strings and never hold
// device pointers across frames.
#pragma once

#include "input/InputEventType.hpp"

#include <cstdint>
#include <string>

namespace Velk
{

class InputDevice;
class VirtualInputDevice;

struct InputEvent
{
    InputEvent() = default;
    InputEvent(InputEventType type, const std::string& deviceType, int deviceIndex,
               const std::string& componentId, uint8_t character = 0, float axisValue = 0.0f);

    // The device that produced the event; an assertion failure when it is
    // not registered any more.
    InputDevice* GetDevice() const;
    // The player's virtual device for virtual events, else null.
    VirtualInputDevice* GetVirtualDevice() const;

    bool IsType(InputEventType value) const { return type == value; }
    bool IsButtonDown(const std::string& device, const std::string& component) const;
    bool IsButtonRepeat(const std::string& device, const std::string& component) const;
    bool IsButtonDownOrRepeat(const std::string& device, const std::string& component) const;
    bool IsButtonUp(const std::string& device, const std::string& component) const;
    bool IsAxisChange(const std::string& device, const std::string& component) const;
    bool IsAnyOf2AxesChange(const std::string& device, const std::string& a,
                            const std::string& b) const;
    bool IsAnyOf3AxesChange(const std::string& device, const std::string& a, const std::string& b,
                            const std::string& c) const;
    bool IsCharacter() const { return type == INPUT_CHARACTER; }

    bool IsVirtualButtonDown(const std::string& component) const;
    bool IsVirtualButtonRepeat(const std::string& component) const;
    bool IsVirtualButtonDownOrRepeat(const std::string& component) const;
    bool IsVirtualButtonUp(const std::string& component) const;
    bool IsVirtualAxisChange(const std::string& component) const;
    bool IsVirtualAnyOf2AxesChange(const std::string& a, const std::string& b) const;
    bool IsVirtualAnyOf3AxesChange(const std::string& a, const std::string& b,
                                   const std::string& c) const;

    InputEventType type = INPUT_UNKNOWN;
    std::string deviceType;
    int32_t deviceIndex = 0;
    // Empty for characters.
    std::string componentId;
    // A byte of UTF-8: a letter of several bytes comes as several events.
    uint8_t character = 0;
    float axisValue = 0.0f;
};

// The device type of the players' virtual devices.
extern const char* const kVirtualDeviceType;

} // namespace Velk
