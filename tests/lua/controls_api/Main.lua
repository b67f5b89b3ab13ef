-- Controls and scenes from scripts: their fields, focus and hover, the
-- script-extensible Lua__Control and Lua__Scene with the engine's own
-- operations behind them, notifications climbing the scenes, and controls
-- whose skin visual is missing, drawn for a few frames.
local settings = Velk.VarManager:GetInstance()
settings:SetInteger("RenderWidth", 320)
settings:SetInteger("RenderHeight", 240)
local app = Velk.Application:GetInstance()
app:Startup()
app:LoadSkin("Skin.scene")
local root = app.rootScene
assert(root.className == "Velk::RootScene" and root.modal and not root.focusable)

-- Fields and their defaults.
local button = Velk.Button:new()
assert(button.focusable and button.enabled and not button.transparent and not button.modal)
assert(not button.defaultFocus and button.visualName == "" and not button.suppressSkin)
assert(button.text == "" and button.playerIndex == -1)
button.text = "Go"
button.defaultFocus = true
assert(button.text == "Go" and button.defaultFocus)
local slider = Velk.Slider:new()
assert(slider.rangeMin == 0 and slider.rangeMax == 100 and slider.step == 1 and slider.value == 0)
local edit = Velk.Edit:new()
assert(edit.maxLength == 50 and edit.text == "" and edit.focusable)
local plain = Velk.Control:new()
assert(not plain.focusable and plain.className == "Velk::Control")
local panel = Velk.Scene:new()
assert(panel.compound and not panel.modal and not panel.focusable)
assert(Velk.SkinnedControl:new().className == "Velk::SkinnedControl")

-- Scenes hear their controls; a script scene passes a notification on by
-- calling the engine's own operation, and a modal scene keeps it.
local heard = {}
local function Scene(name, passOn)
    local scene = Velk.Lua__Scene:new()
    scene:tolua__set_instance(scene)
    tolua.setpeer(scene, {
        OnEditChange = function(self, changed)
            heard[#heard + 1] = name .. " " .. changed.text
            if passOn then self:Scene__OnEditChange(changed) end
        end,
        OnSliderChange = function(self, changed)
            heard[#heard + 1] = name .. " " .. changed.value
            if passOn then self:Scene__OnSliderChange(changed) end
        end,
        OnButtonClick = function(self, clicked)
            heard[#heard + 1] = name .. " " .. clicked.text
            self:Scene__OnButtonClick(clicked)
        end,
    })
    scene.name = name
    scene.size = Velk.Vector2:new_local(320, 240)
    return scene
end
local outer = Scene("outer", false)
local inner = Scene("inner", true)
outer.actors:Add(inner)
inner.actors:Add(edit)
inner.actors:Add(slider)
root.actors:Add(outer)
edit.text = "hi"
edit.text = "hi"
slider.value = 30
inner.modal = true
edit.text = "ho"
assert(table.concat(heard, ", ") == "inner hi, outer hi, inner 30, outer 30, inner ho",
       table.concat(heard, ", "))

-- Focus: a control takes it once it is shown (after an update) and wants it.
button.name = "go"
button.position = Velk.Vector2:new_local(10, 10)
inner.actors:Add(button)
assert(not button:HasFocus())
root:Update(0)
button:SetFocus()
assert(button:HasFocus() and not edit:HasFocus())
assert(not button:IsHovered(0) and not button:IsHovered(9))
edit:SetFocus()
assert(edit:HasFocus() and not button:HasFocus())
button:KillFocus()
assert(edit:HasFocus())
edit:KillFocus()
assert(not edit:HasFocus())
button.enabled = false
assert(not button:WantInput() and not button:WantFocus())
button:SetFocus()
assert(not button:HasFocus())
button.enabled = true

-- A script control decides whether it wants the focus; the engine's answer
-- stays at hand.
local lever = Velk.Lua__Control:new()
lever:tolua__set_instance(lever)
local wanted = false
tolua.setpeer(lever, {
    WantFocus = function(self) return wanted end,
    WantInput = function(self) return self:Control__WantInput() end,
})
lever.focusable = true
inner.actors:Add(lever)
root:Update(0)
assert(not lever:WantFocus() and lever:Control__WantFocus() and lever:WantInput())
lever:SetFocus()
assert(not lever:HasFocus())
wanted = true
lever:SetFocus()
assert(lever:HasFocus())

-- A script scene's own update, and the engine's behind it.
local updates = 0
local stage = Velk.Lua__Scene:new()
stage:tolua__set_instance(stage)
tolua.setpeer(stage, {
    Update = function(self, delta)
        updates = updates + 1
        self:Scene__Update(delta)
    end,
})
root.actors:Add(stage)

-- Controls whose visual is missing have no skin: they are drawn and
-- updated like the others, without one.
local lost = Velk.Button:new()
lost.visualName = "Missing"
lost.text = "Lost"
inner.actors:Add(lost)
local lostEdit = Velk.Edit:new()
lostEdit.visualName = "Missing"
inner.actors:Add(lostEdit)

local frames = 0
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnUpdate(delta)
    frames = frames + 1
    if frames == 5 then
        app:Terminate()
    end
end
app:SetListener(listener)
assert(app:MainLoop() == 0)
assert(updates == frames, updates .. " updates in " .. frames .. " frames")
assert(lever:HasFocus())
print("controls api ok")
