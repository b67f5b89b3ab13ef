-- Full screen and back, with a red image over the whole scene. The runner's
-- frame limit picks the frame its screenshot shows: frame 6 is full screen,
-- frame 12 windowed again. Either way the image fills the window, whatever
-- size the window could take.
local app = Velk.Application:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local frames = 0
function listener:OnUpdate(delta)
    frames = frames + 1
    if frames == 3 then
        app.fullScreen = true
    elseif frames == 9 then
        app.fullScreen = false
    end
end

app:Startup()
app:SetListener(listener)
local cover = Velk.Image:new()
cover.texturePath = "red.png"
cover.size = app.rootScene.size
cover.anchors = Velk.ANCHOR_LEFT + Velk.ANCHOR_RIGHT + Velk.ANCHOR_TOP + Velk.ANCHOR_BOTTOM
app.rootScene.actors:Add(cover)
app:MainLoop()
print("full screen " .. tostring(app.fullScreen))
