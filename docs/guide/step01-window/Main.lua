-- Star Garden, step 1: an empty window and the main loop.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "Star Garden")
settings:SetInteger("RenderWidth", 800)
settings:SetInteger("RenderHeight", 600)

local app = Velk.Application:GetInstance()
app:Startup()

-- The listener hears every frame and the window's close button.
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

local frames = 0
function listener:OnUpdate(milliseconds)
    frames = frames + 1
end

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
app:MainLoop()
Print("Star Garden ran " .. frames .. " frames")
