-- Binding a virtual component the virtual device does not have ends the
-- game with the engine's report.
local player = Velk.InputSystem:GetInstance():GetVirtualDevice(0)
player:Bind("JUMP", "KEYBOARD", "SPACE")
print("never")
