-- A script class that extends Image but makes graphics that are not images:
-- refused when an instance is made, before any Image accessor reaches it.
local registry = Velk.ClassRegistry:GetInstance()
local Picture = Velk.Lua__ClassInfo:new("Game::Picture", registry:FindClass("Velk::Image"))
Picture:tolua__set_instance({
    CreateInstance = function(self)
        local graphic = Velk.Lua__Graphic:new()
        graphic:OverrideClassInfo(Picture)
        return graphic
    end,
})
local picture = registry:CreateObject("Game::Picture")
picture.texturePath = "x.png"
Print("never")
