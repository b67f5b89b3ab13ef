// What the mixer really outputs: levels through the group tree, paused
// starts, fades, group pauses, reverb tails and panning, measured on the
// samples mixed offline.
#include "SoundTestSupport.hpp"

namespace Velk::Testing
{
namespace
{

// Every test in this fixture gets sine.wav: two seconds of a 1000 Hz sine at amplitude 1, mono, at
// the 48,000 Hz mix rate, written into the scratch directory that SoundTest::SetUp mounts.
class MixerOutput : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        WriteText("sine.wav", SineWav(2.0));
    }
};

// One row of the level table: a gain at each of the four levels a sound passes through, and the
// peak the mix should show, which is the product of the four.
struct LevelCase
{
    const char* name;
    float soundVolume;
    int group;
    float groupVolume;
    float parentVolume;
    float masterVolume;
    float expected;
};

TEST_F(MixerOutput, VolumesMultiplyDownTheGroupTree)
{
    // In "all four", 0.5 × 0.5 × 0.5 × 0.5 = 0.0625; "group silent" shows that a zero group gain
    // silences the sound whatever the other gains are.
    const LevelCase cases[] = {
        {"full", 1, SOUND_GROUP_SFX_SUB_0, 1, 1, 1, 1},
        {"half in half", 0.5f, SOUND_GROUP_SFX_SUB_0, 0.5f, 1, 1, 0.25f},
        {"half under half parent", 0.5f, SOUND_GROUP_SFX_SUB_3, 1, 0.5f, 1, 0.25f},
        {"all four", 0.5f, SOUND_GROUP_UI_SUB_1, 0.5f, 0.5f, 0.5f, 0.0625f},
        {"group silent", 1, SOUND_GROUP_MUSIC_SUB_0, 0, 1, 1, 0},
    };
    for (const LevelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The parent's gain is set as well, so each case checks the sound, its group, the group's
        // parent and the master together.
        const int parent = Mixer::GetParent(c.group);
        sound->SetGroupVolume(c.group, c.groupVolume, 0);
        sound->SetGroupVolume(parent, c.parentVolume, 0);
        sound->SetMasterVolume(c.masterVolume);
        const uint32_t handle = Play("sine.wav", c.group);
        ASSERT_NE(handle, 0u);
        // The sound is already playing when its volume drops, but Level renders 512 frames before
        // it measures, so the short gain ramp has settled.
        sound->SetSoundVolume(handle, c.soundVolume, 0);
        EXPECT_NEAR(Level(), c.expected, 0.002f);
        // Every gain is put back to 1 and the sound is stopped, so each case starts from a unity
        // mix.
        sound->StopSound(handle, 0);
        sound->SetGroupVolume(c.group, 1, 0);
        sound->SetGroupVolume(parent, 1, 0);
        sound->SetMasterVolume(1);
    }
}

TEST_F(MixerOutput, PausedStartIsSilentUntilResumed)
{
    const uint32_t handle = sound->CreateSuspendedSound(SOUND_GROUP_SFX, "sine.wav");
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(sound->IsSoundPaused(handle));
    EXPECT_EQ(Level(), 0.0f);
    EXPECT_EQ(sound->GetPlayPosition(handle), 0.0f);
    sound->ResumeSound(handle, 0);
    EXPECT_FALSE(sound->IsSoundPaused(handle));
    EXPECT_NEAR(Level(), 1.0f, 0.002f);
    // Level rendered 512 + 4800 = 5312 frames, about 0.11 s, so the play position has moved past
    // 0.1 s.
    EXPECT_GT(sound->GetPlayPosition(handle), 0.1f);
}

