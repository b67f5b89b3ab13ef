-- The demo game: a window with a menu scene of animated icons over a
-- nine-grid panel, and controls drawn with the demo's own skin: a name to
-- type, a slider (drag it along its curved rail, or use the mouse wheel)
-- that tints the panel, and a button that quits. Close the window to end
-- it (or let the runner's --frames end it).
Print("VelkBox demo")

local app = Velk.Application:GetInstance()
app:Startup()

-- The scene was made at 800 x 600; the root scene keeps that height and
-- follows the window's width.
app:SetBaseResolution(Velk.IntVector2:new_local(800, 600))
app:SetWindowResolution(Velk.IntVector2:new_local(800, 600))

local menu = Velk.CreateSceneFromFile("scene/Menu.scene")
app.rootScene.actors:Add(menu)
menu:PlayAnimation("loop")

-- Controls take their looks from the skin; their scene hears them.
app:LoadSkin("scene/Skin.scene")
local panel = menu:FindChild("panel")
local controls = Velk.Lua__Scene:new()
controls:tolua__set_instance(controls)
tolua.setpeer(controls, {
    OnButtonClick = function(self, button)
        if button.name == "quit" then
            app:Terminate()
        end
    end,
    OnSliderChange = function(self, slider)
        local level = math.floor(80 + 1.75 * math.max(0, math.min(100, slider.value)))
        panel.color = Velk.Color:new_local(255, level, level, 255)
    end,
})
Velk.LoadSceneFromFile(controls, "scene/Controls.scene")
app.rootScene.actors:Insert(0, controls)
controls:FindChild("name").text = "VelkBox"

local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)

local frames, elapsed = 0, 0
function listener:OnUpdate(delta)
    frames = frames + 1
    elapsed = elapsed + delta
end

function listener:OnClose()
    app:Terminate()
end

app:SetListener(listener)
app:MainLoop()
Print(string.format("Ran %d frames in %.1f s", frames, elapsed / 1000))
