-- The demo game: a window with a menu scene of animated icons over a
-- nine-grid panel. Close the window to end it (or let the runner's
-- --frames end it).
Print("VelkBox demo")

local app = Velk.Application:GetInstance()
app:Startup()

-- The scene was made at 800 x 600; the root scene keeps that height and
-- follows the window's width.
app:SetBaseResolution(Velk.IntVector2:new_local(800, 600))
app:SetWindowResolution(Velk.IntVector2:new_local(800, 600))

local menu = Velk.CreateSceneFromFile("scene/Menu.scene")
app.rootScene.actors:Add(menu)
menu:PlayAnimation("loop")

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

local frames, elapsed = 0, 0
function listener:OnUpdate(delta)
    frames = frames + 1
    elapsed = elapsed + delta
end

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
app:MainLoop()
Print(string.format("Ran %d frames in %.1f s", frames, elapsed / 1000))
