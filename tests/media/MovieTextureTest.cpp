// Movie textures and the Movie actor with the real GL renderer on the
// tests' Xvfb: sizes, the frame clock, looping and finishing, damaged
// movies, frames drawn against ffmpeg's decode, and the alpha companion
// composited over a background (tests/data/render/movie_alpha_composite.png).
#include "media/MovieTexture.hpp"
#include "media/Movie.hpp"

#include "MovieTestSupport.hpp"
#include "files/BundleSystem.hpp"
#include "platform/gl/RendererTestSupport.hpp"

#include <gmock/gmock.h>

#include <memory>
#include <string>

namespace
{

using testing::HasSubstr;
using Velk::Movie;
using Velk::MovieTexture;
using Velk::Testing::MovieDataPath;

// The renderer is set up before the movie directory is mounted; TearDown undoes both in reverse
// order.
class MovieTextureDisplay : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        Velk::BundleSystem::GetInstance()->MountDirectory(MovieDataPath());
    }

    void TearDown() override
    {
        // Clears the renderer's current texture so it holds none of this test's textures when the
        // renderer is torn down.
        gRenderer->SetCurrentTexture(nullptr, 0);
        Velk::BundleSystem::GetInstance()->Unmount(MovieDataPath());
        GLRendererTest::TearDown();
    }

    // Opens a movie and returns it with what it reported.
    std::unique_ptr<MovieTexture> Open(const std::string& file, bool loop, std::string* report)
    {
        CaptureStderr();
        std::unique_ptr<MovieTexture> movie = MovieTexture::Create(file, loop);
        const std::string text = GetCapturedStderr();
        // Stderr is captured even when no report is wanted, so a null report just drops the text.
        if (report)
            *report = text;
        return movie;
    }

    // Decoding through Update with stderr captured into `report`.
    static void Play(MovieTexture& movie, int milliseconds, std::string* report = nullptr)
    {
        CaptureStderr();
        movie.Update(milliseconds);
        const std::string text = GetCapturedStderr();
        if (report)
            *report += text;
    }
};

TEST_F(MovieTextureDisplay, TheTextureHasTheCodedSizeInPowerOfTwoStorage)
{
    struct Case
    {
        const char* file;
        int width, height, allocatedWidth, allocatedHeight;
    };
    // Storage is rounded up to a power of two in each dimension: 496 to 512, 960 and 544 both to
    // 1024, and 64 by 48 to 64 by 64.
    const Case cases[] = {
        {"sample.ogv", 496, 512, 512, 512},
        {"GreenTest.ogv", 960, 544, 1024, 1024},
        {"clock.ogv", 64, 48, 64, 64},
    };
    for (const Case& c : cases)
    {
        auto movie = Open(c.file, false, nullptr);
        ASSERT_TRUE(movie->IsValid()) << c.file;
        EXPECT_EQ(movie->GetWidth(), c.width) << c.file;
        EXPECT_EQ(movie->GetHeight(), c.height) << c.file;
        EXPECT_EQ(movie->GetAllocatedWidth(), c.allocatedWidth) << c.file;
        EXPECT_EQ(movie->GetAllocatedHeight(), c.allocatedHeight) << c.file;
        EXPECT_EQ(movie->GetFormat(), Velk::TEXTURE_FORMAT_ARGB8888) << c.file;
        EXPECT_EQ(movie->GetFileName(), c.file);
        EXPECT_NE(movie->GetSystemHandle(), nullptr) << c.file;
    }
}

TEST_F(MovieTextureDisplay, LateFramesAreDecodedButOnlyTheLastIsUploaded)
{
    auto movie = Open("clock.ogv", false, nullptr);
    ASSERT_TRUE(movie->IsValid());
    // 24 frames a second: frames end at 41, 83 and 125 ms.
    Play(*movie, 100);
    // At 100 ms the third frame (83 to 125 ms) is showing. Frames one and two were decoded but
    // passed over, so there is one upload.
    EXPECT_EQ(movie->GetDecodedFrameCount(), 3);
    EXPECT_EQ(movie->GetUploadCount(), 1);
    // At 110 ms the third frame is still showing: nothing new is decoded or uploaded.
    Play(*movie, 10);
    EXPECT_EQ(movie->GetDecodedFrameCount(), 3);
    EXPECT_EQ(movie->GetUploadCount(), 1);
    Play(*movie, 20);
    // At 130 ms the fourth frame (125 to 167 ms) begins: one more decode and one more upload.
    EXPECT_EQ(movie->GetDecodedFrameCount(), 4);
    EXPECT_EQ(movie->GetUploadCount(), 2);

    // Paused, the clock stands still.
    movie->Pause();
    EXPECT_TRUE(movie->IsPaused());
    Play(*movie, 1000);
    EXPECT_EQ(movie->GetDecodedFrameCount(), 4);
    movie->Resume();
    Play(*movie, 50);
    // 130 + 50 = 180 ms falls in the fifth frame (167 to 208 ms); the 1000 ms given while paused
    // did not count.
    EXPECT_EQ(movie->GetDecodedFrameCount(), 5);
}

