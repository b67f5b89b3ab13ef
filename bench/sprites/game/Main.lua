-- The sprites benchmark as a VelkBox game: the scene file that run.sh wrote
-- with sprites_scene (N animated images of sprite.png, the same scene as
-- love/ plays), shown in a 1280 x 720 window by the application's own main
-- loop until the runner's --frames ends it. The runner's --frame-times
-- writes the frame timer's times at exit.
local settings = Velk.VarManager:GetInstance()
settings:SetInteger("RenderWidth", 1280)
settings:SetInteger("RenderHeight", 720)
settings:SetInteger("RenderFullscreen", 0)
settings:SetString("ProductName", "sprites bench")

local app = Velk.Application:GetInstance()
app:Startup()
app:SetBaseResolution(Velk.IntVector2:new_local(1280, 720))

local scene = Velk.CreateSceneFromFile("sprites.scene")
app.rootScene.actors:Add(scene)
scene:PlayAnimation("loop")

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnClose()
    app:Terminate()
end
app:SetListener(listener)
app:MainLoop()
