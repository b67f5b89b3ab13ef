-- Runs until the runner's frame limit ends the loop, drawing an image: its
-- texture is taken before each frame is drawn.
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
local image = Velk.Image:new()
image.texturePath = "panel.png"
app.rootScene.actors:Add(image)
app:MainLoop()
assert(Velk.TextureManager:GetInstance():GetNumTextures() >= 1, "the image's texture was loaded")
print("frames " .. updates)
