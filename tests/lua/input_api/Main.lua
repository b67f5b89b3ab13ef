-- The input system from a script, without a window: devices, their
-- components by kind, the players' virtual devices and their bindings, and
-- the input status of device types.
local input = Velk.InputSystem:GetInstance()
assert(input == Velk.InputSystem:GetInstance())

local keyboard = input:FindDevice("KEYBOARD", 0)
local mouse = input:FindDevice("MOUSE", 0)
assert(keyboard.deviceType == "KEYBOARD" and keyboard.deviceIndex == 0)
assert(input:FindDevice("KEYBOARD", 1) == nil and input:FindDevice("keyboard", 0) == nil)
assert(input:IsDeviceOfTypePlugged("MOUSE") and not input:IsDeviceOfTypePlugged("FINGER"))

-- Components reach scripts as what they are.
local space = keyboard:GetComponent("SPACE")
assert(tolua.type(space) == "Velk::InputButton", tolua.type(space))
assert(space.id == "SPACE" and space.pressed == false)
assert(keyboard:GetComponent("JUMP") == nil)
assert(keyboard:GetAxis("SPACE") == nil and keyboard:GetButton("COMMA").id == "COMMA")
assert(keyboard:GetButton("NUMPAD_7") and keyboard:GetButton("F12") and keyboard:GetButton("\\"))
local x = mouse:GetComponent("X")
assert(tolua.type(x) == "Velk::InputAxis", tolua.type(x))
assert(x.delta == 0 and x.prevValue == x.value)
assert(mouse:GetAxisRangeMin("X") == x.rangeMin and mouse:GetAxisRangeMax("Y") == mouse:GetAxis("Y").rangeMax)
local range = mouse:GetAxisRange("X")
assert(range.x == x.rangeMin and range.y == x.rangeMax)
assert(mouse:IsButtonPressed("MIDDLE_BUTTON") == false and mouse:GetAxisValue("Y") == mouse:GetAxis("Y").value)

-- The first player has the mouse; the others have nothing plugged.
local first = input:GetVirtualDevice(0)
assert(first == Velk.VirtualInputDevice:Get(0))
assert(tolua.type(first) == "Velk::VirtualInputDevice")
assert(first.playerIndex == 0 and first.deviceType == "VIRTUAL" and first.cursorPosValid)
assert(first.plugged and first.pluggedAndEnabled and input.activePlayerCount == 1)
assert(tolua.type(first:GetAssociatedDevice("MOUSE")) == "Velk::InputDevice")
assert(first:GetAssociatedDevice("GAMEPAD") == nil)
for player = 1, 3 do
    local device = input:GetVirtualDevice(player)
    assert(device.playerIndex == player and not device.plugged and not device.enabled)
end
local second = input:GetVirtualDevice(1)
second.enabled = true
assert(second.enabled and not second.pluggedAndEnabled and input.activePlayerCount == 1)
second.enabled = false

-- Virtual components and bindings.
assert(tolua.type(first:GetComponent("OK")) == "Velk::InputButton")
for _, name in ipairs({ "BUTTON_A", "BUTTON_B", "OK", "CANCEL", "NEXT", "PREVIOUS", "INCREASE", "DECREASE" }) do
    assert(first:GetButton(name), name)
end
first:ClearBindings()
first:Bind("OK", "KEYBOARD", "RETURN")
first:Bind("X", "WII_REMOTE", "X")
first:SetupStandardBindings()
first:Disconnect()
assert(first.cursorPos.x == first:GetAxisValue("X") and first.cursorPos.y == first:GetAxisValue("Y"))

-- Input status by device type.
assert(input:GetDeviceInputStatus("KEYBOARD") and input:GetDeviceInputStatus("GAMEPAD"))
assert(not input:GetDeviceInputStatus("FINGER"))
input:SetDeviceInputStatus("KEYBOARD", false)
assert(not keyboard.enabled and not input:GetDeviceInputStatus("KEYBOARD"))
input:SetDeviceInputStatus("KEYBOARD", true)
assert(keyboard.enabled)

-- No frame has run: no events, and past the end is nil.
assert(input:GetEventCount() == 0 and input:GetEvent(0) == nil and input:GetEvent(-1) == nil)
assert(Velk.INPUT_CHARACTER == 4 and Velk.INPUT_AXIS_CHANGE == 5)
print("input api ok")
