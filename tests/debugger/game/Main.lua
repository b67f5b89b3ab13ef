-- The game the debugger tests drive: a required module with locals worth
-- looking at, Print output, and (when asked) an error no script catches.
local Module = require("Module")
Print("hello from the game")
local total = Module.Work(3)
Print("total " .. total)
if os.getenv("DEBUGGER_TEST_FAIL") == "1" then
    Module.Fail()
end
Print("game over")
