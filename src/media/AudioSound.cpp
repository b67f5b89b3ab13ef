// The audio actor's calls go to the process's sound system (made on first
// use, as the runner makes it at start-up). Once it is gone (an actor
// destroyed at exit after it) there is nothing left to stop.
#include "media/AudioSound.hpp"

#include "sound/SoundSystem.hpp"

namespace Velk::AudioSound
{

namespace
{

SoundSystem* System()
{
    return SoundSystem::GetInstance();
}

} // namespace

uint32_t CreateSuspendedSound(int group, const std::string& path)
{
    SoundSystem* sound = System();
    return sound ? sound->CreateSuspendedSound(group, path) : 0;
}

uint32_t CreateSuspendedMusic(int group, const std::string& path)
{
    SoundSystem* sound = System();
    return sound ? sound->CreateSuspendedMusic(group, path) : 0;
}

void LoopSound(uint32_t handle, int count)
{
    if (SoundSystem* sound = System())
        sound->LoopSound(handle, count);
}

void SetSoundPriority(uint32_t handle, int priority)
{
    if (SoundSystem* sound = System())
        sound->SetSoundPriority(handle, priority);
}

void SetSoundVolume(uint32_t handle, float volume, float fadeTime)
{
    if (SoundSystem* sound = System())
        sound->SetSoundVolume(handle, volume, fadeTime);
}

void SetSoundPan(uint32_t handle, float pan, float fadeTime)
{
    if (SoundSystem* sound = System())
        sound->SetSoundPan(handle, pan, fadeTime);
}

void ResumeSound(uint32_t handle, float fadeTime)
{
    if (SoundSystem* sound = System())
        sound->ResumeSound(handle, fadeTime);
}

void StopSound(uint32_t handle, float fadeTime)
{
    if (SoundSystem::IsAlive())
        SoundSystem::GetInstance()->StopSound(handle, fadeTime);
}

} // namespace Velk::AudioSound
