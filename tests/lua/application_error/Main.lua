-- A script error inside OnUpdate ends the game; the listener hears the
-- report first.
local app = Velk.Application:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnUpdate(delta)
    error("the bridge is out")
end
function listener:OnException(report)
    print("listener heard: " .. report)
end

app:Startup()
app:SetListener(listener)
app:MainLoop()
print("never")