TEST_F(MovieTextureDisplay, AMovieEndsOnItsLastFrameOrLoops)
{
    auto once = Open("clock.ogv", false, nullptr);
    auto looped = Open("clock.ogv", true, nullptr);
    // 45 steps of 49 ms make 2205 ms, past the 2000 ms of 48 frames at 24 a second.
    for (int step = 0; step < 45; ++step)
    {
        Play(*once, 49);
        Play(*looped, 49);
    }
    // 2205 ms: the 48 frames (2 s) are over.
    EXPECT_TRUE(once->IsFinished());
    EXPECT_EQ(once->GetDecodedFrameCount(), 48);
    const int uploads = once->GetUploadCount();
    Play(*once, 1000);
    // A finished movie uploads nothing more however long Update runs.
    EXPECT_EQ(once->GetUploadCount(), uploads);

    EXPECT_FALSE(looped->IsFinished());
    EXPECT_GT(looped->GetDecodedFrameCount(), 48);
    // Restarted with its clock at 0 when the end came after 2001..2049 ms.
    EXPECT_LT(looped->GetElapsedTime(), 2205 - 2000);

    looped->Stop();
    // Stop finishes even a looped movie.
    EXPECT_TRUE(looped->IsFinished());
}

TEST_F(MovieTextureDisplay, TheDrawnFrameMatchesAnIndependentDecoder)
{
    auto movie = Open("sample.ogv", false, nullptr);
    ASSERT_FALSE(movie->HasAlpha());
    // The first picture; the window shows its top-left corner 1:1.
    Play(*movie, 1);
    const Image frame = RenderFrame(BLACK, [&] { DrawWhole(movie.get(), 0, 0); });
    Image reference;
    ASSERT_TRUE(ReadPng(MovieDataPath("reference/sample_0.png"), reference));
    int worst = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            worst = std::max(
                worst, ColorDistance(PixelAt(frame, x, y), PixelAt(reference, x, y) | 0xFF000000));
    EXPECT_LE(worst, 2);
}

TEST_F(MovieTextureDisplay, TheAlphaMovieMakesTransparentAndHalfTransparentAreas)
{
    auto movie = Open("clock.ogv", false, nullptr);
    ASSERT_TRUE(movie->HasAlpha());
    // 630 ms falls in the sixteenth picture, from 625 to about 667 ms at 24 frames a second.
    Play(*movie, 630);
    const Image frame = RenderFrame(GREY, [&] { DrawWhole(movie.get(), 0, 0); });
    EXPECT_TRUE(MatchesReference(frame, "movie_alpha_composite"));
    // The left columns are transparent: the background shows.
    EXPECT_PIXEL_NEAR(frame, 5, 40, GREY, 0);
}

TEST_F(MovieTextureDisplay, MissingAndDamagedMoviesAreNotValidWithAReportNamingTheFile)
{
    struct Case
    {
        const char* file;
        bool valid;
        bool alpha;
        // Empty: nothing is reported.
        const char* report;
    };
    // A missing file, a non-movie file and an empty name fail silently. Damaged movies name the
    // file or the fault. The last two cases concern the companion named with "_alpha" before the
    // extension: a companion of another size makes the movie invalid, while a broken one only
    // leaves it without alpha.
    const Case cases[] = {
        {"missing.ogv", false, false, ""},
        {"reference/clock_0.png", false, false, ""},
        {"", false, false, ""},
        {"malformed/not_ogg.ogv", false, false, "\"malformed/not_ogg.ogv\""},
        {"malformed/vorbis_only.ogv", false, false, "no Theora video"},
        {"malformed/truncated_headers.ogv", false, false, "\"malformed/truncated_headers.ogv\""},
        {"malformed/yuv444.ogv", false, false, "4:2:0"},
        {"malformed/sized.ogv", false, false,
         "\"malformed/sized_alpha.ogv\" has another frame size"},
        {"malformed/broken.ogv", true, false, "\"malformed/broken_alpha.ogv\""},
    };
    for (const Case& c : cases)
    {
        std::string report;
        auto movie = Open(c.file, false, &report);
        EXPECT_EQ(movie->IsValid(), c.valid) << c.file;
        EXPECT_EQ(movie->HasAlpha(), c.alpha) << c.file;
        if (*c.report)
            EXPECT_THAT(report, HasSubstr(c.report)) << c.file;
        else
            EXPECT_EQ(report, "") << c.file;
        // Not valid: Update does nothing.
        Play(*movie, 100);
        // The one valid case, broken.ogv, gets exactly one upload from the first Update.
        EXPECT_EQ(movie->GetUploadCount(), c.valid ? 1 : 0) << c.file;
    }
}

