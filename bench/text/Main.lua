-- Text benchmark game: N short strings ("Score 00001!") as text actors in
-- the system font, each in its own colour, moving and bouncing off the
-- window's edges with a fixed step of 1/60 s, the scene that LOVE's
-- love-sprites game draws in its "text" mode with love.graphics.print.
--
-- Settings come from the environment: BENCH_N (1000), BENCH_FRAMES (300),
-- BENCH_WARMUP (30). Prints one line of key=value pairs as LOVE's side does:
-- mean, median and 95th-percentile frame times (wall time between the ends
-- of consecutive updates, which each follow a presented frame).
local V = Velk
local N = tonumber(os.getenv("BENCH_N") or "") or 1000
local FRAMES = tonumber(os.getenv("BENCH_FRAMES") or "") or 300
local WARMUP = tonumber(os.getenv("BENCH_WARMUP") or "") or 30
local W, H = 1280, 720
local DT = 1 / 60

local settings = V.VarManager:GetInstance()
settings:SetInteger("RenderWidth", W)
settings:SetInteger("RenderHeight", H)
settings:SetInteger("RenderFullscreen", 0)

local app = V.Application:GetInstance()
app:Startup()

-- The same simple generator on both sides would not give the same numbers
-- anyway; what matters is the same amount of work.
V.SetRand(12345, 0)
local function random() return V.Rand(65535, 0) / 65535 end

local texts, x, y, vx, vy = {}, {}, {}, {}, {}
for i = 1, N do
    local text = V.Text:new()
    text.text = string.format("Score %05d!", i)
    text.fontSize = 17
    text.size = V.Vector2(200, 20)
    text.textColor = V.Color(255, math.floor(255 * (0.3 + 0.7 * random())),
        math.floor(255 * (0.3 + 0.7 * random())), math.floor(255 * (0.3 + 0.7 * random())))
    x[i], y[i] = random() * W, random() * H
    vx[i], vy[i] = (random() - 0.5) * 400, (random() - 0.5) * 400
    text.position = V.Vector2(x[i], y[i])
    app.rootScene.actors:Add(text)
    texts[i] = text
end

local times = {}
local frame = 0
local last = nil
local listener = V.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
function listener:OnUpdate(delta)
    for i = 1, N do
        local px, py = x[i] + vx[i] * DT, y[i] + vy[i] * DT
        if px < 0 then px = -px; vx[i] = -vx[i] elseif px > W then px = 2 * W - px; vx[i] = -vx[i] end
        if py < 0 then py = -py; vy[i] = -vy[i] elseif py > H then py = 2 * H - py; vy[i] = -vy[i] end
        x[i], y[i] = px, py
        texts[i].position = V.Vector2(px, py)
    end
    local now = V.GetMsecCount()
    frame = frame + 1
    if last and frame > WARMUP then times[#times + 1] = now - last end
    last = now
    if #times >= FRAMES then app:Terminate() end
end
app:SetListener(listener)
app:MainLoop()

table.sort(times)
local sum = 0
for _, t in ipairs(times) do sum = sum + t end
local n = #times
local median = (n % 2 == 1) and times[(n + 1) / 2] or (times[n / 2] + times[n / 2 + 1]) / 2
local p95 = times[math.max(1, math.min(n, math.ceil(0.95 * n)))]
print(string.format("engine=velkbox mode=text n=%d frames=%d mean_ms=%.3f median_ms=%.3f p95_ms=%.3f",
    N, n, sum / n, median, p95))