TEST_F(MixerOutput, VolumeFadeFollowsItsCurveInHalfSecondSteps)
{
    const uint32_t handle = Play("sine.wav");
    // Infinite looping keeps the two-second sine alive through the whole two-second fade and past
    // it.
    sound->LoopSound(handle, -1);
    sound->SetSoundVolume(handle, 0, 2);
    // The fade is not linear: each expected value is the previous one times the linear fraction
    // left, 1 × 0.75, 0.75 × 0.5, 0.375 × 0.25, then 0.
    for (float expected : {0.75f, 0.375f, 0.09375f, 0.0f})
    {
        sound->Update(0.5f);
        EXPECT_FLOAT_EQ(sound->GetSoundVolume(handle), expected);
        EXPECT_NEAR(Level(2400), expected, 0.002f);
    }
    sound->Update(0.5f);
    // Fading to zero volume leaves the handle alive; only a stop fade frees it.
    EXPECT_TRUE(sound->IsHandleValid(handle));
    EXPECT_EQ(sound->GetSoundVolume(handle), 0.0f);
}

TEST_F(MixerOutput, StopFadeIsLinearAndFreesTheHandle)
{
    const uint32_t handle = Play("sine.wav");
    sound->LoopSound(handle, -1);
    sound->StopSound(handle, 1);
    // The stop fade drops in straight steps: 1 s split into 0.25 s updates gives 0.75, 0.5 and
    // 0.25.
    for (float expected : {0.75f, 0.5f, 0.25f})
    {
        sound->Update(0.25f);
        EXPECT_TRUE(sound->IsHandleValid(handle));
        EXPECT_NEAR(Level(2400), expected, 0.002f);
    }
    sound->Update(0.25f);
    EXPECT_FALSE(sound->IsHandleValid(handle));
    EXPECT_EQ(Level(), 0.0f);
}

TEST_F(MixerOutput, FadeInAndPauseFadeShapeTheLevel)
{
    const uint32_t handle = sound->CreateSuspendedSound(SOUND_GROUP_SFX, "sine.wav");
    sound->LoopSound(handle, -1);
    sound->ResumeSound(handle, 1);
    // A fade-in starts from zero, so nothing sounds before the first Update.
    EXPECT_EQ(Level(), 0.0f);
    sound->Update(0.5f);
    EXPECT_NEAR(Level(2400), 0.5f, 0.002f);
    sound->Update(0.5f);
    EXPECT_NEAR(Level(2400), 1.0f, 0.002f);
    sound->PauseSound(handle, 1);
    sound->Update(0.25f);
    EXPECT_NEAR(Level(2400), 0.75f, 0.002f);
    // The pause fade is a quarter done, so the sound counts as playing until the full second has
    // passed.
    EXPECT_FALSE(sound->IsSoundPaused(handle));
    sound->Update(0.75f);
    EXPECT_TRUE(sound->IsSoundPaused(handle));
    EXPECT_EQ(Level(), 0.0f);
}

TEST_F(MixerOutput, EndingFadeOutFollowsTheTimeLeft)
{
    const uint32_t handle = Play("sine.wav");
    sound->SetEndingFadeOut(handle, 1);
    // Two seconds long: half a second in, more than the fade-out is left.
    Render(24000);
    sound->Update(0.01f);
    EXPECT_NEAR(Level(2400), 1.0f, 0.002f);
    // At 1.5 s half of the fade-out time is left, so half the level.
    Render(72000 - 24000 - 2912);
    sound->Update(0.01f);
    // The comma operator throws the first 256 frames away and measures the next 480; the level
    // keeps falling over those 736 frames, hence the wider 0.02 tolerance.
    EXPECT_NEAR(Peak((Render(256), Render(480)), 0), 0.5f, 0.02f);
    // A sound with loops to play is not faded, nor one without a fade-out.
    sound->LoopSound(handle, 1);
    sound->Update(0.01f);
    EXPECT_NEAR(Peak((Render(256), Render(480)), 0), 1.0f, 0.002f);
    sound->LoopSound(handle, 0);
    sound->RemoveEndingFadeOut(handle);
    sound->Update(0.01f);
    EXPECT_NEAR(Peak((Render(256), Render(480)), 0), 1.0f, 0.002f);
}

