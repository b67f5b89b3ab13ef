-- Star Garden, step 3: the garden's timeline plays from its marker "twinkle".
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "Star Garden")
settings:SetInteger("RenderWidth", 800)
settings:SetInteger("RenderHeight", 600)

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
