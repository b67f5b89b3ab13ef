-- A script control whose DoFocusedInput raises a Lua error while the main
-- loop routes a real key press to it: the error ends the game with the
-- engine's script report, as any script error does.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "VelkBox controls error test")
settings:SetInteger("RenderWidth", 320)
settings:SetInteger("RenderHeight", 240)
local app = Velk.Application:GetInstance()
app:Startup()

local lever = Velk.Lua__Control:new()
lever:tolua__set_instance(lever)
tolua.setpeer(lever, {
    DoFocusedInput = function(self, event)
        error("the lever is stuck (" .. event.deviceType .. ")")
    end,
})
lever.focusable = true
lever.size = Velk.Vector2:new_local(320, 240)
app.rootScene.actors:Add(lever)

local frames, startedAt = 0, 0
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnUpdate(delta)
    frames = frames + 1
    if frames == 3 then
        lever:SetFocus()
        assert(lever:HasFocus())
        startedAt = Velk.GetMsecCount()
        assert(os.execute("xdotool key a") == 0)
    elseif frames > 3 and Velk.GetMsecCount() - startedAt > 15000 then
        print("never reached the lever")
        app:Terminate()
    end
end
app:SetListener(listener)
app:MainLoop()
print("the game never ended in the report")
