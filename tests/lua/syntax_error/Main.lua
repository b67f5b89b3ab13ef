Print("never")
local = 1
