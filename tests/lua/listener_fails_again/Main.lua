-- A listener whose OnException fails in turn: the first report is the one
-- the player sees, once, and the game ends.
local app = Velk.Application:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local heard = 0
function listener:OnException(report)
    heard = heard + 1
    print("listener heard " .. heard)
    Velk.UnzipFromBase64("AAAAwA==")
end
app:SetListener(listener)
Velk.UnzipFromBase64("not zipped at all")
print("never")
