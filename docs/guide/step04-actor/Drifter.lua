-- Game::Drifter: an actor class of the game's own, written in Lua. Scene
-- files name it like any engine class. Every frame it moves its children
-- to the right, at "speed" pixels a second, and brings back to the left
-- edge whatever leaves the garden on the right.
local registry = Velk.ClassRegistry:GetInstance()
local Drifter = Velk.Lua__ClassInfo:new("Game::Drifter", registry:FindClass("Velk::Actor"))

Drifter:tolua__set_instance({
    CreateInstance = function(self)
        local drifter = Velk.Lua__Actor:new()
        drifter:tolua__set_instance(drifter)
        tolua.setpeer(drifter, {
            speed = 40,
            Update = function(self, milliseconds)
                local width = self.parent.size.x
                for i = 0, self.actors.count - 1 do
                    local spark = self.actors:Get(i)
                    local x = spark.position.x + self.speed * milliseconds / 1000
                    if x > width + 20 then
                        x = x - width - 40
                    end
                    spark.position = Velk.Vector2(x, spark.position.y)
                end
                self:Actor__Update(milliseconds)   -- the engine's own Update: timeline, children
            end,
        })
        drifter:OverrideClassInfo(Drifter)
        drifter.compound = true                   -- it may have children
        return drifter
    end,
})

return Drifter
