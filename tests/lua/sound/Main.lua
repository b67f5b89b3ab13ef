-- The sound system from scripts, on a real audio device (SDL's disk driver):
-- a sound from contents.dat, music streamed from a loose file the script
-- writes, handles, groups, reverb and the edge cases.
local sound = Velk.SoundSystem:GetInstance()
assert(rawequal(sound, Velk.SoundSystem:GetInstance()), "one script value for the singleton")
assert(Velk.SOUND_GROUP_MASTER == 0 and Velk.SOUND_GROUP_SFX_SUB_5 == 13 and Velk.SOUND_GROUP_MAX == 17)

-- A mono 16-bit WAV of a sine, written with plain Lua.
local function WriteSine(name, seconds, rate)
    local function u32(v) return string.char(v % 256, math.floor(v / 256) % 256, math.floor(v / 65536) % 256, math.floor(v / 16777216) % 256) end
    local function u16(v) return string.char(v % 256, math.floor(v / 256) % 256) end
    local frames = math.floor(seconds * rate)
    local parts = {"RIFF", u32(36 + 2 * frames), "WAVEfmt ", u32(16), u16(1), u16(1), u32(rate), u32(2 * rate), u16(2), u16(16), "data", u32(2 * frames)}
    for n = 0, frames - 1 do
        local v = math.floor(16000 * math.sin(2 * math.pi * 440 * n / rate))
        parts[#parts + 1] = u16(v % 65536)
    end
    local file = assert(io.open(name, "wb"))
    file:write(table.concat(parts))
    file:close()
end
WriteSine("music.wav", 0.3, 22050)

-- Runs the system's frame until the handle is gone (or a few seconds pass).
local function PlayOut(handle)
    local start = os.time()
    while sound:IsHandleValid(handle) and os.time() - start < 10 do
        sound:Update(0.01)
    end
    return not sound:IsHandleValid(handle)
end

-- A sample from the packed bundle: paused at first, plays, ends.
local click = sound:CreateSuspendedSound(Velk.SOUND_GROUP_SFX_SUB_0, "sfx/click.ogg")
assert(click ~= 0, "click.ogg from contents.dat")
assert(sound:IsSoundPaused(click) and sound:IsSoundPlaying(click))
assert(math.abs(sound:GetSoundDuration(click) - 0.066) < 0.002, sound:GetSoundDuration(click))
sound:SetSoundVolume(click, 0.5, 0)
assert(sound:GetSoundVolume(click) == 0.5)
sound:SetSoundPan(click, -1, 0)
assert(sound:GetSoundPan(click) == -1)
sound:SetSoundPriority(click, 200)
assert(sound:GetSoundPriority(click) == 200 % 128)
assert(sound:FindFirstHandle("sfx/click.ogg") == click)
sound:ResumeSound(click, 0)
assert(not sound:IsSoundPaused(click))
assert(PlayOut(click), "the click ended")

-- Music, looped once, from a loose file.
local music = sound:CreateSuspendedMusic(Velk.SOUND_GROUP_MUSIC, "music.wav")
assert(music ~= 0, "music.wav streams")
assert(math.abs(sound:GetSoundDuration(music) - 0.3) < 0.002)
sound:LoopSound(music, 1)
assert(sound:GetLoopCount(music) == 1)
sound:ResumeSound(music, 0.1)
assert(PlayOut(music), "the music ended after its loop")
assert(sound:GetMemoryUsage() > 0 and sound:GetMemoryLimit() == 33554432)

-- Groups and reverb.
sound:SetGroupVolume(Velk.SOUND_GROUP_UI, 0.25, 0)
assert(sound:GetGroupVolume(Velk.SOUND_GROUP_UI) == 0.25)
sound:PauseGroup(Velk.SOUND_GROUP_AMBIENT, 0)
assert(sound:IsGroupPaused(Velk.SOUND_GROUP_AMBIENT) and not sound:IsGroupPaused(Velk.SOUND_GROUP_AMBIENT_SUB_0))
sound:ResumeGroup(Velk.SOUND_GROUP_AMBIENT, 0)
sound:SetReverbEnabled(Velk.SOUND_GROUP_SFX, true)
assert(sound:IsReverbEnabled(Velk.SOUND_GROUP_SFX))
sound:SetReverbRoomSize(Velk.SOUND_GROUP_SFX, 0.75)
assert(sound:GetReverbRoomSize(Velk.SOUND_GROUP_SFX) == 0.75)
sound:SetReverbDamp(Velk.SOUND_GROUP_SFX, 0.25)
assert(sound:GetReverbDamp(Velk.SOUND_GROUP_SFX) == 0.25)
sound:SetReverbWidth(Velk.SOUND_GROUP_SFX, 0.5)
assert(sound:GetReverbWidth(Velk.SOUND_GROUP_SFX) == 0.5)

-- The edge cases.
sound:SetReverbWetDryMix(Velk.SOUND_GROUP_SFX, 1.5)
assert(sound:GetReverbWetDryMix(Velk.SOUND_GROUP_SFX) == 1)
sound:SetMaxAudibleChannels(Velk.SOUND_GROUP_SFX_SUB_0, 2)
local a = sound:CreateSuspendedSound(Velk.SOUND_GROUP_SFX_SUB_0, "sfx/click.ogg")
local b = sound:CreateSuspendedSound(Velk.SOUND_GROUP_SFX_SUB_0, "music.wav")
assert(a ~= 0 and b ~= 0)
assert(sound:CreateSuspendedSound(Velk.SOUND_GROUP_SFX_SUB_0, "sfx/click.ogg") == 0, "the group is full")
assert(sound:FindNextHandle("sfx/click.ogg", b) == 0, "b plays another file")
assert(not sound:IsHandleValid(click), "an ended sound's handle")
sound:StopSound(0, 0)
sound:SetSoundVolume(0, 1, 0)
assert(not sound:IsHandleValid(0) and sound:GetSoundVolume(0) == 0)
sound:StopGroup(Velk.SOUND_GROUP_MASTER, 0)
assert(not sound:IsHandleValid(a) and not sound:IsHandleValid(b))

-- A missing file: handle 0 and the report, and the game goes on.
assert(sound:CreateSuspendedSound(Velk.SOUND_GROUP_SFX, "sfx/missing.ogg") == 0)
sound:ReleaseSoundResource("sfx/click.ogg")
sound:ReleaseAllSoundResources()
assert(sound:GetMemoryUsage() == 0)
Print("sound ok")
