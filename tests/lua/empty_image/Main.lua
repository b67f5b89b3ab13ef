-- An image file of no bytes at all is a damaged image like any other: the
-- decoder's report ends the game.
local app = Velk.Application:GetInstance()
app:Startup()
local image = Velk.Image:new()
image.texturePath = "tex/empty.png"
app.rootScene.actors:Add(image)
app:MainLoop()
print("never")
