-- Modules come from the game's files through package.path; each runs once.
local greeting = require("greeting")
assert(greeting.text == "hello", "module value")
assert(require("greeting") == greeting, "second require returns the stored value")
assert(greetingLoads == 1, "module ran once")

-- A dotted name is a flat file name, not a directory.
assert(require("ui.menu") == "flat ui.menu")

-- A module that returns nothing is stored as true.
assert(require("sideeffect") == true)
assert(package.loaded.sideeffect == true)

local ok, message = pcall(require, "absent")
assert(not ok and message:find("error loading module 'absent':\n\tfile not found or cannot be read", 1, true), message)

ok, message = pcall(require, "loop")
assert(not ok and message:find("loop or previous error loading module 'loop'", 1, true), message)

ok, message = pcall(require, "broken")
assert(not ok and message:find("error loading module 'broken' from file 'broken.lua':\n\t'", 1, true), message)

Print("modules ok")
