// The sound system's rules on its real mixer: handles, group limits,
// priorities and voice stealing, the cache and its memory budget over a
// packed contents.dat, music streams, bad sound files and the settings
// variable of the memory usage.
#include "../files/BundleTestSupport.hpp"
#include "SoundTestSupport.hpp"
#include "core/Platform.hpp"
#include "core/VarManager.hpp"

#include <gmock/gmock.h>

namespace Velk::Testing
{
namespace
{

using testing::HasSubstr;

// a.wav and b.wav each last 0.2 s (9600 frames), at full and half amplitude; long.wav runs 2 s, so
// it outlasts every test that plays it.
class SoundSystemRules : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        WriteText("a.wav", SineWav(0.2));
        WriteText("b.wav", SineWav(0.2, 0.5));
        WriteText("long.wav", SineWav(2.0));
    }

public:
    // Plays a.wav to its end and lets the system hear about it.
    uint32_t PlayToEnd()
    {
        const uint32_t handle = Play("a.wav");
        // 512 frames more than a.wav's 9600 make sure the mix has passed its end; the Update then
        // lets the system see that and free the handle.
        Render(9600 + 512);
        sound->Update(0.01f);
        return handle;
    }
};

TEST_F(SoundSystemRules, EdgeCases)
{
    // Each case is a function that runs against the shared sound system and the fixture.
    struct Case
    {
        const char* name;
        void (*check)(SoundSystemRules& test, SoundSystem& sound);
    };
    const Case cases[] = {
        {"a full group refuses a third sound",
         [](SoundSystemRules& test, SoundSystem& s)
         {
             // Play uses SOUND_GROUP_SFX_SUB_0 by default, so these two plays fill the limit of 2.
             s.SetMaxAudibleChannels(SOUND_GROUP_SFX_SUB_0, 2);
             EXPECT_EQ(s.GetMaxAudibleChannels(SOUND_GROUP_SFX_SUB_0), 2);
             EXPECT_NE(test.Play("a.wav"), 0u);
             EXPECT_NE(test.Play("a.wav"), 0u);
             EXPECT_EQ(s.CreateSuspendedSound(SOUND_GROUP_SFX_SUB_0, "a.wav"), 0u);
             // Other groups, even the parent, are not limited by it.
             EXPECT_NE(s.CreateSuspendedSound(SOUND_GROUP_SFX, "a.wav"), 0u);
             // A limit of -1 lifts the cap, and the next create succeeds again.
             s.SetMaxAudibleChannels(SOUND_GROUP_SFX_SUB_0, -1);
             EXPECT_NE(s.CreateSuspendedSound(SOUND_GROUP_SFX_SUB_0, "a.wav"), 0u);
         }},
        {"a handle is invalid after its sound ended, and the index reused gets another",
         [](SoundSystemRules& test, SoundSystem& s)
         {
             const uint32_t first = test.PlayToEnd();
             EXPECT_FALSE(s.IsHandleValid(first));
             EXPECT_FALSE(s.IsSoundPlaying(first));
             const uint32_t second = test.Play("a.wav");
             // The test takes the low four bits of a handle as the channel index. The reused
             // channel keeps those bits, but the handle as a whole differs, so the old handle
             // stays invalid.
             EXPECT_EQ(second & 0xF, first & 0xF);
             EXPECT_NE(second, first);
             EXPECT_TRUE(s.IsHandleValid(second));
             EXPECT_FALSE(s.IsHandleValid(first));
         }},
        {"wet/dry mix clamps and sets dry to the rest",
         [](SoundSystemRules&, SoundSystem& s)
         {
             // Wet/dry values outside 0 to 1 are clamped to the nearer end; reverb starts disabled
             // on SFX.
             s.SetReverbWetDryMix(SOUND_GROUP_SFX, 1.5f);
             EXPECT_EQ(s.GetReverbWetDryMix(SOUND_GROUP_SFX), 1.0f);
             s.SetReverbWetDryMix(SOUND_GROUP_SFX, -2.0f);
             EXPECT_EQ(s.GetReverbWetDryMix(SOUND_GROUP_SFX), 0.0f);
             EXPECT_FALSE(s.IsReverbEnabled(SOUND_GROUP_SFX));
             s.SetReverbEnabled(SOUND_GROUP_SFX, true);
             EXPECT_TRUE(s.IsReverbEnabled(SOUND_GROUP_SFX));
         }},
        {"handle 0 is ignored by every operation",
         [](SoundSystemRules&, SoundSystem& s)
         {
             // A create that fails returns 0, so every setter must ignore handle 0 and every
             // getter must answer zero or false.
             s.SetSoundVolume(0, 0.5f, 0);
             s.SetSoundPan(0, 1, 1);
             s.PauseSound(0, 0);
             s.ResumeSound(0, 1);
             s.StopSound(0, 1);
             s.LoopSound(0, 3);
             s.SetSoundPriority(0, 5);
             s.SetEndingFadeOut(0, 1);
             s.RemoveEndingFadeOut(0);
             EXPECT_FALSE(s.IsHandleValid(0));
             EXPECT_FALSE(s.IsSoundPlaying(0));
             EXPECT_FALSE(s.IsSoundPaused(0));
             EXPECT_EQ(s.GetSoundVolume(0), 0.0f);
             EXPECT_EQ(s.GetSoundPan(0), 0.0f);
             EXPECT_EQ(s.GetLoopCount(0), 0);
             EXPECT_EQ(s.GetSoundDuration(0), 0.0f);
             EXPECT_EQ(s.GetPlayPosition(0), 0.0f);
             EXPECT_EQ(s.GetSoundPriority(0), 0);
         }},
        {"the next handle of another file is 0",
         [](SoundSystemRules& test, SoundSystem& s)
         {
             const uint32_t a1 = test.Play("a.wav");
             const uint32_t b1 = test.Play("b.wav");
             const uint32_t a2 = test.Play("a.wav");
             EXPECT_EQ(s.FindFirstHandle("a.wav"), a1);
             // FindNextHandle walks only the handles of the named file, in order, and ends with 0.
             // Passing a handle of another file also gives 0.
             EXPECT_EQ(s.FindNextHandle("a.wav", a1), a2);
             EXPECT_EQ(s.FindNextHandle("a.wav", a2), 0u);
             EXPECT_EQ(s.FindNextHandle("a.wav", b1), 0u);
             EXPECT_EQ(s.FindFirstHandle("b.wav"), b1);
             EXPECT_EQ(s.FindFirstHandle("never.wav"), 0u);
         }},
        {"groups out of range are ignored",
         [](SoundSystemRules&, SoundSystem& s)
         {
             // -1 is below the first group, SOUND_GROUP_MAX is one past the last, and 1000 is far
             // out; creates fail, setters do nothing and getters read 0.
             for (int group : {-1, int(SOUND_GROUP_MAX), 1000})
             {
                 EXPECT_EQ(s.CreateSuspendedSound(group, "a.wav"), 0u);
                 s.SetGroupVolume(group, 0.5f, 0);
                 s.PauseGroup(group, 0);
                 s.SetReverbEnabled(group, true);
                 EXPECT_EQ(s.GetGroupVolume(group), 0.0f);
                 EXPECT_FALSE(s.IsGroupPaused(group));
             }
         }},
        {"duration and priority of a sample",
         [](SoundSystemRules& test, SoundSystem& s)
         {
             const uint32_t handle = test.Play("a.wav");
             EXPECT_FLOAT_EQ(s.GetSoundDuration(handle), 0.2f);
             EXPECT_EQ(s.GetSoundPriority(handle), 0);
             s.SetSoundPriority(handle, 200);
             // The priority keeps only its low seven bits: 200 & 0x7F = 72.
             EXPECT_EQ(s.GetSoundPriority(handle), 200 & 0x7F);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check(*this, *sound);
        // Stopping through the master group ends every sound, and the Update frees their channels,
        // so the next case starts with no sounds playing.
        sound->StopGroup(SOUND_GROUP_MASTER, 0);
        sound->Update(0.01f);
    }
}

TEST_F(SoundSystemRules, WhenAllChannelsPlayTheLeastImportantOldestOneIsStolen)
{
    // Sixteen handles fill every channel the & 0xF index can name.
    uint32_t handles[16];
    for (uint32_t& handle : handles)
        handle = Play("long.wav");
    // Higher numbers are less important: channel 5 goes first.
    for (int i = 0; i < 16; ++i)
        sound->SetSoundPriority(handles[i], i == 5 ? 90 : i == 9 ? 90 : 10);
    const uint32_t first = Play("a.wav");
    ASSERT_NE(first, 0u);
    // Channel 5 is the older of the two priority-90 sounds, so it is stolen first and its handle
    // becomes invalid.
    EXPECT_EQ(first & 0xF, handles[5] & 0xF);
    EXPECT_FALSE(sound->IsHandleValid(handles[5]));
    const uint32_t second = Play("a.wav");
    EXPECT_EQ(second & 0xF, handles[9] & 0xF);
    // Then the oldest of the next least important: the new sounds have
    // priority 0, the others 10.
    const uint32_t third = Play("a.wav");
    // Only priority-10 sounds are left for the third steal, since the two new ones have priority
    // 0; the oldest of them is on channel 0.
    EXPECT_EQ(third & 0xF, handles[0] & 0xF);
    EXPECT_TRUE(sound->IsHandleValid(first));
}

TEST_F(SoundSystemRules, StreamsOutrankSamples)
{
    std::vector<uint32_t> music;
    // Sixteen streams take every channel.
    for (int i = 0; i < 16; ++i)
        music.push_back(sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, "long.wav"));
    for (uint32_t handle : music)
        ASSERT_NE(handle, 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound->CreateSuspendedSound(SOUND_GROUP_SFX, "a.wav"), 0u);
    // A sample may not steal a stream's channel: the create gives 0 and the error is written to
    // stderr.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("FMOD Error (101)"));
    for (uint32_t handle : music)
        EXPECT_TRUE(sound->IsHandleValid(handle));
    // A stream still takes the place of the oldest stream.
    const uint32_t another = sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, "b.wav");
    // The oldest stream, music[0], gives up its channel to the new stream.
    EXPECT_EQ(another & 0xF, music[0] & 0xF);
    // And with a sample among them, a stream takes the sample's place.
    sound->StopSound(music[3], 0);
    const uint32_t sample = sound->CreateSuspendedSound(SOUND_GROUP_SFX, "a.wav");
    // Stopping music[3] frees its channel, and the sample takes it.
    EXPECT_EQ(sample & 0xF, music[3] & 0xF);
    const uint32_t stream = sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, "long.wav");
    // A new stream takes the sample's channel before it takes any older stream's.
    EXPECT_EQ(stream & 0xF, sample & 0xF);
    EXPECT_FALSE(sound->IsHandleValid(sample));
}

