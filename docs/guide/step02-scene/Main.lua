-- Star Garden, step 2: a scene file drawn in the window.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "Star Garden")
settings:SetInteger("RenderWidth", 800)
settings:SetInteger("RenderHeight", 600)

local app = Velk.Application:GetInstance()
app:Startup()

-- The root scene is what the window shows; the garden becomes its child.
local garden = Velk.CreateSceneFromFile("scenes/Garden.scene")
app.rootScene.actors:Add(garden)

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
app:MainLoop()
