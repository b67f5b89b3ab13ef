-- The particles benchmark as a VelkBox game: particles.scene (an emitter over
-- the whole 1280 x 720 window with one template of particle.png, gravity and
-- one magnet in the middle) kept at COUNT live particles, where COUNT and
-- WARMUP come from the module Count that run.sh writes. The application's own
-- main loop runs until the runner's --frames ends it; --frame-times writes
-- the frame timer's times at exit. Prints the mean live count and the mean
-- CPU time of a frame (os.clock: all the process's threads, OpenGL's
-- included) after the first WARMUP frames.
local bench = require("Count")
local count = bench.count
local life = 3

local settings = Velk.VarManager:GetInstance()
settings:SetInteger("RenderWidth", 1280)
settings:SetInteger("RenderHeight", 720)
settings:SetInteger("RenderFullscreen", 0)
settings:SetString("ProductName", "particles bench")

local app = Velk.Application:GetInstance()
app:Startup()
app:SetBaseResolution(Velk.IntVector2:new_local(1280, 720))

local scene = Velk.CreateSceneFromFile("particles.scene")
app.rootScene.actors:Add(scene)
local emitter = scene:FindChild("emitter")

-- Emission is cut to 0.4 of the rate below 45 frames per second (and before
-- the first second is measured): the rate is raised to make up for it, so
-- that COUNT are born per life. The frame rate is counted here as the frame
-- timer counts it, from the frames' times.
local function RateAt(framesPerSecond)
    return count / life / (framesPerSecond < 45 and 0.39999998 or 1)
end

-- Filled before the first frame: a life and a little more of 16 ms steps.
emitter.number = RateAt(0)
scene:Update(0)
for _ = 1, (life * 1000 + 160) / 16 do
    emitter:Update(16)
end

local elapsed, frames, measured = 0, 0, 0
local live, samples = 0, 0
local cpuStart, cpuFrames = nil, 0
local listener = Velk.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnUpdate(delta)
    elapsed = elapsed + delta
    frames = frames + 1
    if elapsed >= 1000 then
        measured, elapsed, frames = frames, elapsed - 1000, 0
    end
    emitter.number = RateAt(measured)
    live = live + emitter:GetParticleCount()
    samples = samples + 1
    if samples == bench.warmup then
        cpuStart = os.clock()
    elseif cpuStart then
        cpuFrames = cpuFrames + 1
    end
end
function listener:OnClose()
    app:Terminate()
end
app:SetListener(listener)
app:MainLoop()
local cpu = cpuFrames > 0 and (os.clock() - cpuStart) * 1000 / cpuFrames or 0
print(("engine=velkbox live_particles=%d cpu_ms=%.3f"):format(
    samples > 0 and math.floor(live / samples) or 0, cpu))
