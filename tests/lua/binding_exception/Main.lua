-- A C++ exception escaping a binding (a vector asked for a negative size)
-- ends the game with the engine's report of its text, even inside pcall.
local names = Velk.StringVector()
local ok, message = pcall(function() names:resize(-1) end)
print("survived: " .. tostring(message))
