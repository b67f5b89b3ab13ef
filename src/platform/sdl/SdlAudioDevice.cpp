/*
 * Opens SDL's audio subsystem and the default output device, which pulls float stereo frames
 * through the callback given to Open. Open closes anything already open, treats the dummy driver
 * as no device, and starts playback once the device opens. Close releases the device and the
 * subsystem and resets both flags, so it can be called again.
 */
#include "platform/sdl/SdlAudioDevice.hpp"

#include <SDL.h>

#include <cstring>

namespace Velk::Sdl
{

AudioDevice::~AudioDevice()
{
    Close();
}

bool AudioDevice::Open(RenderCallback renderCallback, void* renderUser, int& sampleRate,
                       std::string& why)
{
    // This keeps a second Open from leaving a device or subsystem start behind.
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        why = std::string("SDL audio: ") + SDL_GetError();
        return false;
    }
    subsystemStarted = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "dummy") == 0)
    {
        // The dummy driver fails without setting why.
        Close();
        return false;
    }
    render = renderCallback;
    user = renderUser;
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &AudioDevice::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained;
    // Only the frequency may differ from the request, so sampleRate reports the rate actually
    // obtained.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0)
    {
        why = std::string("SDL audio: ") + SDL_GetError();
        Close();
        return false;
    }
    sampleRate = obtained.freq;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void AudioDevice::Close()
{
    if (device)
        SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
}

void AudioDevice::Callback(void* self, uint8_t* stream, int length)
{
    const AudioDevice* owner = static_cast<AudioDevice*>(self);
    // SDL gives the length in bytes, and each stereo float frame is 8 bytes, so 8192 bytes become
    // 1024 frames.
    owner->render(owner->user, reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)));
}

} // namespace Velk::Sdl