TEST_F(MixerOutput, PanFadeMovesTheSoundAcross)
{
    const uint32_t handle = Play("sine.wav");
    sound->SetSoundPan(handle, 1, 1);
    sound->Update(0.5f);
    // After half of the one-second pan fade, the pan is halfway from 0 to 1.
    EXPECT_FLOAT_EQ(sound->GetSoundPan(handle), 0.5f);
    const std::vector<float> half = (Render(512), Render(2400));
    // Panning right lowers only the left side, here to 0.5, and leaves the right side at full
    // level.
    EXPECT_NEAR(Peak(half, 0), 0.5f, 0.002f);
    EXPECT_NEAR(Peak(half, 1), 1.0f, 0.002f);
    sound->Update(0.5f);
    EXPECT_FLOAT_EQ(sound->GetSoundPan(handle), 1.0f);
    EXPECT_EQ(Peak((Render(512), Render(2400)), 0), 0.0f);
}

TEST_F(MixerOutput, GroupPauseSilencesAndHoldsEveryDescendant)
{
    // deep sits two levels under SFX, direct sits in SFX itself, and elsewhere is in UI at a
    // quarter volume, so it marks what a pause of SFX must leave alone.
    const uint32_t deep = Play("sine.wav", SOUND_GROUP_SFX_SUB_2);
    const uint32_t direct = Play("sine.wav", SOUND_GROUP_SFX);
    const uint32_t elsewhere = Play("sine.wav", SOUND_GROUP_UI);
    sound->SetSoundVolume(elsewhere, 0.25f, 0);
    Render(4800);
    sound->PauseGroup(SOUND_GROUP_SFX, 0);
    EXPECT_TRUE(sound->IsGroupPaused(SOUND_GROUP_SFX));
    // The paused flag belongs to the group that was paused; its descendants are held but do not
    // report as paused.
    EXPECT_FALSE(sound->IsGroupPaused(SOUND_GROUP_SFX_SUB_2));
    EXPECT_NEAR(Level(), 0.25f, 0.002f);
    const float held = sound->GetPlayPosition(deep);
    Render(9600);
    EXPECT_EQ(sound->GetPlayPosition(deep), held);
    // Both SFX sounds started together and were held at the same moment, so their positions match
    // exactly.
    EXPECT_EQ(sound->GetPlayPosition(direct), held);
    EXPECT_GT(sound->GetPlayPosition(elsewhere), held);
    sound->ResumeGroup(SOUND_GROUP_SFX, 0);
    // The two held sounds are in step again; the third has moved on.
    EXPECT_GT(Level(), 1.7f);
    EXPECT_GT(sound->GetPlayPosition(deep), held);
}

TEST_F(MixerOutput, EnabledReverbLeavesATailBypassedNone)
{
    WriteText("burst.wav", SineWav(0.1));
    // Bypassed runs first, so the reverb is left enabled when the loop ends and the cut-off check
    // below has a tail to cut.
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled ? "enabled" : "bypassed");
        sound->SetReverbEnabled(SOUND_GROUP_AMBIENT, enabled);
        sound->SetReverbRoomSize(SOUND_GROUP_AMBIENT, 0.8f);
        const uint32_t handle = Play("burst.wav", SOUND_GROUP_AMBIENT_SUB_0);
        ASSERT_NE(handle, 0u);
        // The burst is 0.1 s = 4800 frames. The extra 256 frames carry the mix past its end, and
        // the Update lets the system free the handle.
        Render(4800 + 256);
        sound->Update(0.01f);
        EXPECT_FALSE(sound->IsHandleValid(handle));
        const std::vector<float> tail = Render(9600);
        // Any output after the sound is gone can only be reverb: some must reach both channels
        // when the reverb is on, and none at all when it is bypassed.
        if (enabled)
        {
            EXPECT_GT(Peak(tail, 0), 0.01f);
            EXPECT_GT(Peak(tail, 1), 0.01f);
        }
        else
            EXPECT_EQ(Peak(tail, 0) + Peak(tail, 1), 0.0f);
    }
    // Turning it off cuts the tail at once.
    sound->SetReverbEnabled(SOUND_GROUP_AMBIENT, false);
    const std::vector<float> after = Render(512);
    EXPECT_EQ(Peak(after, 0), 0.0f);
}

