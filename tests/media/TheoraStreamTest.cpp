/*
 * Tests the Theora decoder alone, on movie bytes held in memory rather than through the renderer.
 * Start reads the headers, giving the coded frame size, the picture rectangle inside it and the
 * frame rate. DecodeNextFrame is then called repeatedly and returns Frame until it returns End or
 * Damaged; GetDamage holds the reason in words. Decoded pictures are converted to ARGB and
 * compared with reference images from another decoder.
 */
#include "media/TheoraStream.hpp"

#include "MovieTestSupport.hpp"
#include "files/MemoryStream.hpp"
#include "media/YCbCrConverter.hpp"
#include "platform/gl/ReferenceImage.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

using testing::HasSubstr;

// Members are built in declaration order, so the bytes are read before the MemoryStream is made
// over them, and the stream exists before the decoder is given it.
struct OpenMovie
{
    explicit OpenMovie(const std::string& relative)
        : bytes(ReadMovieFile(relative)), stream(bytes.data(), static_cast<int>(bytes.size()), 0),
          decoder(stream)
    {
    }
    std::vector<char> bytes;
    MemoryStream stream;
    TheoraStream decoder;
};

// The picture (the frame without its padding) as an image of ARGB words.
Image ConvertPicture(const TheoraStream& decoder)
{
    // The whole coded frame is converted, with a stride of width × 4 bytes. The picture rectangle
    // is then cut out at PictureX and PictureY; for GreenTest.ogv that is rows 2 to 541 of 544.
    const YCbCrFrame frame = decoder.GetFrame();
    std::vector<uint32_t> pixels(size_t(frame.width) * frame.height);
    ConvertYCbCrToArgb(frame, nullptr, pixels.data(), frame.width * 4);
    Image picture;
    picture.width = decoder.GetPictureWidth();
    picture.height = decoder.GetPictureHeight();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const uint32_t word =
                pixels[size_t(y + decoder.GetPictureY()) * frame.width + x + decoder.GetPictureX()];
            // Each word's bytes are stored lowest first.
            for (int shift = 0; shift < 32; shift += 8)
                picture.pixels.push_back(uint8_t(word >> shift));
        }
    return picture;
}

TEST(TheoraStream, HeadersGiveTheCodedFrameAndThePicture)
{
    struct Case
    {
        const char* file;
        int frameWidth, frameHeight, pictureX, pictureY, pictureWidth, pictureHeight;
        double fps;
    };
    const Case cases[] = {
        // Theora and Vorbis in one file: the audio stream is skipped.
        {"sample.ogv", 496, 512, 0, 0, 496, 502, 30.0},
        {"GreenTest.ogv", 960, 544, 0, 2, 960, 540, 25.0},
        {"clock.ogv", 64, 48, 0, 0, 64, 48, 24.0},
    };
    for (const Case& c : cases)
    {
        OpenMovie movie(c.file);
        ASSERT_TRUE(movie.decoder.Start()) << c.file << ": " << movie.decoder.GetDamage();
        EXPECT_EQ(movie.decoder.GetFrameWidth(), c.frameWidth) << c.file;
        EXPECT_EQ(movie.decoder.GetFrameHeight(), c.frameHeight) << c.file;
        EXPECT_EQ(movie.decoder.GetPictureX(), c.pictureX) << c.file;
        EXPECT_EQ(movie.decoder.GetPictureY(), c.pictureY) << c.file;
        EXPECT_EQ(movie.decoder.GetPictureWidth(), c.pictureWidth) << c.file;
        EXPECT_EQ(movie.decoder.GetPictureHeight(), c.pictureHeight) << c.file;
        EXPECT_DOUBLE_EQ(movie.decoder.GetFrameRate(), c.fps) << c.file;
    }
}

