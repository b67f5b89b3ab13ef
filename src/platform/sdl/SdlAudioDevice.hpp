// The sound output over SDL2 audio: float stereo at the rate the device
// prefers (48 kHz asked), mixed on SDL's audio thread by the sound system's
// mixer. SDL's "dummy" driver counts as no device (it would only burn time
// mixing for nobody), so sound is off for such a run, quietly: it is
// how a user asks for no sound; the "disk" driver
// writes the output to SDL_DISKAUDIOFILE and is what tests listen to.
#pragma once

#include "sound/AudioDevice.hpp"

#include <cstdint>

namespace Velk::Sdl
{

class AudioDevice : public Velk::AudioDevice
{
public:
    ~AudioDevice() override;

    bool Open(RenderCallback render, void* user, int& sampleRate, std::string& why) override;
    void Close() override;

private:
    static void Callback(void* self, uint8_t* stream, int length);

    uint32_t device = 0;
    bool subsystemStarted = false;
    RenderCallback render = nullptr;
    void* user = nullptr;
};

} // namespace Velk::Sdl