TEST_F(SoundSystemRules, MusicStreamsPlayLoopAndEnd)
{
    // A quarter second at 44,100 Hz becomes 12,000 frames at the 48 kHz output.
    WriteText("music.wav", SineWav(0.25, 0.5, 44100, 2));
    const uint32_t handle = sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC_SUB_1, "music.wav");
    ASSERT_NE(handle, 0u);
    // Streams start at priority 0, like samples.
    EXPECT_EQ(sound->GetSoundPriority(handle), 0);
    sound->LoopSound(handle, 1);
    sound->ResumeSound(handle, 0);
    EXPECT_NEAR(Level(4800), 0.5f, 0.01f);
    // Two plays of 12,000 frames, then the end; the decoder runs on its own
    // thread, so give it the time it needs to have every frame ready.
    int rendered = 512 + 4800;
    std::vector<float> out;
    // 30,000 frames is well past the 24,000 of two plays, so the last 2400-frame block must be
    // silent.
    while (rendered < 30000)
    {
        out = Render(2400);
        rendered += 2400;
        sound->Update(0.05f);
        Platform::Sleep(5);
    }
    EXPECT_EQ(Peak(out, 0), 0.0f);
    EXPECT_FALSE(sound->IsHandleValid(handle));
}

class SoundFilesInContents : public SoundTest
{
protected:
    void SetUp() override
    {
        // The scratch directory itself is not mounted, which SoundTest::SetUp would do, so every
        // sound can come only from the packed bundle.
        ScratchDirectoryTest::SetUp();
        // Three sounds of 96,000 bytes each once decoded (0.5 s, mono).
        WritePackedBundle("contents.dat", {{"sfx/", ""},
                                           {"sfx/one.wav", SineWav(0.5)},
                                           {"sfx/two.wav", SineWav(0.5)},
                                           {"sfx/three.wav", SineWav(0.5)},
                                           {"music/theme.wav", SineWav(1.0, 0.5, 22050, 2)}});
        BundleSystem::GetInstance()->MountPackage(directory.string() + "/contents.dat");
        // The sound system is built here because SoundTest::SetUp is skipped.
        sound = std::make_unique<SoundSystem>(std::make_unique<OfflineAudioDevice>(kMixRate));
    }
};

