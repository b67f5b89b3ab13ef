/*
 * Checks that the Movie and Audio actors and their action animators are registered under their
 * archive names, that new actors start with the expected defaults and enum values, and that both
 * actors survive a write to text and a read back. The round trip covers plain properties and the
 * keys of the "Action" animator. The three tests share no state; each builds its own objects.
 */
#include "media/Audio.hpp"
#include "media/Movie.hpp"

#include "objects/ClassRegistry.hpp"
#include "scene/AnimationTestSupport.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Velk::Testing
{
namespace
{

// For each class, three things must agree: the name ClassInfo reports, the ClassInfo the registry
// finds under that name, and the ClassInfo of an instance made from it.
TEST(MediaClasses, TheActionAnimatorsHaveTheirArchiveNames)
{
    struct Case
    {
        ClassInfo* info;
        const char* name;
    };
    const Case cases[] = {
        {&MovieActionAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::Movie::Action>"},
        {&AudioActionAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::Audio::Action>"},
        {&Movie::GetStaticClassInfo(), "Velk::Movie"},
        {&Audio::GetStaticClassInfo(), "Velk::Audio"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.info->GetClassName(), c.name);
        EXPECT_EQ(ClassRegistry::GetInstance()->FindClass(c.name), c.info) << c.name;
        std::unique_ptr<Object> instance(c.info->CreateInstance());
        EXPECT_EQ(instance->GetClassInfo(), c.info) << c.name;
    }
    // Both action animators derive directly from Animator, not through another animator class.
    EXPECT_EQ(MovieActionAnimator::GetStaticClassInfo().GetBaseClassInfo(),
              &Animator::GetStaticClassInfo());
    EXPECT_EQ(AudioActionAnimator::GetStaticClassInfo().GetBaseClassInfo(),
              &Animator::GetStaticClassInfo());
}

TEST(MediaClasses, DefaultsAndConstants)
{
    Movie movie;
    EXPECT_EQ(movie.GetAction(), Movie::PLAY);
    EXPECT_EQ(movie.GetFlags(), 0u);
    EXPECT_EQ(movie.GetFile(), "");
    EXPECT_EQ(movie.GetSize().x, 100.0f);
    EXPECT_EQ(movie.GetHitTestMethod(), HIT_TEST_BOUNDING_RECT);
    EXPECT_EQ(movie.GetMovieTexture(), nullptr);
    // With each value one decimal digit, 12 pins PLAY to 0, PAUSE to 1 and STOP to 2 in one check.
    EXPECT_EQ(int(Movie::PLAY) * 100 + int(Movie::PAUSE) * 10 + int(Movie::STOP), 12);
    EXPECT_EQ(int(Movie::LOOPED), 1);

    Audio audio;
    EXPECT_EQ(audio.GetAction(), Audio::PLAY);
    EXPECT_EQ(audio.GetFlags(), 0u);
    EXPECT_FLOAT_EQ(audio.GetFadeTime(), 0.0f);
    EXPECT_FLOAT_EQ(audio.GetVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio.GetPan(), 0.0f);
    EXPECT_FLOAT_EQ(audio.GetPriority(), 0.5f);
    EXPECT_EQ(audio.GetGroup(), SOUND_GROUP_SFX_SUB_0);
    EXPECT_EQ(audio.GetSoundHandle(), 0u);
    EXPECT_EQ(int(Audio::STOP), 1);
    // Shift binds tighter than |, so each flag lands in its own hex digit: 0x421 means CONTINUAL
    // 1, STREAMED 2 and LOOPED 4, as long as each fits in four bits.
    EXPECT_EQ(int(Audio::CONTINUAL) | int(Audio::STREAMED) << 4 | int(Audio::LOOPED) << 8, 0x421);
}

TEST(MediaClasses, ActionKeysAndPropertiesRoundTripThroughArchives)
{
    Movie movie;
    movie.SetFile("intro.ogv");
    movie.SetFlags(Movie::LOOPED);
    // Create("Action") has to give the typed animator of that class; the dynamic_cast returns null
    // for any other kind.
    auto* movieKeys = dynamic_cast<MovieActionAnimator*>(movie.animators.Create("Action"));
    ASSERT_NE(movieKeys, nullptr);
    movieKeys->SetKey(10, 0, Movie::PLAY);
    movieKeys->SetKey(30, 0, Movie::PAUSE);
    movieKeys->SetKey(40, 0, Movie::STOP);

    Audio audio;
    audio.SetFile("click.ogg");
    audio.SetGroup(SOUND_GROUP_UI_SUB_1);
    audio.SetVolume(0.25f);
    auto* audioKeys = dynamic_cast<AudioActionAnimator*>(audio.animators.Create("Action"));
    ASSERT_NE(audioKeys, nullptr);
    audioKeys->SetKey(20, 0, Audio::PLAY);
    audioKeys->SetKey(25, 0, Audio::STOP);

    // The text is read back into a new object. Writing the copy must reproduce the same text, so
    // the copy has nothing added or lost.
    const std::string movieText = WriteText(movie);
    std::unique_ptr<Movie> movieCopy = ReadTextAs<Movie>(movieText);
    ASSERT_NE(movieCopy, nullptr) << movieText;
    EXPECT_EQ(movieCopy->GetFile(), "intro.ogv");
    EXPECT_EQ(movieCopy->GetFlags(), unsigned(Movie::LOOPED));
    EXPECT_EQ(WriteText(*movieCopy), movieText);
    auto* copiedMovieKeys = dynamic_cast<MovieActionAnimator*>(movieCopy->animators.Find("Action"));
    ASSERT_NE(copiedMovieKeys, nullptr);
    // All three keys come back in order: index 1 is the PAUSE key set at 30.
    ASSERT_EQ(copiedMovieKeys->GetTypedKeySequence().GetKeyCount(), 3);
    EXPECT_EQ(copiedMovieKeys->GetTypedKeySequence().GetKeyValue(1), Movie::PAUSE);

    const std::string audioText = WriteText(audio);
    std::unique_ptr<Audio> audioCopy = ReadTextAs<Audio>(audioText);
    ASSERT_NE(audioCopy, nullptr) << audioText;
    EXPECT_EQ(audioCopy->GetGroup(), SOUND_GROUP_UI_SUB_1);
    EXPECT_FLOAT_EQ(audioCopy->GetVolume(), 0.25f);
    EXPECT_EQ(WriteText(*audioCopy), audioText);
    auto* copiedAudioKeys = dynamic_cast<AudioActionAnimator*>(audioCopy->animators.Find("Action"));
    ASSERT_NE(copiedAudioKeys, nullptr);
    // Both audio keys survive, and index 1 holds STOP, the later of the two.
    ASSERT_EQ(copiedAudioKeys->GetTypedKeySequence().GetKeyCount(), 2);
    EXPECT_EQ(copiedAudioKeys->GetTypedKeySequence().GetKeyValue(1), Audio::STOP);
}

} // namespace
} // namespace Velk::Testing
