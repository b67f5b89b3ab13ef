-- The demo game. For now the engine runs scripts only: it greets, shows a
-- little of the script interface and ends.
Print("VelkBox demo")
Print("Running on platform " .. Velk.GetCurrentPlatform())

local position = Velk.Vector2(3, 4)
Print("A vector of length " .. position:CalcLength())

Velk.SetRand(2026, 0)
local rolls = {}
for i = 1, 5 do
    rolls[i] = Velk.Rand(6, 0) + 1
end
Print("Dice: " .. table.concat(rolls, " "))
