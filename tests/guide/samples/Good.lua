-- A sample whose block matches it; its semicolons and [brackets] too.
local t = { "a"; "b" }
print(t[1] .. [[ long ]])
