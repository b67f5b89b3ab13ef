// The Audio actor on the process's sound system, which runs on an offline
// device (mixed by hand) and reads tests/data/sound through the bundles.
#include "media/Audio.hpp"

#include "files/BundleSystem.hpp"
#include "sound/AudioDevice.hpp"
#include "sound/SoundSystem.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// Builds the sound directory from VELK_TEST_DATA when it is set, else from "tests/data", so an
// unset variable gives "tests/data/sound/"; SetUp and TearDown both call it, so they mount and
// unmount the same path.
std::string SoundDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/sound/";
}

class AudioActor : public testing::Test
{
protected:
    // Runs once for the suite, before any SetUp. The factory is installed before SetUp first calls
    // SoundSystem::GetInstance, so every test's sounds go to an OfflineAudioDevice built with
    // 48000.
    static void SetUpTestSuite()
    {
        AudioDevice::InstallFactory([]() -> AudioDevice* { return new OfflineAudioDevice(48000); });
    }

    void SetUp() override
    {
        // Mounting comes before the sound system is fetched, so names such as "click.ogg" resolve
        // through the bundles to the test data.
        BundleSystem::GetInstance()->MountDirectory(SoundDataPath());
        sound = SoundSystem::GetInstance();
        ASSERT_TRUE(sound->IsEnabled());
    }

    void TearDown() override
    {
        // The sound resources are released before their directory is unmounted, the reverse of
        // SetUp's order.
        sound->ReleaseAllSoundResources();
        BundleSystem::GetInstance()->Unmount(SoundDataPath());
    }

    // Stands in for an action key firing: the action is stored first, then the callback that acts
    // on it runs.
    void Key(Audio& audio, Audio::Action action)
    {
        audio.SetAction(action);
        audio.OnActionKey();
    }

    SoundSystem* sound = nullptr;
};

TEST_F(AudioActor, PlayStartsTheSoundWithItsSettingsAndStopStopsIt)
{
    struct Case
    {
        float priority;
        int expected;
    };
    // Priority is kept in 0..1 and scaled to 0..127, dropping the fraction: 1.5 becomes 1 and
    // gives 127, 0.5 gives 63 (63.5 truncated), and -1.0 becomes 0.
    for (const Case& c : {Case{1.5f, 127}, Case{0.5f, 63}, Case{-1.0f, 0}})
    {
        Audio audio;
        audio.SetFile("click.ogg");
        audio.SetPriority(c.priority);
        audio.SetVolume(0.75f);
        audio.SetFlags(Audio::LOOPED);
        Key(audio, Audio::PLAY);
        const uint32_t handle = audio.GetSoundHandle();
        ASSERT_NE(handle, 0u);
        EXPECT_TRUE(sound->IsHandleValid(handle));
        EXPECT_FALSE(sound->IsSoundPaused(handle));
        EXPECT_EQ(sound->GetSoundPriority(handle), c.expected);
        EXPECT_FLOAT_EQ(sound->GetSoundVolume(handle), 0.75f);
        // LOOPED shows on the sound as a loop count of -1.
        EXPECT_EQ(sound->GetLoopCount(handle), -1);
        // Volume acts on the playing sound at once.
        audio.SetVolume(0.2f);
        EXPECT_FLOAT_EQ(sound->GetSoundVolume(handle), 0.2f);
        Key(audio, Audio::STOP);
        EXPECT_EQ(audio.GetSoundHandle(), 0u);
        EXPECT_FALSE(sound->IsHandleValid(handle));
    }
}

TEST_F(AudioActor, ContinualSoundsOutliveTheNextPlayAndTheActor)
{
    uint32_t first = 0, second = 0;
    {
        Audio audio;
        audio.SetFile("click.ogg");
        Key(audio, Audio::PLAY);
        first = audio.GetSoundHandle();
        // Without Continual a second Play stops the first sound.
        Key(audio, Audio::PLAY);
        EXPECT_FALSE(sound->IsHandleValid(first));
        audio.SetFlags(Audio::CONTINUAL | Audio::LOOPED);
        Key(audio, Audio::PLAY);
        first = audio.GetSoundHandle();
        Key(audio, Audio::PLAY);
        second = audio.GetSoundHandle();
        EXPECT_TRUE(sound->IsHandleValid(first));
        EXPECT_TRUE(sound->IsHandleValid(second));
    }
    EXPECT_TRUE(sound->IsHandleValid(second));
    // Continual sounds outlive their actor, so the test stops both itself rather than leaving them
    // playing into the next test.
    sound->StopSound(first, 0);
    sound->StopSound(second, 0);
}

TEST_F(AudioActor, NothingStartsWhileDisabledMarkedOrWithoutAFile)
{
    auto owned = std::make_unique<Audio>();
    Audio* audio = owned.get();
    audio->SetFile("click.ogg");

    // The enabled switch is global to all Audio actors, so it is turned back on at once, before
    // the next case and the next test.
    Audio::SetGlobalEnabled(false);
    Key(*audio, Audio::PLAY);
    EXPECT_EQ(audio->GetSoundHandle(), 0u);
    Audio::SetGlobalEnabled(true);

    // Attributes of 1 also keep Play from starting anything; they are reset to 0 before the next
    // case.
    audio->SetAttributes(1);
    Key(*audio, Audio::PLAY);
    EXPECT_EQ(audio->GetSoundHandle(), 0u);
    audio->SetAttributes(0);

    audio->SetFile("");
    Key(*audio, Audio::PLAY);
    EXPECT_EQ(audio->GetSoundHandle(), 0u);

    audio->SetFile("missing.ogg");
    // Whatever the failed load of the missing file prints is captured and dropped, keeping it out
    // of the test output.
    testing::internal::CaptureStderr();
    Key(*audio, Audio::PLAY);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(audio->GetSoundHandle(), 0u);
}

} // namespace
} // namespace Velk::Testing
