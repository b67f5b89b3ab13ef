-- Star Garden, step 4: sparks of the game's own actor class drift across.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "Star Garden")
settings:SetInteger("RenderWidth", 800)
settings:SetInteger("RenderHeight", 600)

-- Register Game::Drifter before a scene file names it.
require("Drifter")

local app = Velk.Application:GetInstance()
app:Startup()

local garden = Velk.CreateSceneFromFile("scenes/Garden.scene")
app.rootScene.actors:Add(garden)
garden:PlayAnimation("twinkle")

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
app:MainLoop()
