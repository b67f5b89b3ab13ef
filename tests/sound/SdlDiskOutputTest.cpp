// The sound system on the SDL platform's real audio device, with SDL's disk
// driver writing what the device plays to a file: the samples there are the
// mixer's output.
#include "SoundTestSupport.hpp"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace Velk::Testing
{
namespace
{

class SdlDiskOutput : public SoundTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        BundleSystem::GetInstance()->MountDirectory(directory.string() + "/");
    }

    void TearDown() override
    {
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SoundTest::TearDown();
    }

    // The output file as stereo floats.
    std::vector<float> ReadOutput()
    {
        const std::string bytes = ReadText(output);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    std::string output;
};

TEST_F(SdlDiskOutput, TheDiskDriverRecordsTheMixedSound)
{
    output = (directory / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    sound.reset(new SoundSystem(std::unique_ptr<AudioDevice>(AudioDevice::CreatePlatformDevice())));
    ASSERT_TRUE(sound->IsEnabled());
    ASSERT_GT(sound->GetSampleRate(), 0);
    WriteText("sine.wav", SineWav(0.5, 1.0, sound->GetSampleRate()));
    sound->SetGroupVolume(SOUND_GROUP_SFX_SUB_0, 0.5f, 0);
    const uint32_t handle = sound->CreateSuspendedSound(SOUND_GROUP_SFX_SUB_0, "sine.wav");
    ASSERT_NE(handle, 0u);
    sound->SetSoundVolume(handle, 0.5f, 0);
    sound->SetSoundPan(handle, -1, 0);
    sound->ResumeSound(handle, 0);
    // The driver plays in real time: wait for the sound to end, by the
    // system's own account.
    for (int i = 0; i < 500 && sound->IsHandleValid(handle); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sound->Update(0.01f);
    }
    EXPECT_FALSE(sound->IsHandleValid(handle));
    const int rate = sound->GetSampleRate();
    sound.reset();

    const std::vector<float> samples = ReadOutput();
    ASSERT_GT(samples.size(), size_t(rate));
    EXPECT_NEAR(Peak(samples, 0), 0.25f, 0.002f);
    EXPECT_EQ(Peak(samples, 1), 0.0f);
    // Silence before the sound started and after it ended; the sound itself
    // lasted its half second.
    size_t first = SIZE_MAX, last = 0;
    for (size_t n = 0; n < samples.size() / 2; ++n)
        if (std::fabs(samples[2 * n]) > 0.01f)
        {
            first = std::min(first, n);
            last = n;
        }
    ASSERT_NE(first, SIZE_MAX);
    EXPECT_NEAR(double(last - first), 0.5 * rate, rate * 0.01);
}

TEST_F(SdlDiskOutput, TheDummyDriverLeavesSoundOffQuietly)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    testing::internal::CaptureStderr();
    SoundSystem quiet(std::unique_ptr<AudioDevice>(AudioDevice::CreatePlatformDevice()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(quiet.IsEnabled());
}

} // namespace
} // namespace Velk::Testing
