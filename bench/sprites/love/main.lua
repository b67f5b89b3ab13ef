-- The sprites benchmark's scene in LOVE 11, the same work as the VelkBox
-- game (game/Main.lua with the scene file of sprites_scene, see
-- SpriteScene.hpp): N sprites from one texture, each
-- with its own position, rotation, colour and alpha taken every frame from
-- linear key sequences (position keys at frames 0, 20, 40, 60, 80, rotation
-- from 0 to 80, colour to 40 and back), the timeline looping at frame 80,
-- 16 ms a frame. One love.graphics.draw per sprite with its own colour.
--
--   love love N SIZE [FRAMES] [WARMUP]
--
-- Prints one line of key=value pairs in the format run.sh reads.
local lg = love.graphics

local WIDTH, HEIGHT = 1280, 720
local FRAME_MS, KEY_SPACING, POSITION_KEYS, LOOP_FRAMES = 16, 20, 5, 80

-- The 32-bit linear congruential sequence of SpriteScene::Random; every
-- product stays below 2^53, so doubles hold it exactly.
local state
local function Next()
    state = (state * 1664525 + 1013904223) % 4294967296
    return math.floor(state / 256) / 16777216
end

local function MakeColor()
    local function channel(low) return math.floor((low + (1 - low) * Next()) * 255) end
    local r = channel(0.3)
    local g = channel(0.3)
    local b = channel(0.3)
    local a = channel(0.5)
    return { r / 255, g / 255, b / 255, a / 255 }
end

local sprites = {}
local image, scale
local time = 0

local function Build(n)
    state = 12345
    for i = 1, n do
        local s = { x = {}, y = {} }
        for k = 1, POSITION_KEYS - 1 do
            s.x[k] = Next() * WIDTH
            s.y[k] = Next() * HEIGHT
        end
        s.x[POSITION_KEYS], s.y[POSITION_KEYS] = s.x[1], s.y[1]
        s.r0 = Next() * 360
        s.r1 = s.r0 + (Next() - 0.5) * 720
        s.c0 = MakeColor()
        s.c1 = MakeColor()
        sprites[i] = s
    end
end

local function DrawSprites()
    -- The time's frame, as the key sequences see it.
    local frame = time * 20 / 1000
    local segment = math.floor(frame / KEY_SPACING)
    local t = (frame - segment * KEY_SPACING) / KEY_SPACING
    local k = segment + 1
    local turn = frame / LOOP_FRAMES
    local fade = frame / (LOOP_FRAMES / 2)
    if fade > 1 then fade = 2 - fade end
    local rad = math.pi / 180
    local setColor, draw, img, sc = lg.setColor, lg.draw, image, scale
    for i = 1, #sprites do
        local s = sprites[i]
        local x = s.x[k] * (1 - t) + s.x[k + 1] * t
        local y = s.y[k] * (1 - t) + s.y[k + 1] * t
        local angle = (s.r0 * (1 - turn) + s.r1 * turn) * rad
        local c0, c1 = s.c0, s.c1
        setColor(c0[1] * (1 - fade) + c1[1] * fade, c0[2] * (1 - fade) + c1[2] * fade,
                 c0[3] * (1 - fade) + c1[3] * fade, c0[4] * (1 - fade) + c1[4] * fade)
        draw(img, x, y, angle, sc, sc, 16, 16)
    end
    setColor(1, 1, 1, 1)
end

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
    local n = tonumber(args[1]) or 1000
    local size = tonumber(args[2]) or 32
    local frames = tonumber(args[3]) or 100
    local warmup = tonumber(args[4]) or 30
    image = lg.newImage("sprite.png")
    scale = size / 32
    Build(n)

    local getTime = love.timer.getTime
    local frameTimes, updateTimes, submitTimes, presentTimes = {}, {}, {}, {}
    local count = 0
    local last = getTime()
    return function()
        love.event.pump()
        for e in love.event.poll() do
            if e == "quit" then return 1 end
        end
        count = count + 1
        local t0 = getTime()
        time = time + FRAME_MS
        if time * 20 / 1000 >= LOOP_FRAMES then time = 0 end
        local t1 = getTime()
        lg.origin()
        lg.clear(0x1A / 255, 0x1A / 255, 0x26 / 255, 1)
        DrawSprites()
        local t2 = getTime()
        lg.present()
        local t3 = getTime()
        if count > warmup then
            local k = count - warmup
            frameTimes[k] = (t3 - last) * 1000
            updateTimes[k] = (t1 - t0) * 1000
            submitTimes[k] = (t2 - t1) * 1000
            presentTimes[k] = (t3 - t2) * 1000
        end
        last = t3
        if count >= warmup + frames then
            local mean, median, p95 = Stats(frameTimes)
            io.write(("engine=love n=%d size=%g frames=%d mean_ms=%.3f median_ms=%.3f p95_ms=%.3f "
                      .. "update_ms=%.3f submit_ms=%.3f present_ms=%.3f jit=%s\n"):format(
                n, size, #frameTimes, mean, median, p95, Stats(updateTimes), Stats(submitTimes),
                Stats(presentTimes), (jit and jit.status()) and "on" or "off"))
            io.flush()
            return 0
        end
    end
end
