-- While this game runs, a second copy of the runner must leave at once,
-- silently and with exit code 0, without touching the game's files.
local runner = assert(os.getenv("VELKBOX"), "VELKBOX names the runner under test")
local started = GetMsecCount and GetMsecCount() or Velk.GetMsecCount()
local status = os.execute(string.format("'%s' > second.txt 2>&1", runner))
local elapsed = Velk.GetMsecCount() - started

local output = assert(io.open("second.txt")):read("*a")
assert(status == 0, "second copy exit status " .. tostring(status))
assert(output == "", "second copy printed: " .. output)
Print("second copy left in " .. elapsed .. " ms")
