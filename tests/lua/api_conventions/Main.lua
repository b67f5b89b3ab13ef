-- The conventions every binding follows and the documented edge cases of
-- the script API, one case a row: a name and a function that raises when
-- the engine does otherwise. All rows run; the failures are listed together.

local function fails(f, pattern)
    local ok, message = pcall(f)
    assert(not ok, "no error")
    assert(string.find(message, pattern, 1, true), message)
end

-- An actor whose own Update only counts, under a parent bound to `parentValue`.
local function updatesOfChild(parentValue)
    local parent = Velk.Lua__Actor:new_local()
    parent:tolua__set_instance(parentValue or {})
    parent.compound = true
    local child = Velk.Lua__Actor:new()
    local count = 0
    child:tolua__set_instance({ Update = function() count = count + 1 end })
    parent.actors:Add(child)
    parent:Update(16)
    return count
end

local cases = {
    { "Rand streams 3 and 11 are one stream", function()
        Velk.SetRand(7, 3)
        local first = Velk.Rand(10, 3)
        Velk.SetRand(7, 3)
        assert(Velk.Rand(10, 11) == first)
    end },
    { "SetRand(1, 0) then Rand() is 41", function()
        Velk.SetRand(1, 0)
        assert(Velk.Rand() == 41)
    end },
    { "Round(-2.5) is -2", function() assert(Velk.Round(-2.5) == -2) end },
    { "Trunc(-2.5) is -2", function() assert(Velk.Trunc(-2.5) == -2) end },
    { "Mod(-7, 3) is -1", function() assert(Velk.Mod(-7, 3) == -1) end },
    { "Mod by 0 is a Lua error", function() fails(function() Velk.Mod(5, 0.5) end, "Mod: division by zero") end },
    { "Mod of the smallest int by -1 is 0", function() assert(Velk.Mod(-2147483648, -1) == 0) end },
    { "a Lua__Actor without Update runs the engine's Update", function()
        assert(updatesOfChild({}) == 1)
    end },
    { "a Lua__Actor whose Update is a C function runs the engine's Update", function()
        assert(updatesOfChild({ Update = Velk.Actor.Update }) == 1)
    end },
    { "Actor__Update runs the engine's Update from an override", function()
        local parent = Velk.Lua__Actor:new_local()
        local value = {}
        function value.Update(_, delta) parent:Actor__Update(delta) end
        parent:tolua__set_instance(value)
        parent.compound = true
        local child = Velk.Lua__Actor:new()
        local count = 0
        child:tolua__set_instance({ Update = function() count = count + 1 end })
        parent.actors:Add(child)
        parent:Update(16)
        assert(count == 1)
    end },
    { "ApplicationListener__ calls run the listener's own behaviour", function()
        local listener = Velk.Lua__ApplicationListener:new_local()
        listener:tolua__set_instance({})
        listener:ApplicationListener__OnUpdate(16)
        listener:ApplicationListener__OnClose()
        listener:ApplicationListener__OnInputDeviceListChange()
        listener:ApplicationListener__OnException("report")
    end },
    { "Localize of plain text returns it, and the key", function()
        local text, key = Velk.Localize("Plain words")
        assert(text == "Plain words" and key == "Plain words")
    end },
    { "GetInstance twice is the same value", function()
        assert(rawequal(Velk.Application:GetInstance(), Velk.Application:GetInstance()))
        assert(rawequal(Velk.SoundSystem:GetInstance(), Velk.SoundSystem:GetInstance()))
    end },
    { "new, new_local, calling the class and delete", function()
        local kept = Velk.Actor:new()
        local owned = Velk.Actor:new_local()
        local called = Velk.Actor()
        assert(kept.className == "Velk::Actor" and owned.className == "Velk::Actor" and called.className == "Velk::Actor")
        kept:delete()
        fails(function() return kept.name end, "object was deleted")
    end },
    { "a deleted value type is an error, also deleted again", function()
        local owned = Velk.Vector2(1, 2)
        owned:delete()
        fails(function() return owned.x end, "invalid 'self'")
        fails(function() owned:delete() end, "invalid 'self'")
        -- New values, some at the freed address, are values of their own.
        for i = 1, 20 do
            local fresh = Velk.Vector2(i, 0) + Velk.Vector2(0, i)
            assert(fresh.x == i and fresh.y == i and not rawequal(fresh, owned))
        end
        collectgarbage()
    end },
    { ".geti and .seti index from 0 to size - 1", function()
        local list = Velk.StringVector()
        list:push_back("a")
        list:push_back("b")
        assert(list[0] == "a" and list[1] == "b")
        list[1] = "c"
        assert(list[1] == "c")
        fails(function() return list[2] end, ".geti: index 2 is out of range (0 to 1)")
        fails(function() return list[-1] end, ".geti: index -1 is out of range")
        fails(function() list[2] = "x" end, ".seti: index 2 is out of range")
    end },
    { "collections refuse indexes outside their items", function()
        local actor = Velk.Actor()
        actor.compound = true
        fails(function() return actor.actors[0] end, ".geti: index 0 is out of range (the list is empty)")
        fails(function() return actor.actors:Get(0) end, "Get: index 0 is out of range")
        fails(function() actor.actors:Put(0, Velk.Actor:new()) end, "Put: index 0 is out of range")
        fails(function() actor.actors:Remove(3) end, "Remove: index 3 is out of range")
        fails(function() actor.actors:Insert(1, Velk.Actor:new()) end, "Insert: index 1 is out of range")
        local child = Velk.Actor:new()
        actor.actors:Insert(0, child)
        assert(rawequal(actor.actors[0], child))
        local objects = Velk.ObjectCollection()
        fails(function() return objects:Extract(0) end, "Extract: index 0 is out of range")
    end },
    { "operators of the value types", function()
        local v = Velk.Vector2(3, 4)
        assert(v + Velk.Vector2(1, 1) == Velk.Vector2(4, 5) and v - Velk.Vector2(1, 1) == Velk.Vector2(2, 3))
        assert(v[".sub"](v) == Velk.Vector2(-3, -4) and v * 2 == Velk.Vector2(6, 8) and v / 2 == Velk.Vector2(1.5, 2))
        assert(Velk.IntVector2(1, 2) + Velk.IntVector2(3, 4) == Velk.IntVector2(4, 6))
        assert(Velk.Color(0xFF808080) * Velk.Color(0xFFFFFFFF) == Velk.Color(0xFF808080))
        local m = Velk.Actor():CalcFullTransformMatrix()
        local p = (m * m):TransformVector(Velk.Vector2(2, 5))
        assert(p == Velk.Vector2(2, 5))
    end },
    { "read-only properties refuse a write", function()
        fails(function() Velk.Aabb2().width = 3 end, "property 'width' is read only")
        local actor = Velk.Actor()
        fails(function() actor.totalActors = 3 end, "property 'totalActors' is read only")
        fails(function() actor.className = "Velk::Image" end, "property 'className' is read only")
        assert(actor.totalActors == 1 and actor.className == "Velk::Actor")
    end },
    { "value types come back as copies the script owns", function()
        local image = Velk.Image()
        image.position = Velk.Vector2(5, 6)
        local position = image.position
        position.x = 50
        assert(image.position.x == 5)
        assert(not rawequal(image.position, image.position))
    end },
    { "an engine object is one script value", function()
        local parent = Velk.Actor()
        parent.compound = true
        local child = Velk.Actor:new()
        parent.actors:Add(child)
        assert(rawequal(parent.actors[0], child) and rawequal(child.parent, parent))
        tolua.setpeer(child, { note = "kept" })
        assert(parent.actors:Get(0).note == "kept")
    end },
    { "modified string arguments come back after the results", function()
        local name, path = Velk.ExtractFileName("dir/file.txt")
        assert(name == "file" or name == "file.txt", name)
        assert(path == "dir/file.txt")
        local exists, same = Velk.DoesPathExist("Main.lua")
        assert(exists == true and same == "Main.lua")
    end },
    { "wrong argument types name the function", function()
        fails(function() Velk.Sqrt("four") end, "Sqrt")
        fails(function() Velk.Actor():FindChild({}) end, "FindChild")
        fails(function() Velk.Actor():AssignRecursive(nil) end, "AssignRecursive")
        fails(function() return Velk.Vector2(1, 2) + 3 end, ".add")
    end },
}

local failed = {}
for _, case in ipairs(cases) do
    local ok, message = pcall(case[2])
    if not ok then
        failed[#failed + 1] = case[1] .. ": " .. tostring(message)
    end
end
if #failed > 0 then
    error(#failed .. " of " .. #cases .. " cases failed:\n  " .. table.concat(failed, "\n  "), 0)
end
Print("api conventions ok: " .. #cases .. " cases")