TEST_F(MovieTextureDisplay, DamageAfterTheFirstFramesFinishesTheMovieThere)
{
    for (const char* file : {"malformed/truncated.ogv", "malformed/bitflipped.ogv"})
    {
        std::string report;
        auto movie = Open(file, true, &report);
        ASSERT_TRUE(movie->IsValid()) << file;
        // Up to 60 steps of 49 ms (2940 ms) is time enough to reach the damage. The loop stops as
        // soon as the movie finishes.
        for (int step = 0; step < 60 && !movie->IsFinished(); ++step)
            Play(*movie, 49, &report);
        // Although the movie was opened looped, damage finishes it rather than restarting it.
        EXPECT_TRUE(movie->IsFinished()) << file;
        EXPECT_GT(movie->GetDecodedFrameCount(), 5) << file;
        EXPECT_LT(movie->GetDecodedFrameCount(), 48) << file;
        EXPECT_THAT(report, HasSubstr(std::string("\"") + file + "\" cannot be played")) << file;
    }
}

class MovieActor : public MovieTextureDisplay
{
protected:
    // Sets the action and runs the callback, as the key would.
    void Key(Movie& movie, Movie::Action action)
    {
        movie.SetAction(action);
        movie.OnActionKey();
    }
};

TEST_F(MovieActor, PlayPauseAndStopKeysDriveTheMovie)
{
    Movie movie;
    movie.SetFile("clock.ogv");
    // A key only stores the action until the callback runs.
    movie.SetAction(Movie::PLAY);
    EXPECT_EQ(movie.GetMovieTexture(), nullptr);

    Key(movie, Movie::PLAY);
    MovieTexture* first = movie.GetMovieTexture();
    ASSERT_NE(first, nullptr);
    // 100 ms gives three decoded frames, as with MovieTexture::Update directly.
    movie.SafeUpdate(100);
    EXPECT_EQ(first->GetDecodedFrameCount(), 3);

    // Play again on the same file goes on with the same movie.
    Key(movie, Movie::PLAY);
    EXPECT_EQ(movie.GetMovieTexture(), first);

    Key(movie, Movie::PAUSE);
    movie.SafeUpdate(200);
    EXPECT_EQ(first->GetDecodedFrameCount(), 3);
    Key(movie, Movie::PLAY);
    // 100 + 30 = 130 ms reaches the fourth frame; the 200 ms given while paused did not count.
    movie.Update(30);
    EXPECT_EQ(first->GetDecodedFrameCount(), 4);

    // A hidden movie does not advance; shown again it goes on.
    movie.SetVisible(false);
    movie.SafeUpdate(300);
    EXPECT_EQ(first->GetDecodedFrameCount(), 4);
    movie.SetVisible(true);

    Key(movie, Movie::STOP);
    // Stop drops the texture. The next Play makes a new one that starts from its first frame, with
    // nothing decoded and not finished.
    EXPECT_EQ(movie.GetMovieTexture(), nullptr);
    Key(movie, Movie::PLAY);
    ASSERT_NE(movie.GetMovieTexture(), nullptr);
    EXPECT_EQ(movie.GetMovieTexture()->GetDecodedFrameCount(), 0);
    EXPECT_FALSE(movie.GetMovieTexture()->IsFinished());
}

TEST_F(MovieActor, DefaultSizeIsTheFrameSizeAndAMissingFilePlaysNothing)
{
    Movie movie;
    movie.SetFile("clock.ogv");
    // With no size set, the default is the movie's frame size, here 64 by 48.
    EXPECT_EQ(movie.GetDefaultSize().x, 64.0f);
    EXPECT_EQ(movie.GetDefaultSize().y, 48.0f);

    movie.SetFile("missing.ogv");
    // A file that cannot be opened gives back the plain 100 by 100 default.
    EXPECT_EQ(movie.GetDefaultSize().x, 100.0f);
    EXPECT_EQ(movie.GetDefaultSize().y, 100.0f);
    movie.SetAction(Movie::PLAY);
    movie.OnActionKey();
    EXPECT_EQ(movie.GetMovieTexture(), nullptr);
}

} // namespace
