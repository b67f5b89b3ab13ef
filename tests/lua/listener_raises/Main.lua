-- A listener whose OnException raises a script error, around an engine call
-- that the script wrapped in pcall: after the report nothing of the game
-- runs.
local app = Velk.Application:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnException(report)
    print("listener heard the report")
    error("the listener trips")
end
app:SetListener(listener)
local ok, message = pcall(Velk.UnzipFromBase64, "not zipped at all")
print("survived: " .. tostring(message))
