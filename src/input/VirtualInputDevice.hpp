// A player's logical device. It owns the buttons and axes that controls and
// games are written against ("BUTTON_A", "OK", "X", ...) and mirrors chosen
// physical components into them through an ordered list of bindings; every
// event of a bound physical component is published again under the virtual
// name. When several present bindings feed one virtual component, the last
// one in the list gives its state, but the events of all of them are passed
// on.
#pragma once

#include "core/Vector2.hpp"
#include "input/InputDevice.hpp"

#include <string>
#include <vector>

namespace Velk
{

class InputSystem;

struct InputBinding
{
    // 1 when the virtual component is a button, 0 for an axis.
    int32_t isButton = 0;
    std::string virtualComponent;
    std::string deviceType;
    std::string physicalComponent;
};

class VirtualInputDevice : public InputDevice
{
public:
    // One per player index (0..3) at a time; sets up the standard bindings.
    VirtualInputDevice(InputSystem& system, int playerIndex);

    // The virtual device of a player, from the input system.
    static VirtualInputDevice* Get(int playerIndex);

    void Update(bool publish) override;

    int GetPlayerIndex() const { return deviceIndex; }
    // The pointer: the axes X and Y.
    Vector2 GetCursorPos() const;
    bool GetCursorPosValid() const { return true; }
    // A pointing device of the player's index is present.
    bool GetPlugged() const;
    bool GetPluggedAndEnabled() const { return enabled && GetPlugged(); }
    InputDevice* GetAssociatedDevice(const std::string& type) const;

    // Panics when the virtual component is not one of this device's.
    void Bind(const std::string& virtualComponent, const std::string& type,
              const std::string& physicalComponent);
    void ClearBindings() { bindings.clear(); }
    // The pointer's bindings: the mouse's position, buttons and wheel. A
    // player who has no mouse of his own also gets the gamepad's.
    void SetupStandardBindings();
    // Pointers here never leave by themselves: nothing to let go.
    void Disconnect() {}

    const std::vector<InputBinding>& GetBindings() const { return bindings; }

private:
    InputSystem& system;
    std::vector<InputBinding> bindings;
};

} // namespace Velk
