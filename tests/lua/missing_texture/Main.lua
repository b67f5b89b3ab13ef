-- An image whose texture file does not exist is drawn with the stub every
-- frame; the texture manager looks for the file once and warns once, until
-- the bundles change. Then the file is found.
local app = Velk.Application:GetInstance()
local textures = Velk.TextureManager:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local frames = 0
function listener:OnUpdate(delta)
    frames = frames + 1
    if frames == 10 then
        -- The missing file turns up in a newly mounted folder.
        Velk.BundleSystem:GetInstance():MountDirectory("later")
        print("mounted")
    elseif frames == 12 then
        app:Terminate()
    end
end

app:Startup()
app:SetListener(listener)
local image = Velk.Image:new()
image.texturePath = "gone.png"
app.rootScene.actors:Add(image)
app:MainLoop()
assert(image:GetDefaultSize().x == 8, "the image found turned up: " .. image:GetDefaultSize().x)
print("frames " .. frames)
