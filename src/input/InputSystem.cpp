/*
 * Keeps the registered physical devices, the four players' virtual devices and per-type enable
 * flags, and gathers each frame's events from them. Update asks every physical device to update
 * and copies its events, then does the same for each existing virtual device. Virtual devices read
 * the physical devices' fresh state and events, so the physical ones must go first. Added devices
 * take their enable flag from the status table, and removed devices are disabled and kept rather
 * than freed.
 */
#include "input/InputSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Failure.hpp"

#include <algorithm>

namespace Velk
{

const char* const kKeyboardDeviceType = "KEYBOARD";
const char* const kMouseDeviceType = "MOUSE";
const char* const kGamepadDeviceType = "GAMEPAD";

// The platform installs the class that owns the real devices.
InputSystem* InputSystem::GetInstance()
{
    return PlatformSingleton<InputSystem>::GetInstance();
}

bool InputSystem::IsAlive()
{
    return PlatformSingleton<InputSystem>::IsAlive();
}

InputSystem::InputSystem() = default;

InputSystem::~InputSystem()
{
    for (auto& device : virtualDevices)
        device.reset();
    devices.clear();
    removedDevices.clear();
    events.clear();
}

void InputSystem::CreateVirtualDevices()
{
    // All four are built before any is enabled. Running this a second time asserts, because the
    // constructor checks that its slot is still empty.
    for (int player = 0; player < maxPlayers; ++player)
        virtualDevices[player] = std::make_unique<VirtualInputDevice>(*this, player);
    for (auto& device : virtualDevices)
    {
        // Plugged means a mouse or gamepad with the player's index is registered. For example,
        // with only gamepad 1 present, player 1 is the one enabled here.
        if (device->GetPlugged())
        {
            device->SetEnabled(true);
            return;
        }
    }
    virtualDevices[0]->SetEnabled(true);
}

void InputSystem::Update(bool publish)
{
    // Rebuilt every frame, so pointers from GetEvent stay valid only until the next Update.
    events.clear();
    for (const auto& device : devices)
    {
        device->Update(publish);
        const auto& published = device->GetEvents();
        events.insert(events.end(), published.begin(), published.end());
    }
    for (const auto& device : virtualDevices)
    {
        // Slots stay empty until CreateVirtualDevices has run.
        if (!device)
            continue;
        device->Update(publish);
        const auto& published = device->GetEvents();
        events.insert(events.end(), published.begin(), published.end());
    }
}

int InputSystem::GetActivePlayerCount() const
{
    int count = 0;
    for (const auto& device : virtualDevices)
        if (device && device->GetPluggedAndEnabled())
            ++count;
    return count;
}

InputDevice* InputSystem::FindDevice(const std::string& type, int index) const
{
    // Linear scan in registration order; the first device matching both index and type wins.
    for (const auto& device : devices)
        if (device->GetDeviceIndex() == index && device->GetDeviceType() == type)
            return device.get();
    return nullptr;
}

VirtualInputDevice* InputSystem::GetVirtualDevice(int playerIndex) const
{
    VELK_ASSERT(playerIndex >= 0 && playerIndex < maxPlayers);
    return virtualDevices[playerIndex].get();
}

bool InputSystem::HasVirtualDevice(int playerIndex) const
{
    return playerIndex >= 0 && playerIndex < maxPlayers && virtualDevices[playerIndex];
}

bool InputSystem::IsDeviceOfTypePlugged(const std::string& type) const
{
    return std::any_of(devices.begin(), devices.end(),
                       [&](const auto& device) { return device->GetDeviceType() == type; });
}

void InputSystem::SetDeviceInputStatus(const std::string& type, bool value)
{
    VELK_ASSERT(!type.empty());
    // Stored first so that devices of this type added later pick up the same flag in AddDevice.
    inputStatus[type] = value;
    for (const auto& device : devices)
        if (device->GetDeviceType() == type)
            device->SetEnabled(value);
}

bool InputSystem::GetDeviceInputStatus(const std::string& type) const
{
    VELK_ASSERT(!type.empty());
    const auto found = inputStatus.find(type);
    // A type never given a status reads false.
    return found != inputStatus.end() && found->second;
}

void InputSystem::AddDevice(InputDevice* device)
{
    VELK_ASSERT(device != nullptr);
    std::unique_ptr<InputDevice> owned(device);
    if (FindDevice(device->GetDeviceType(), device->GetDeviceIndex()))
        VELK_PANIC("Velk::InputSystem.AddDevice(): physical device of this type and with this "
                   "index is already registered");
    const auto found = inputStatus.find(device->GetDeviceType());
    // A type with no stored status starts disabled. Calling SetDeviceInputStatus for gamepads with
    // true beforehand makes a gamepad added later start enabled.
    device->SetEnabled(found != inputStatus.end() && found->second);
    devices.push_back(std::move(owned));
}

void InputSystem::RemoveDevice(InputDevice* device)
{
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [&](const auto& owned) { return owned.get() == device; });
    // A pointer that is not registered is ignored.
    if (found == devices.end())
        return;
    device->SetEnabled(false);
    // Ownership moves out before erase, so erase destroys only an empty pointer and the device
    // lives on until the system ends.
    removedDevices.push_back(std::move(*found));
    devices.erase(found);
}

const InputEvent* InputSystem::GetEvent(int index) const
{
    // With three events, indexes 0 to 2 give pointers, and -1 or 3 give null.
    if (index < 0 || index >= int(events.size()))
        return nullptr;
    return &events[size_t(index)];
}

} // namespace Velk