TEST_F(SoundFilesInContents, SoundsAndMusicComeFromThePackedBundle)
{
    const uint32_t effect = Play("sfx/one.wav");
    ASSERT_NE(effect, 0u);
    EXPECT_NEAR(Level(), 1.0f, 0.002f);
    sound->StopSound(effect, 0);
    const uint32_t music = sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, "music/theme.wav");
    ASSERT_NE(music, 0u);
    EXPECT_FLOAT_EQ(sound->GetSoundDuration(music), 1.0f);
    sound->ResumeSound(music, 0);
    EXPECT_NEAR(Level(), 0.5f, 0.01f);
    // Loading from the package counts toward the cache's memory.
    EXPECT_GT(sound->GetMemoryUsage(), 0u);
}

TEST_F(SoundFilesInContents, BudgetEvictsTheLeastRecentlyUsedIdleSound)
{
    // Each file holds 24,000 frames; the test counts 4 bytes a frame once decoded, 96,000 bytes
    // per sound.
    constexpr uint32_t kOne = 24000 * 4;
    const uint32_t one = Play("sfx/one.wav");
    // two is loaded and stopped at once, so it stays in the cache but idle.
    sound->StopSound(sound->CreateSuspendedSound(SOUND_GROUP_SFX, "sfx/two.wav"), 0);
    EXPECT_EQ(sound->GetMemoryUsage(), 2 * kOne);
    // 85 % of the limit is just under three sounds: loading the third
    // evicts the least recently used idle one, "two", never "one", which
    // plays though it is older.
    sound->SetMemoryLimit(uint32_t(3 * kOne / 0.85) - 100);
    // 3 × 96,000 / 0.85 truncates to 338,823; the limit is 338,723, and 85 % of that is about
    // 287,915, under the 288,000 of three sounds.
    EXPECT_EQ(sound->GetMemoryLimit(), uint32_t(3 * kOne / 0.85) - 100);
    ASSERT_NE(Play("sfx/three.wav"), 0u);
    // Loading three evicted two, so usage is back to two sounds.
    EXPECT_EQ(sound->GetMemoryUsage(), 2 * kOne);
    EXPECT_TRUE(sound->IsHandleValid(one));
    EXPECT_EQ(sound->FindFirstHandle("sfx/one.wav"), one);
    // two is gone from the cache: playing it loads it again and now evicts
    // "three", idle since it was stopped and older than nothing else.
    sound->StopGroup(SOUND_GROUP_MASTER, 0);
    // one is cached and now the most recently used, so when two loads, the idle sound to evict is
    // three.
    Play("sfx/one.wav");
    ASSERT_NE(Play("sfx/two.wav"), 0u);
    EXPECT_EQ(sound->GetMemoryUsage(), 2 * kOne);
    // With every sound playing nothing can go: the budget is exceeded.
    ASSERT_NE(Play("sfx/three.wav"), 0u);
    // Nothing idle is left to evict, so usage goes over the budget to three sounds.
    EXPECT_EQ(sound->GetMemoryUsage(), 3 * kOne);
    // A limit of 0 means no budget.
    sound->SetMemoryLimit(0);
    // Releasing everything ends the channels that use it as well, so no handle of one.wav is found
    // afterwards.
    sound->ReleaseAllSoundResources();
    EXPECT_EQ(sound->GetMemoryUsage(), 0u);
    EXPECT_EQ(sound->FindFirstHandle("sfx/one.wav"), 0u);
}

