-- File attributes name a file or a folder and apply to exactly that: the
-- entry for ui/btn.png does not reach ui/btn2.png. Every image here is
-- opaque on its left half and transparent on its right; an image whose
-- texels can be read is not hit on its right half, one without pixel access
-- reads as opaque everywhere.
local app = Velk.Application:GetInstance()
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

local images = {}
local function Place(path, x)
    local image = Velk.Image:new()
    image.texturePath = path
    image.position = Velk.Vector2(x, 0)
    image.size = Velk.Vector2(20, 10)
    app.rootScene.actors:Add(image)
    images[path] = image
end

function listener:OnUpdate(delta)
    local function Right(path)
        local image = images[path]
        return image:HitTest(Velk.Vector2(image.position.x + 15, 5))
    end
    assert(images["ui/btn.png"]:HitTest(Velk.Vector2(5, 5)), "opaque half")
    assert(not Right("ui/btn.png"), "btn.png has pixel access")
    assert(Right("ui/btn2.png"), "btn2.png has none")
    assert(not Right("ui/icons/star.png"), "the icons folder has pixel access")
    print("attributes ok")
    app:Terminate()
end

app:Startup()
app:SetListener(listener)
Place("ui/btn.png", 0)
Place("ui/btn2.png", 100)
Place("ui/icons/star.png", 200)
app:MainLoop()
