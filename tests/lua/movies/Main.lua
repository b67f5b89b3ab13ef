-- Movies and an audio actor driven by keys on their parent's timeline
-- (Scenes/Timeline.scene). The script watches the actions the keys apply
-- and when; the runner's screenshot shows which movies are on screen.
local V = Velk
local app = V.Application:GetInstance()

assert(V.Movie.PLAY == 0 and V.Movie.PAUSE == 1 and V.Movie.STOP == 2 and V.Movie.LOOPED == 1)
assert(V.Audio.PLAY == 0 and V.Audio.STOP == 1)
assert(V.Audio.CONTINUAL == 1 and V.Audio.STREAMED == 2 and V.Audio.LOOPED == 4)
assert(V.Audio.globalEnabled == true)

local probe = V.Movie:new()
assert(probe.action == V.Movie.PLAY and probe.flags == 0 and probe.file == "")
probe.flags = V.Movie.LOOPED
probe.file = "Scenes/movies/GreenTest.ogv"
probe.action = V.Movie.STOP
assert(probe.flags == 1 and probe.file == "Scenes/movies/GreenTest.ogv" and probe.action == 2)
probe:delete()
local sound = V.Audio:new()
assert(sound.volume == 0.5 and sound.pan == 0 and sound.priority == 0.5 and sound.fadeTime == 0)
assert(sound.group == 8 and sound.action == V.Audio.PLAY and sound.file == "")
sound.volume = 0.25
sound.flags = V.Audio.LOOPED + V.Audio.STREAMED
assert(sound.volume == 0.25 and sound.flags == 6)
sound:delete()

app:Startup()
local stage = V.CreateSceneFromFile("Scenes/Timeline.scene")
app.rootScene.actors:Add(stage)
local green = stage:FindChild("green")
local music = stage:FindChild("music")
stage:PlayAnimation(0)

local listener = V.Lua__ApplicationListener:new()
tolua.setpeer(listener, {})
listener:tolua__set_instance(listener)
local elapsed, greenAt, musicAt = 0, nil, nil
function listener:OnUpdate(delta)
    elapsed = elapsed + delta
    if not greenAt and green.action == V.Movie.PLAY then
        greenAt = elapsed
    end
    if not musicAt and music.action == V.Audio.PLAY then
        musicAt = elapsed
    end
    -- Frame 30 is 1.5 s into the timeline.
    if elapsed >= 1600 then
        app:Terminate()
    end
end
app:SetListener(listener)
assert(app:MainLoop() == 0)
assert(greenAt and greenAt >= 500 and greenAt < 1000, "green started at " .. tostring(greenAt))
assert(musicAt and musicAt >= 1000 and musicAt < 1500, "music started at " .. tostring(musicAt))
print("movie started at frame " .. math.floor(greenAt * 20 / 1000))
print("movies ok")