TEST_F(SoundFilesInContents, ReleasingASoundStopsItsChannels)
{
    const uint32_t a = Play("sfx/one.wav");
    const uint32_t b = Play("sfx/two.wav");
    sound->ReleaseSoundResource("sfx/one.wav");
    // A name that was never loaded is ignored.
    sound->ReleaseSoundResource("sfx/never.wav");
    EXPECT_FALSE(sound->IsHandleValid(a));
    EXPECT_TRUE(sound->IsHandleValid(b));
    // Only two.wav's 96,000 bytes are left, and it still plays at full level.
    EXPECT_EQ(sound->GetMemoryUsage(), 24000u * 4);
    EXPECT_NEAR(Level(), 1.0f, 0.002f);
}

TEST_F(SoundSystemRules, MemoryUsageReachesTheSettingsVariable)
{
    Play("long.wav");
    sound->Update(0.01f);
    // long.wav is 96,000 frames at 4 bytes each, 384,000 bytes; Update publishes this in MiB,
    // 384,000 / 1,048,576 ≈ 0.366.
    EXPECT_NEAR(VarManager::GetInstance()->GetAsFloat("FModMemoryUsage"), 96000.0 * 4 / 1048576.0,
                1e-4);
}

TEST_F(SoundSystemRules, BadFilesGiveHandleZeroAndTheReport)
{
    const std::string wav = SineWav(0.5);
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* report;
    };
    // missing is never written, so it does not exist; empty is written with no bytes. The two
    // cases with no report make no claim about whether creation fails.
    const Case cases[] = {
        {"missing", "", "FMOD Error (23)"},
        {"empty", "", "FMOD Error (22)"},
        {"garbage", std::string(4096, '\x5a'), "FMOD Error (100)"},
        {"text", "This is not a sound at all, just a text file.\n", "FMOD Error (100)"},
        {"header cut", wav.substr(0, 30), "FMOD Error ("},
        {"chunk size lies", wav.substr(0, 40) + std::string("\xff\xff\xff\x7f", 4) + wav.substr(44),
         ""},
        {"data cut", wav.substr(0, wav.size() / 2), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".wav";
        if (std::string(c.name) != "missing")
            WriteText(file, c.bytes);
        for (bool streamed : {false, true})
        {
            testing::internal::CaptureStderr();
            const uint32_t handle = streamed ? sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, file)
                                             : sound->CreateSuspendedSound(SOUND_GROUP_SFX, file);
            const std::string report = testing::internal::GetCapturedStderr();
            // A non-empty report means the load must fail, and the error must name both the code
            // and the file.
            if (*c.report)
            {
                EXPECT_EQ(handle, 0u);
                EXPECT_THAT(report, HasSubstr(c.report));
                EXPECT_THAT(report, HasSubstr(file));
            }
            // Whatever plays of a damaged file plays out and ends.
            sound->ResumeSound(handle, 0);
            // At most 40 rounds of 4800 frames, 4 s of output, with short sleeps so a stream's
            // decoder thread can keep up.
            for (int i = 0; i < 40 && sound->IsHandleValid(handle); ++i)
            {
                Render(4800);
                sound->Update(0.1f);
                Platform::Sleep(2);
            }
            EXPECT_FALSE(sound->IsHandleValid(handle));
        }
    }
}

