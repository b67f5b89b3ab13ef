-- Without an audio device the sound system is off for the run: every call
-- is accepted and answers 0, false or 0.0, and the game goes on.
local sound = Velk.SoundSystem:GetInstance()
assert(sound:CreateSuspendedSound(Velk.SOUND_GROUP_SFX, "anything.wav") == 0)
assert(sound:CreateSuspendedMusic(Velk.SOUND_GROUP_MUSIC, "anything.ogg") == 0)
sound:SetGroupVolume(Velk.SOUND_GROUP_SFX, 0.5, 1)
sound:Update(0.1)
assert(sound:GetGroupVolume(Velk.SOUND_GROUP_SFX) == 0)
assert(sound:GetMasterVolume() == 0 and sound:GetMemoryLimit() == 0)
assert(not sound:IsReverbEnabled(Velk.SOUND_GROUP_MASTER))
Print("sound off ok")
