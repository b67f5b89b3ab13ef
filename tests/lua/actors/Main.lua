-- A game's own actor class: a script subclass of Actor (Lua__Actor) that
-- overrides Update, counts the frames it sees and calls the engine's
-- Actor__Update. A scene file names the class; the script drives frames
-- the way the main loop does (SafeUpdate, then Sweep).
local registry = Velk.ClassRegistry:GetInstance()
local Group = Velk.Lua__ClassInfo:new("Game::Group", registry:FindClass("Velk::Actor"))

local updates = {}

Group:tolua__set_instance({
    CreateInstance = function(self)
        local group = Velk.Lua__Actor:new()
        group:tolua__set_instance(group)
        tolua.setpeer(group, {
            Update = function(self, delta)
                table.insert(updates, self.name .. " " .. delta)
                self:Actor__Update(delta)
            end,
        })
        group:OverrideClassInfo(Group)
        group.compound = true
        return group
    end,
})

local function Count(name)
    local count = 0
    for _, entry in ipairs(updates) do
        if string.find(entry, "^" .. name .. " ") then count = count + 1 end
    end
    return count
end

local level = Velk.CreateSceneFromFile("Scenes/Level.scene")
assert(level.className == "Game::Group" and level.name == "level")
assert(level.basePath == "Scenes/" and level.totalActors == 4)
local hero = level:FindChild("hero")
local rock = level:FindChild("rock")
assert(hero.className == "Game::Group" and rock.className == "Velk::Actor")
assert(level:FindChild("hero/hat").tag == "red")
assert(hero.markers.count == 2 and level.markers:FindByName("end").frame == 6)

-- Frames of 16 ms, as the main loop would run them.
local function Frame(delta)
    level:SafeUpdate(delta)
    level:Sweep()
end

level:PlayAnimation("start")
rock:PlayAnimation(0)
updates = {}
for _ = 1, 4 do Frame(16) end
-- Every frame reached the script's Update of the level and of the hero;
-- the hero had one more, Update(0), when its trigger started it.
assert(Count("level") == 4 and Count("hero") == 5, table.concat(updates, ", "))
assert(updates[8] == "hero 0", table.concat(updates, ", "))
assert(level.currentTime == 64 and level.playing)
-- The level's frame 1 (50 ms) set the hero's trigger and started it at "jump".
assert(hero.trigger == "jump" and hero.playing)
assert(hero.currentFrame == 2, hero.currentTime)
-- The rock destroyed itself at its frame 1 and the sweep deleted it.
assert(level:FindChild("rock") == nil and level.actors.count == 1)

-- A long frame is split into steps of at most 49 ms: three updates.
updates = {}
Frame(99)
assert(Count("level") == 3 and updates[1] == "level 49" and updates[5] == "level 1",
       table.concat(updates, ", "))

-- Run until the level's "end" marker stops it at frame 6.
for _ = 1, 20 do Frame(16) end
assert(level.stopped and level.currentTime == 300)
assert(hero.stopped and hero.currentFrame == 4)

-- A script error inside an override reaches the nearest protected call.
local broken = Velk.Lua__Actor:new()
broken:tolua__set_instance({ Update = function(self, delta) error("tripped at " .. delta) end })
level.actors:Add(broken)
local ok, message = pcall(Frame, 16)
assert(not ok and string.find(message, "tripped at 16"), message)
broken:delete()

-- The level saves with the game's class name and reads back.
local text = Velk.DumpObject(level)
assert(string.find(text, '"Game::Group" {', 1, true) and string.find(text, 'Name "hat"', 1, true))
Velk.SaveStringToFile("Scenes/Saved.scene", text)
local copy = Velk.CreateSceneFromFile("Scenes", "Saved.scene")
assert(copy.className == "Game::Group" and copy:FindChild("hero/hat") ~= nil)
assert(copy.totalActors == level.totalActors)

local extent = Velk.CalcActorActualExtent(level, true)
assert(extent:IsEmpty())

copy:delete()
level:delete()
Print("actors ok")
