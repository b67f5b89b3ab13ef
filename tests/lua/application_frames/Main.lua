-- Runs until the runner's frame limit ends the loop; draws a grey backdrop
-- so the screenshot shows something.
local app = Velk.Application:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local updates = 0
function listener:OnUpdate(delta)
    updates = updates + 1
end

app:Startup()
app:SetListener(listener)
app:MainLoop()
print("frames " .. updates)
