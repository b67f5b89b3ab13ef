-- Plays the benchmark's 16 sources, looped, through OpenAL for SECONDS of
-- wall time and prints the process CPU time per second of audio:
--   love bench/sound/love DIR SECONDS
-- DIR holds source01.wav .. source16.wav.
local dir, seconds
local sources = {}
local startWall, startCpu

function love.load(arg)
    dir = arg[1]
    seconds = tonumber(arg[2] or "10")
    for i = 1, 16 do
        local name = string.format("source%02d.wav", i)
        local file = assert(io.open(dir .. "/" .. name, "rb"))
        local data = love.filesystem.newFileData(file:read("*a"), name)
        file:close()
        local source = love.audio.newSource(love.sound.newSoundData(data), "static")
        source:setLooping(true)
        source:setVolume(0.1)
        sources[i] = source
    end
    love.audio.play(sources)
    startWall = love.timer.getTime()
    startCpu = os.clock()
end

function love.update()
    local wall = love.timer.getTime() - startWall
    if wall >= seconds then
        local cpu = os.clock() - startCpu
        for _, source in ipairs(sources) do
            assert(source:isPlaying(), "a source stopped")
        end
        print(string.format("engine=love sources=16 seconds=%.2f cpu_s=%.4f cpu_per_audio_s=%.5f",
            wall, cpu, cpu / wall))
        love.event.quit()
    end
end
