-- A script defines a class of its own, with int, bool, float and string
-- properties whose values live in Lua, creates instances through the class
-- registry and reads and writes them by name.
local registry = Velk.ClassRegistry:GetInstance()

local Monster = Velk.Lua__ClassInfo:new("Game::Monster", registry:FindClass("Velk::Object"))
Monster.metadata = "'Metadata::Class' {\tName '$CLASS_NAME$'}"
assert(Monster.metadata == "'Metadata::Class' {\tName 'Game::Monster'}")

-- Each instance is bound to itself, so its box (and the values in its peer
-- table) lives as long as the engine object.
Monster:tolua__set_instance({
    CreateInstance = function(self)
        local monster = Velk.Lua__Object:new()
        monster:tolua__set_instance(monster)
        tolua.setpeer(monster, { values = { Health = 100, Angry = false, Speed = 2.5, Name = "Grunt" } })
        monster:OverrideClassInfo(Monster)
        return monster
    end,
})

local function AddProperty(class, name)
    local property = class:new(name, Monster, 0)
    property:tolua__set_instance({
        GetValue = function(self, object) return object.values[name] end,
        SetValue = function(self, object, value) object.values[name] = value end,
    })
    Monster:RegisterProperty(property)
end
AddProperty(Velk.Lua__IntPropertyInfo, "Health")
AddProperty(Velk.Lua__BoolPropertyInfo, "Angry")
AddProperty(Velk.Lua__FloatPropertyInfo, "Speed")
AddProperty(Velk.Lua__StringPropertyInfo, "Name")

local a = registry:CreateObject("Game::Monster")
local b = registry:CreateObject("Game::Monster")
assert(a.className == "Game::Monster" and a:IsKindOf("Velk::Object"))
assert(not rawequal(a, b))

-- By name, through the class description.
local function Property(name) return Monster:FindProperty(name) end
assert(Property("Health"):GetValue(a) == 100)
assert(Property("Angry"):GetValue(a) == false)
assert(Property("Speed"):GetValue(a) == 2.5)
assert(Property("Name"):GetValue(a) == "Grunt")

Property("Health"):SetValue(a, 7)
Property("Angry"):SetValue(a, true)
Property("Speed"):SetValue(a, 0.25)
Property("Name"):SetValue(a, "Boss")
assert(Property("Health"):GetValue(a) == 7)
assert(Property("Angry"):GetValue(a) == true)
assert(Property("Speed"):GetValue(a) == 0.25)
assert(Property("Name"):GetValue(a) == "Boss")
-- The other instance keeps its own values.
assert(Property("Health"):GetValue(b) == 100)
assert(Property("Name"):GetValue(b) == "Grunt")
assert(Monster:FindProperty("Mana") == nil)

-- The same engine object is the same script value wherever it comes from.
local list = Velk.ObjectCollection:new_local(false)
list:Add(a)
list:Add(b)
assert(rawequal(list:Get(0), a) and rawequal(list[1], b))
assert(rawequal(list:GetFirst(), list:Get(0)))

-- Objects made with new are the script's to delete; the class description
-- goes with the script state, and the engine's leak report at exit stays
-- empty.
list:Clear()
a:delete()
b:delete()

Print("script class ok")