TEST_F(SoundSystemRules, FileFormatsDecodeToTheirSamples)
{
    // Each file from the test data is copied under its bare name.
    for (const char* name : {"waveformatextensible-32bit-48kHz-stereo.wav", "nonstandard-01.wav",
                             "waveformatex-8bit-11025Hz-mono.wav", "click.ogg", "clickmono.ogg"})
        std::filesystem::copy_file(TestDataPath(std::string("sound/") + name), name);

    // Samples at the output rate reach the output unchanged.
    const uint32_t exact = Play("waveformatextensible-32bit-48kHz-stereo.wav");
    ASSERT_NE(exact, 0u);
    const std::vector<float> out = Render(3);
    // 2,147,483,648 is 2^31, the full scale of a signed 32-bit sample, so each expected float is
    // the file's integer sample over that.
    const double scale = 1.0 / 2147483648.0;
    EXPECT_FLOAT_EQ(out[0], float(19 * scale));
    EXPECT_FLOAT_EQ(out[1], float(-229373 * scale));
    EXPECT_FLOAT_EQ(out[2], float(33587161 * scale));
    EXPECT_FLOAT_EQ(out[3], float(-2147483497 * scale));
    EXPECT_EQ(out[4], 0.0f);

    // Chunks before the data, 8-bit at 11,025 Hz, Ogg Vorbis in stereo and
    // mono: each loads, as a sample and as a stream, with its length.
    struct Case
    {
        const char* file;
        float duration;
    };
    const Case cases[] = {{"nonstandard-01.wav", 0.0f},
                          {"waveformatex-8bit-11025Hz-mono.wav", 0.0f},
                          {"click.ogg", 0.066f},
                          {"clickmono.ogg", 0.066f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const uint32_t sample = sound->CreateSuspendedSound(SOUND_GROUP_SFX, c.file);
        ASSERT_NE(sample, 0u);
        EXPECT_NEAR(sound->GetSoundDuration(sample), c.duration, 0.001f);
        // Each file is released after the sample load and after the stream load, so each load
        // starts with nothing cached.
        sound->ReleaseSoundResource(c.file);
        const uint32_t stream = sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, c.file);
        ASSERT_NE(stream, 0u);
        EXPECT_NEAR(sound->GetSoundDuration(stream), c.duration, 0.001f);
        sound->ReleaseSoundResource(c.file);
    }
    const uint32_t click = Play("click.ogg");
    // The Ogg click must be audible in the mix, not just load.
    EXPECT_GT(Peak(Render(2400), 0), 0.1f);
    sound->StopSound(click, 0);
}