// Reference frames decoded by ffmpeg to BT.601 video-range RGB (see
// tests/data/movies/README.md); frame numbers count coded pictures, not the
// empty packets that repeat one.
TEST(TheoraStream, FramesMatchAnIndependentDecoderWithinRounding)
{
    struct Case
    {
        const char* file;
        int picture;
    };
    const Case cases[] = {{"sample.ogv", 0},      {"sample.ogv", 3}, {"GreenTest.ogv", 0},
                          {"GreenTest.ogv", 100}, {"clock.ogv", 0},  {"clock.ogv", 15},
                          {"clock.ogv", 30}};
    for (const Case& c : cases)
    {
        OpenMovie movie(c.file);
        ASSERT_TRUE(movie.decoder.Start()) << c.file;
        // Starts at -1 so the first coded picture counts as 0. Duplicate frames decode but are not
        // counted, so the number matches the reference file's name.
        int picture = -1;
        while (picture < c.picture)
        {
            ASSERT_EQ(movie.decoder.DecodeNextFrame(), TheoraStream::Result::Frame)
                << c.file << " picture " << picture;
            if (movie.decoder.HasFrame() && !movie.decoder.IsDuplicateFrame())
                ++picture;
        }
        // The name is the file up to its first dot plus the picture number: "clock.ogv" and 15
        // give "clock_15.png".
        const std::string name = std::string(c.file).substr(0, std::string(c.file).find('.')) +
                                 "_" + std::to_string(c.picture) + ".png";
        Image reference;
        ASSERT_TRUE(ReadPng(MovieDataPath("reference/" + name), reference)) << name;
        const Image actual = ConvertPicture(movie.decoder);
        ASSERT_EQ(actual.width, reference.width) << name;
        ASSERT_EQ(actual.height, reference.height) << name;
        int worst = 0;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
                worst = std::max(worst, ColorDistance(PixelAt(actual, x, y),
                                                      PixelAt(reference, x, y) | 0xFF000000));
        // No channel of any pixel may differ by more than 2.
        EXPECT_LE(worst, 2) << name;
    }
}

TEST(TheoraStream, FrameTimesFollowTheFrameRateAndTheEndComes)
{
    OpenMovie movie("clock.ogv");
    ASSERT_TRUE(movie.decoder.Start());
    int frames = 0;
    TheoraStream::Result result;
    while ((result = movie.decoder.DecodeNextFrame()) == TheoraStream::Result::Frame)
    {
        ++frames;
        // The end of frame n's display time, n counted from 1.
        EXPECT_NEAR(movie.decoder.GetFrameTime(), frames / 24.0, 1e-9) << frames;
    }
    EXPECT_EQ(result, TheoraStream::Result::End);
    EXPECT_EQ(frames, 48);
    // A clean end leaves the damage text empty.
    EXPECT_EQ(movie.decoder.GetDamage(), "");

    // Started again, it begins with the first frame.
    ASSERT_TRUE(movie.decoder.Start());
    ASSERT_EQ(movie.decoder.DecodeNextFrame(), TheoraStream::Result::Frame);
    // After the second Start the clock begins again at the first frame's time.
    EXPECT_NEAR(movie.decoder.GetFrameTime(), 1 / 24.0, 1e-9);
}

TEST(TheoraStream, DamagedFilesEndInDamageNeverInACrash)
{
    struct Case
    {
        const char* file;
        bool starts;
        // Pictures decoded before the damage shows.
        int minFrames;
        const char* damage;
    };
    const Case cases[] = {
        {"malformed/not_ogg.ogv", false, 0, "the Ogg pages are damaged"},
        {"malformed/vorbis_only.ogv", false, 0, "the file holds no Theora video"},
        {"malformed/truncated_headers.ogv", false, 0, "the file ends inside a page"},
        {"malformed/yuv444.ogv", false, 0, "the video is not in 4:2:0 format"},
        {"malformed/truncated.ogv", true, 10, "the file ends inside a page"},
        {"malformed/bitflipped.ogv", true, 5, "the Ogg pages are damaged"},
    };
    for (const Case& c : cases)
    {
        OpenMovie movie(c.file);
        ASSERT_EQ(movie.decoder.Start(), c.starts) << c.file << ": " << movie.decoder.GetDamage();
        int frames = 0;
        // Set to Damaged beforehand, so a file that fails Start still meets the Damaged check
        // below without any decoding.
        TheoraStream::Result result = TheoraStream::Result::Damaged;
        if (c.starts)
            while ((result = movie.decoder.DecodeNextFrame()) == TheoraStream::Result::Frame)
                ++frames;
        EXPECT_EQ(result, TheoraStream::Result::Damaged) << c.file;
        // Only a lower bound: at least this many frames must decode before the damage is met.
        EXPECT_GE(frames, c.minFrames) << c.file;
        EXPECT_THAT(movie.decoder.GetDamage(), HasSubstr(c.damage)) << c.file;
    }
}

} // namespace
} // namespace Velk::Testing
