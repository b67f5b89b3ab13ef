-- A fountain of particles: an emitter with two templates and a magnet beside
-- it, built from the script. The frames fill it; with emission switched off
-- none are born; a template removed from the emitter takes its particles.
local V = Velk
local app = V.Application:GetInstance()

assert(V.EMITTER_POINT == 0 and V.EMITTER_LINE == 1 and V.EMITTER_ELLIPSE == 2)
assert(V.EMITTER_AREA == 3 and V.EMISSION_INNER == 1 and V.EMISSION_OUTER == 2)
assert(V.PARTICLES_LINKAGE_ROOT == 0 and V.PARTICLES_LINKAGE_PARENT == 1)

app:Startup()
local emitter = V.ParticleEmitter:new()
assert(emitter.shape == V.EMITTER_POINT and emitter.emissionType == V.EMISSION_OUTER)
assert(emitter.particlesLinkage == V.PARTICLES_LINKAGE_PARENT and emitter.number == 100)
assert(emitter.gravityDirection.median == 90 and emitter.direction.variation == 360)
assert(V.ParticleEmitter.globalEnabled == true)
emitter.position = V.Vector2(400, 300)
emitter.size = V.Vector2(40, 40)
emitter.number = 400
emitter.life = V.RandomPair(5, 0)
emitter.direction = V.RandomPair(0, 60)
emitter.gravityAmount = V.RandomPair(200, 0)
emitter.blendMode = V.BLEND_ADD
assert(emitter.life.median == 5 and emitter.gravityAmount.median == 200)

local red = V.ParticleTemplate:new()
red.texturePath = "tex/dot.png"
red.color = V.Color(255, 255, 64, 32)
red.scale = 0.25
assert(red.texturePath == "tex/dot.png" and red.color.g == 64 and red.scale == 0.25)
local unseen = V.ParticleTemplate:new()
emitter.actors:Add(red)
emitter.actors:Add(unseen)

local magnet = V.ParticlesMagnet:new()
assert(magnet.strength == 1000 and magnet.attenuation == 0)
magnet.position = V.Vector2(600, 100)
magnet.size = V.Vector2(20, 20)
magnet.strength = 50
app.rootScene.actors:Add(magnet)
app.rootScene.actors:Add(emitter)

local listener = V.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
-- Frames are as long as the machine makes them: the phases wait for counts,
-- not for a number of frames.
local full, drained = nil, 0
function listener:OnUpdate(delta)
    local count = emitter:GetParticleCount()
    if not full then
        if count >= 30 then
            full = count
            V.ParticleEmitter.globalEnabled = false
        end
    elseif drained == 0 then
        assert(count == full, "born while disabled: " .. count .. " after " .. full)
        emitter.actors:Remove(unseen)
        local left = emitter:GetParticleCount()
        assert(left > 0 and left < full, "left " .. left .. " of " .. full)
        print("particles " .. full .. " then " .. left)
        drained = 1
    else
        drained = drained + 1
        if drained == 5 then
            app:Terminate()
        end
    end
end
app:SetListener(listener)
assert(app:MainLoop() == 0)
V.ParticleEmitter.globalEnabled = true
print("particles ok")