TEST_F(MixerOutput, PanSendsTheSoundToOneSide)
{
    // A stereo copy of the sine checks that panning treats both of a stereo file's channels the
    // same way as a mono file.
    WriteText("stereo.wav", SineWav(2.0, 1.0, kMixRate, 2));
    for (const char* file : {"sine.wav", "stereo.wav"})
    {
        SCOPED_TRACE(file);
        const uint32_t handle = Play(file);
        sound->SetSoundPan(handle, -1, 0);
        // 512 frames are rendered and discarded after each pan change, so the ramp is done before
        // the measurement.
        Render(512);
        const std::vector<float> left = Render(4800);
        EXPECT_NEAR(Peak(left, 0), 1.0f, 0.002f);
        EXPECT_EQ(Peak(left, 1), 0.0f);
        sound->SetSoundPan(handle, 0.5f, 0);
        Render(512);
        const std::vector<float> half = Render(4800);
        EXPECT_NEAR(Peak(half, 0), 0.5f, 0.002f);
        EXPECT_NEAR(Peak(half, 1), 1.0f, 0.002f);
        sound->StopSound(handle, 0);
    }
}

TEST_F(MixerOutput, LoopCountPlaysTheSoundThatManyMoreTimes)
{
    // 0.05 s is 2400 frames per play.
    WriteText("short.wav", SineWav(0.05));
    const uint32_t handle = Play("short.wav");
    sound->LoopSound(handle, 2);
    EXPECT_EQ(sound->GetLoopCount(handle), 2);
    Render(2400 * 2 + 100);
    // Two restarts have used up both loops by frame 4900, and the third play is 100 frames in.
    EXPECT_EQ(sound->GetLoopCount(handle), 0);
    sound->Update(0.01f);
    EXPECT_TRUE(sound->IsHandleValid(handle));
    std::vector<float> rest = Render(2400);
    // The third play has 2300 frames left, so the first 2000 frames are still loud and everything
    // from frame 2300 on is silent.
    EXPECT_GT(Peak(rest, 0, 0, 2000), 0.9f);
    EXPECT_EQ(Peak(rest, 0, 2400 - 100), 0.0f);
    sound->Update(0.01f);
    EXPECT_FALSE(sound->IsHandleValid(handle));
}

TEST_F(MixerOutput, OtherRatesAreConvertedToTheOutputRate)
{
    for (int rate : {22050, 44100})
    {
        SCOPED_TRACE(rate);
        const std::string name = "rate" + std::to_string(rate) + ".wav";
        // One second at half amplitude, sampled at a rate other than the 48 kHz of the output.
        WriteText(name, SineWav(1.0, 0.5, rate));
        for (bool streamed : {false, true})
        {
            const uint32_t handle = streamed ? sound->CreateSuspendedMusic(SOUND_GROUP_MUSIC, name)
                                             : sound->CreateSuspendedSound(SOUND_GROUP_SFX, name);
            ASSERT_NE(handle, 0u);
            // The duration is reported in seconds of the file, not in output frames, for both the
            // resampled sample and the stream.
            EXPECT_NEAR(sound->GetSoundDuration(handle), 1.0f, 0.002f);
            sound->ResumeSound(handle, 0);
            // The 0.01 tolerance allows for resampled peaks that can fall between the source
            // samples.
            EXPECT_NEAR(Level(9600), 0.5f, 0.01f);
            sound->StopSound(handle, 0);
        }
    }
}

} // namespace
} // namespace Velk::Testing
