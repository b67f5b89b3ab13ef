// Until the sound system is part of the build, the audio actor's calls
// start nothing: every sound request answers with handle 0.
#include "media/AudioSound.hpp"

namespace Velk::AudioSound
{

uint32_t CreateSuspendedSound(int, const std::string&)
{
    return 0;
}

uint32_t CreateSuspendedMusic(int, const std::string&)
{
    return 0;
}

void LoopSound(uint32_t, int) {}
void SetSoundPriority(uint32_t, int) {}
void SetSoundVolume(uint32_t, float, float) {}
void SetSoundPan(uint32_t, float, float) {}
void ResumeSound(uint32_t, float) {}
void StopSound(uint32_t, float) {}

} // namespace Velk::AudioSound
