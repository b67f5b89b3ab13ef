// The calls the Audio actor makes to the sound system, in one place. Every
// call ignores a handle that is no longer valid (or 0).
#pragma once

#include "sound/SoundGroup.hpp"

#include <cstdint>
#include <string>

namespace Velk::AudioSound
{

uint32_t CreateSuspendedSound(int group, const std::string& path);
uint32_t CreateSuspendedMusic(int group, const std::string& path);
void LoopSound(uint32_t handle, int count);
void SetSoundPriority(uint32_t handle, int priority);
void SetSoundVolume(uint32_t handle, float volume, float fadeTime);
void SetSoundPan(uint32_t handle, float pan, float fadeTime);
void ResumeSound(uint32_t handle, float fadeTime);
void StopSound(uint32_t handle, float fadeTime);

} // namespace Velk::AudioSound
