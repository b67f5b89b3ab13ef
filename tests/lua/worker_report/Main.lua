-- A damaged image met by the texture preloading thread: the report reaches
-- the listener on the main thread, between frames, and then ends the game.
-- The listener takes its time over it; no frame may run meanwhile.
local app = Velk.Application:GetInstance()
local textures = Velk.TextureManager:GetInstance()

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local frames = 0
function listener:OnUpdate(delta)
    frames = frames + 1
    if frames == 1 then
        assert(textures:LoadPreloadingListFromFile("list.txt"))
        textures:StartPreloading(0)
    end
end
function listener:OnException(report)
    local seen = frames
    local start = os.clock()
    while os.clock() - start < 0.3 do
    end
    print("listener heard: " .. report)
    print(frames == seen and "frames steady" or "frames ran meanwhile")
end

app:Startup()
app:SetListener(listener)
app:MainLoop()
print("never")
