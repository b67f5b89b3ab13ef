-- A game that prints and returns.
Print("Hello from Main.lua")
Print(42)
return 1, 2, 3
