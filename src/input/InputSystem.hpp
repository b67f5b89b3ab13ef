// The input system: the physical devices the platform registers (keyboard,
// mouse, gamepads), the four players' virtual devices, the input status of
// each device type, and the frame's event list: once per frame every
// physical device publishes what it queued since the last frame, then every
// virtual device re-publishes its bound events, player 0 to 3.
//
// The platform's subclass (Velk::Sdl::InputSystem) makes and feeds the
// devices; GetInstance() builds it on first use.
#pragma once

#include "input/InputDevice.hpp"
#include "input/InputEvent.hpp"
#include "input/VirtualInputDevice.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velk
{

extern const char* const kKeyboardDeviceType;
extern const char* const kMouseDeviceType;
extern const char* const kGamepadDeviceType;

class InputSystem
{
public:
    static constexpr int maxPlayers = 4;

    static InputSystem* GetInstance();
    static bool IsAlive();

    virtual ~InputSystem();

    // Builds the frame's event list; with `publish` false queued events are
    // dropped (device states still follow).
    virtual void Update(bool publish);

    // Players whose virtual device is plugged and enabled.
    int GetActivePlayerCount() const;
    // The first registered physical device of that type and index, or null.
    InputDevice* FindDevice(const std::string& type, int index) const;
    VirtualInputDevice* GetVirtualDevice(int playerIndex) const;
    bool HasVirtualDevice(int playerIndex) const;
    bool IsDeviceOfTypePlugged(const std::string& type) const;
    // Enables or disables every device of the type, now and when added.
    void SetDeviceInputStatus(const std::string& type, bool value);
    bool GetDeviceInputStatus(const std::string& type) const;

    // Takes ownership. A second device of the same type and index panics.
    void AddDevice(InputDevice* device);
    // Unregisters a device that went away. It is kept, silent, until the
    // input system ends, so that a script still holding it reads a device
    // that no longer changes rather than freed memory.
    void RemoveDevice(InputDevice* device);
    // Registration order.
    const std::vector<std::unique_ptr<InputDevice>>& GetDevices() const { return devices; }

    // The frame's events: physical ones first, then the virtual ones by
    // player.
    const std::vector<InputEvent>& GetEvents() const { return events; }
    int GetEventCount() const { return int(events.size()); }
    // Null outside 0..count - 1.
    const InputEvent* GetEvent(int index) const;
    // Devices came or went before this frame's update.
    bool GetDeviceListChanged() const { return deviceListChanged; }

protected:
    InputSystem();

    // Makes the four virtual devices and enables the first plugged one (the
    // first player's when none is).
    void CreateVirtualDevices();

    std::vector<std::unique_ptr<InputDevice>> devices;
    std::unique_ptr<VirtualInputDevice> virtualDevices[maxPlayers];
    std::map<std::string, bool> inputStatus;
    std::vector<InputEvent> events;
    bool deviceListChanged = false;

private:
    std::vector<std::unique_ptr<InputDevice>> removedDevices;
};

} // namespace Velk
