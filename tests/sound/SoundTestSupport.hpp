// Helpers for the sound tests: WAV files written in a scratch directory that
// the bundle system mounts, a sound system on an offline device that the
// test mixes by hand, and measurements of the mixed samples.
#pragma once

#include "../files/FileTestSupport.hpp"
#include "files/BundleSystem.hpp"
#include "sound/AudioDevice.hpp"
#include "sound/SoundSystem.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{

constexpr int kMixRate = 48000;

// A 16-bit PCM WAV file of the frames (interleaved, channels per frame).
inline std::string WavBytes(const std::vector<float>& frames, int channels, int rate)
{
    std::string bytes;
    auto put32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](uint16_t v)
    {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char(v >> 8));
    };
    const uint32_t dataSize = uint32_t(frames.size() * 2);
    bytes += "RIFF";
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    put32(uint32_t(rate * channels * 2));
    put16(uint16_t(channels * 2));
    put16(16);
    bytes += "data";
    put32(dataSize);
    for (float sample : frames)
        put16(uint16_t(int16_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f))));
    return bytes;
}

// A sine of the given amplitude, the same in every channel.
inline std::string SineWav(double seconds, double amplitude = 1.0, int rate = kMixRate,
                           int channels = 1, double frequency = 1000.0)
{
    const int count = int(seconds * rate);
    std::vector<float> frames;
    for (int n = 0; n < count; ++n)
        for (int c = 0; c < channels; ++c)
            frames.push_back(float(amplitude * std::sin(2 * M_PI * frequency * n / rate)));
    return WavBytes(frames, channels, rate);
}

// Samples of one channel (0 left, 1 right) of interleaved stereo.
inline float Peak(const std::vector<float>& stereo, int channel, size_t from = 0,
                  size_t to = SIZE_MAX)
{
    float peak = 0;
    for (size_t n = from; n < std::min(to, stereo.size() / 2); ++n)
        peak = std::max(peak, std::fabs(stereo[2 * n + size_t(channel)]));
    return peak;
}

class SoundTest : public ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        BundleSystem::GetInstance()->MountDirectory(directory.string() + "/");
        sound = std::make_unique<SoundSystem>(std::make_unique<OfflineAudioDevice>(kMixRate));
        ASSERT_TRUE(sound->IsEnabled());
    }

    void TearDown() override
    {
        sound.reset();
        BundleSystem* bundles = BundleSystem::GetInstance();
        for (Bundle* bundle : bundles->GetBundles())
            bundles->Unmount(bundle->GetPath());
        ScratchDirectoryTest::TearDown();
    }

public:
    // Mixes frames of output (interleaved stereo).
    std::vector<float> Render(int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        sound->Mix(out.data(), frames);
        return out;
    }

    // The peak of the left channel over the next frames, after letting the
    // mixer's short volume ramps settle.
    float Level(int frames = 4800, int channel = 0)
    {
        Render(512);
        return Peak(Render(frames), channel);
    }

    // A started sound: created in the group, then resumed at once.
    uint32_t Play(const std::string& file, int group = SOUND_GROUP_SFX_SUB_0)
    {
        const uint32_t handle = sound->CreateSuspendedSound(group, file);
        sound->ResumeSound(handle, 0);
        return handle;
    }

    std::unique_ptr<SoundSystem> sound;
};

} // namespace Velk::Testing
