// The sound output the mixer plays through: opened at a rate the device
// chooses, it calls back on its own thread for interleaved float stereo.
// A platform library installs the real one (SDL audio); without one, or when
// it cannot open, sound is off for the run. OfflineAudioDevice never calls
// back: whoever holds the sound system mixes by hand (tests, tools).
#pragma once

#include <string>

namespace Velk
{

class AudioDevice
{
public:
    using RenderCallback = void (*)(void* user, float* frames, int count);

    virtual ~AudioDevice() = default;

    // Opens the device and starts calling render. False when no device can
    // be used, with why it failed (left empty when the user chose to have
    // no sound); the object is then left closed.
    virtual bool Open(RenderCallback render, void* user, int& sampleRate, std::string& why) = 0;
    // Stops the callbacks; when it returns none runs or will run.
    virtual void Close() = 0;

    using Factory = AudioDevice* (*)();
    // The platform's device class, installed at start-up.
    static void InstallFactory(Factory factory);
    // A new device of the installed class; null when none is installed.
    static AudioDevice* CreatePlatformDevice();
};

class OfflineAudioDevice : public AudioDevice
{
public:
    explicit OfflineAudioDevice(int sampleRate) : rate(sampleRate) {}
    bool Open(RenderCallback, void*, int& sampleRate, std::string&) override
    {
        sampleRate = rate;
        return true;
    }
    void Close() override {}

private:
    int rate;
};

} // namespace Velk
