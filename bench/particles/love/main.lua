-- The particles benchmark in LOVE 11, the same kind of work as the VelkBox
-- game (game/Main.lua with game/particles.scene): one ParticleSystem of
-- particle.png (8 x 8) holding N live particles over the whole 1280 x 720
-- window, each living 3 s, moving at 20 to 200 pixels a second in any
-- direction, falling under gravity, pulled toward the middle (LOVE's radial
-- acceleration stands for the magnet), spinning, its size going 0.5, 1, 0.3
-- and its colour from orange through blue to transparent magenta. Filled
-- before the first frame; every frame is simulated with 1/60 s. Also the
-- mean CPU time of a frame (os.clock: all the process's threads, OpenGL's
-- included).
--
--   love love N [FRAMES] [WARMUP]
--
-- Prints one line of key=value pairs in the format run.sh reads.
local lg = love.graphics

local WIDTH, HEIGHT, LIFE, DT = 1280, 720, 3, 1 / 60

local function Stats(t)
    local n = #t
    local sorted, sum = {}, 0
    for i = 1, n do sorted[i] = t[i]; sum = sum + t[i] end
    table.sort(sorted)
    local function rank(p) return sorted[math.max(1, math.min(n, math.ceil(p * n)))] end
    return sum / n, rank(0.5), rank(0.95)
end

function love.errorhandler(message)
    io.stderr:write("bench error: " .. tostring(message) .. "\n")
    return function() return 2 end
end

function love.run()
    local args = arg and love.arg.parseGameArguments(arg) or {}
    local n = tonumber(args[1]) or 10000
    local frames = tonumber(args[2]) or 100
    local warmup = tonumber(args[3]) or 30

    local system = lg.newParticleSystem(lg.newImage("particle.png"), n)
    system:setParticleLifetime(LIFE, LIFE)
    -- A little over the rate that holds n, so the buffer stays full.
    system:setEmissionRate(n / LIFE * 1.2)
    system:setEmitterLifetime(-1)
    system:setPosition(WIDTH / 2, HEIGHT / 2)
    system:setEmissionArea("uniform", WIDTH / 2, HEIGHT / 2)
    system:setSpeed(20, 200)
    system:setSpread(2 * math.pi)
    system:setLinearAcceleration(0, 20)
    system:setRadialAcceleration(-20, -20)
    system:setRotation(0, 2 * math.pi)
    system:setSpin(-3, 3)
    system:setSizes(0.5, 1.0, 0.3)
    system:setColors(1, 0.8, 0.3, 0.9, 0.3, 0.6, 1, 0.6, 0.8, 0.2, 0.8, 0)
    system:start()
    for _ = 1, LIFE * 60 + 10 do system:update(DT) end

    local getTime = love.timer.getTime
    local frameTimes, updateTimes, submitTimes, presentTimes = {}, {}, {}, {}
    local live, count = 0, 0
    local cpuStart
    local last = getTime()
    return function()
        love.event.pump()
        for e in love.event.poll() do
            if e == "quit" then return 1 end
        end
        count = count + 1
        local t0 = getTime()
        system:update(DT)
        local t1 = getTime()
        lg.origin()
        lg.clear(0, 0, 0, 1)
        lg.draw(system)
        local t2 = getTime()
        lg.present()
        local t3 = getTime()
        if count == warmup then cpuStart = os.clock() end
        if count > warmup then
            local k = count - warmup
            frameTimes[k] = (t3 - last) * 1000
            updateTimes[k] = (t1 - t0) * 1000
            submitTimes[k] = (t2 - t1) * 1000
            presentTimes[k] = (t3 - t2) * 1000
            live = live + system:getCount()
        end
        last = t3
        if count >= warmup + frames then
            local mean, median, p95 = Stats(frameTimes)
            io.write(("engine=love n=%d frames=%d mean_ms=%.3f median_ms=%.3f p95_ms=%.3f "
                      .. "update_ms=%.3f submit_ms=%.3f present_ms=%.3f live_particles=%d "
                      .. "cpu_ms=%.3f jit=%s\n"):format(
                n, #frameTimes, mean, median, p95, Stats(updateTimes), Stats(submitTimes),
                Stats(presentTimes), math.floor(live / #frameTimes),
                (os.clock() - (cpuStart or 0)) * 1000 / #frameTimes,
                (jit and jit.status()) and "on" or "off"))
            io.flush()
            return 0
        end
    end
end