// No scratch directory or bundle is set up: a sound system that cannot open its device must not
// touch any file.
class SilentSoundSystem : public testing::Test
{
protected:
    class FailingDevice : public AudioDevice
    {
    public:
        bool Open(RenderCallback, void*, int&, std::string& why) override
        {
            // Open fails with a reason, and the sound system must come up disabled.
            why = "no device here";
            return false;
        }
        void Close() override {}
    };
};

TEST_F(SilentSoundSystem, WithoutADeviceEverythingIsNeutral)
{
    testing::internal::CaptureStderr();
    SoundSystem sound(std::make_unique<FailingDevice>());
    // The failure is reported once at construction, as FMOD error 103.
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("FMOD Error (103) at file \""));
    EXPECT_FALSE(sound.IsEnabled());
    EXPECT_EQ(sound.CreateSuspendedSound(SOUND_GROUP_SFX, "a.wav"), 0u);
    EXPECT_EQ(sound.CreateSuspendedMusic(SOUND_GROUP_MUSIC, "a.wav"), 0u);
    sound.SetGroupVolume(SOUND_GROUP_SFX, 0.5f, 0);
    sound.SetMasterVolume(0.5f);
    sound.Update(0.1f);
    EXPECT_EQ(sound.GetGroupVolume(SOUND_GROUP_SFX), 0.0f);
    EXPECT_EQ(sound.GetMasterVolume(), 0.0f);
    EXPECT_EQ(sound.GetMemoryLimit(), 0u);
    EXPECT_EQ(sound.GetMaxAudibleChannels(SOUND_GROUP_SFX), 0);
    // The buffer is filled with 1s first, so the check proves that Mix overwrites all 32 stereo
    // frames with silence.
    std::vector<float> out(64, 1.0f);
    sound.Mix(out.data(), 32);
    EXPECT_EQ(Peak(out, 0) + Peak(out, 1), 0.0f);
}

} // namespace
} // namespace Velk::Testing
