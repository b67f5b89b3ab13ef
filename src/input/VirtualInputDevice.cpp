/*
 * Builds a player's virtual device with two axes and eight buttons and mirrors physical components
 * into them through bindings. On each Update it picks, per virtual component, the last binding
 * whose device of the player's index is registered, and copies that component's pressed state or
 * value and range. When publishing, it then re-issues each event of every present bound device
 * under the virtual names. Bindings are resolved by type and player index on every frame, so
 * devices that come and go need no rebinding.
 */
#include "input/VirtualInputDevice.hpp"

#include "core/Failure.hpp"
#include "input/InputSystem.hpp"

#include <algorithm>
#include <map>

namespace Velk
{

namespace
{

const char* const kVirtualButtons[] = {"BUTTON_A", "BUTTON_B", "OK",       "CANCEL",
                                       "NEXT",     "PREVIOUS", "INCREASE", "DECREASE"};

} // namespace

VirtualInputDevice::VirtualInputDevice(InputSystem& system, int playerIndex)
    : InputDevice(kVirtualDeviceType, playerIndex), system(system)
{
    VELK_ASSERT(playerIndex >= 0 && playerIndex < InputSystem::maxPlayers);
    // The slot must still be empty; the input system stores this device only after construction
    // returns.
    VELK_ASSERT(!system.HasVirtualDevice(playerIndex));
    // Axes start at 0 with an empty range; the first update from a bound axis copies its range in.
    AddAxis("X", 0.0f, 0.0f, 0.0f);
    AddAxis("Y", 0.0f, 0.0f, 0.0f);
    for (const char* name : kVirtualButtons)
        AddButton(name);
    // The standard bindings depend on whether a mouse of this index is registered at construction
    // time; devices added later do not change them.
    SetupStandardBindings();
}

VirtualInputDevice* VirtualInputDevice::Get(int playerIndex)
{
    return InputSystem::GetInstance()->GetVirtualDevice(playerIndex);
}

Vector2 VirtualInputDevice::GetCursorPos() const
{
    return Vector2(GetAxisValue("X"), GetAxisValue("Y"));
}

bool VirtualInputDevice::GetPlugged() const
{
    // Keyboards are not considered, so a player with only a keyboard counts as unplugged.
    return system.FindDevice(kMouseDeviceType, deviceIndex) != nullptr ||
           system.FindDevice(kGamepadDeviceType, deviceIndex) != nullptr;
}

InputDevice* VirtualInputDevice::GetAssociatedDevice(const std::string& type) const
{
    return system.FindDevice(type, deviceIndex);
}

void VirtualInputDevice::Bind(const std::string& virtualComponent, const std::string& type,
                              const std::string& physicalComponent)
{
    InputBinding binding;
    InputComponent* component = GetComponent(virtualComponent);
    // Records whether the virtual component is a button or an axis, which decides what kind of
    // physical component Update reads. An unknown virtual name gives null and panics.
    if (dynamic_cast<InputButton*>(component))
        binding.isButton = 1;
    else if (dynamic_cast<InputAxis*>(component))
        binding.isButton = 0;
    else
        VELK_PANIC("Velk::VirtualInputDevice.Bind(): unrecognized input component type");
    binding.virtualComponent = virtualComponent;
    binding.deviceType = type;
    binding.physicalComponent = physicalComponent;
    bindings.push_back(std::move(binding));
}

void VirtualInputDevice::SetupStandardBindings()
{
    Bind("X", kMouseDeviceType, "X");
    Bind("Y", kMouseDeviceType, "Y");
    Bind("BUTTON_A", kMouseDeviceType, "LEFT_BUTTON");
    Bind("BUTTON_B", kMouseDeviceType, "RIGHT_BUTTON");
    Bind("INCREASE", kMouseDeviceType, "WHEEL_UP");
    Bind("DECREASE", kMouseDeviceType, "WHEEL_DOWN");
    if (system.FindDevice(kMouseDeviceType, deviceIndex))
        return;
    // The gamepad's stick moves the cursor axes X and Y of the pad itself.
    Bind("X", kGamepadDeviceType, "X");
    Bind("Y", kGamepadDeviceType, "Y");
    Bind("BUTTON_A", kGamepadDeviceType, "BUTTON_A");
    Bind("BUTTON_B", kGamepadDeviceType, "BUTTON_B");
    Bind("OK", kGamepadDeviceType, "START");
    Bind("CANCEL", kGamepadDeviceType, "BACK");
    Bind("NEXT", kGamepadDeviceType, "DPAD_RIGHT");
    // Both D-pad directions feed NEXT. Its pressed state comes from the later binding, DPAD_DOWN,
    // but events from both directions pass through.
    Bind("NEXT", kGamepadDeviceType, "DPAD_DOWN");
    Bind("PREVIOUS", kGamepadDeviceType, "DPAD_LEFT");
    Bind("PREVIOUS", kGamepadDeviceType, "DPAD_UP");
}

void VirtualInputDevice::Update(bool publish)
{
    events.clear();
    // A disabled device publishes nothing, and its components keep their last state.
    if (!enabled)
        return;

    // The last binding whose device is present wins each virtual component.
    std::map<std::string, std::pair<InputDevice*, const InputBinding*>> sources;
    std::vector<InputDevice*> devices;
    for (const InputBinding& binding : bindings)
    {
        // Devices are matched by the player's index, so player 2's bindings read mouse 2 and
        // gamepad 2.
        InputDevice* device = system.FindDevice(binding.deviceType, deviceIndex);
        if (!device)
            continue;
        sources[binding.virtualComponent] = {device, &binding};
        // Each device is listed once, so its events are not walked twice by the publishing loop.
        if (std::find(devices.begin(), devices.end(), device) == devices.end())
            devices.push_back(device);
    }

    for (const auto& [name, source] : sources)
    {
        const auto& [device, binding] = source;
        if (binding->isButton)
        {
            InputButton& target = RequireButton(name);
            InputButton* physical = device->GetButton(binding->physicalComponent);
            // A binding that names a component the physical device lacks fails here.
            VELK_ASSERT(physical != nullptr);
            target.Change(physical->pressed);
        }
        else
        {
            InputAxis& target = RequireAxis(name);
            InputAxis* physical = device->GetAxis(binding->physicalComponent);
            VELK_ASSERT(physical != nullptr);
            target.Change(physical->value);
            // The range is copied every frame, so when a different device becomes the source, the
            // range follows it.
            target.rangeMin = physical->rangeMin;
            target.rangeMax = physical->rangeMax;
        }
    }

    if (!publish)
        return;
    for (InputDevice* device : devices)
    {
        for (const InputEvent& event : device->GetEvents())
        {
            VELK_ASSERT(event.deviceIndex == deviceIndex);
            // A physical event matching several bindings comes out once per binding. For example,
            // LEFT_BUTTON bound to both BUTTON_A and OK yields two virtual events.
            for (const InputBinding& binding : bindings)
            {
                if (binding.deviceType != event.deviceType ||
                    binding.physicalComponent != event.componentId)
                    continue;
                InputEvent copy = event;
                copy.deviceType = kVirtualDeviceType;
                copy.componentId = binding.virtualComponent;
                events.push_back(std::move(copy));
            }
        }
    }
}

} // namespace Velk
