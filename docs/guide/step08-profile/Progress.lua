-- The player's progress, kept in the player profile. The profile holds one
-- object of any class with properties; Game::Progress is the game's own,
-- defined here in Lua with two properties, "Wishes" and "Brightness".
local registry = Velk.ClassRegistry:GetInstance()
local Progress = Velk.Lua__ClassInfo:new("Game::Progress", registry:FindClass("Velk::Object"))

Progress:tolua__set_instance({
    CreateInstance = function(self)
        local progress = Velk.Lua__Object:new()
        progress:tolua__set_instance(progress)
        tolua.setpeer(progress, { values = { Wishes = 0, Brightness = 100 } })
        progress:OverrideClassInfo(Progress)
        return progress
    end,
})

-- A property keeps its value in the object's "values" table.
local function AddProperty(kind, name)
    local property = kind:new(name, Progress, 0)
    property:tolua__set_instance({
        GetValue = function(self, object) return object.values[name] end,
        SetValue = function(self, object, value) object.values[name] = value end,
    })
    Progress:RegisterProperty(property)
end
AddProperty(Velk.Lua__IntPropertyInfo, "Wishes")
AddProperty(Velk.Lua__FloatPropertyInfo, "Brightness")

local M = {}

-- The saved progress and true, or a fresh one and false for a new player
-- (or when the file is damaged).
function M.Load()
    local saved = Velk.ReadApplicationData()
    if saved then
        return saved, true
    end
    return registry:CreateObject("Game::Progress"), false
end

-- Replaces the saved progress; the old file stays until the new one is
-- whole on disk. Returns true when it was saved.
function M.Save(progress)
    return Velk.SaveApplicationData(progress) == Velk.PROFILE_OK
end

return M
