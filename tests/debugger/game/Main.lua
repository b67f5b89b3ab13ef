-- The game the debugger tests drive: a required module with locals worth
-- looking at, a coroutine, Print output, the profiler's report, and (when
-- asked) a loop to pause or an error no script catches.
local Module = require("Module")
Print("hello from the game")
local total = Module.Work(3)
Print("total " .. total)
Print("from the coroutine " .. Module.InCoroutine())
if os.getenv("DEBUGGER_TEST_SPIN") == "1" then
    -- Spins until the debugger, having paused it, sets this to false.
    spinning = true
    while spinning do
    end
end
if os.getenv("DEBUGGER_TEST_FAIL") == "1" then
    Module.Fail()
end
local function Busy()
    local sum = 0
    for i = 1, 100 do
        sum = sum + i
    end
    return sum
end
profiler.start()
Busy()
profiler.dump()
Print("game over")
