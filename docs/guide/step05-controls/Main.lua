-- Star Garden, step 5: a button and a slider over the garden.
local settings = Velk.VarManager:GetInstance()
settings:SetString("ProductName", "Star Garden")
settings:SetInteger("RenderWidth", 800)
settings:SetInteger("RenderHeight", 600)

require("Drifter")

local app = Velk.Application:GetInstance()
app:Startup()
app:LoadSkin("skin/Skin.scene")

local garden = Velk.CreateSceneFromFile("scenes/Garden.scene")
app.rootScene.actors:Add(garden)
garden:PlayAnimation("twinkle")
local sky = garden:FindChild("sky")

-- The menu's scene is a script subclass of Velk::Scene: its controls call
-- OnButtonClick and OnSliderChange on it.
local wishes = 0
local menu = Velk.Lua__Scene:new()
menu:tolua__set_instance(menu)
tolua.setpeer(menu, {
    OnButtonClick = function(self, button)
        if button.name == "wish" then
            wishes = wishes + 1
            Print("Wish " .. wishes)
        end
    end,
    OnSliderChange = function(self, slider)
        -- An image's own colour counts twice (see the reference), so the
        -- darkest level, 120, leaves the sky a fifth as bright.
        local level = math.floor(120 + 1.35 * slider.value)   -- 120 .. 255
        sky.color = Velk.Color(255, level, level, level)        -- alpha, red, green, blue
    end,
})
Velk.LoadSceneFromFile(menu, "scenes/Menu.scene")
app.rootScene.actors:Insert(0, menu)                       -- in front of the garden

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
app:MainLoop()
