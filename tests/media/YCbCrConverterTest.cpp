#include "media/YCbCrConverter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Velk::Testing
{
namespace
{

TEST(YCbCrConverter, PixelsFollowTheFixedPointFormula)
{
    struct Case
    {
        uint8_t y, cb, cr;
        uint32_t argb;
    };
    // Expected words worked out from the tables' definition (coefficients
    // x 8192, truncated; sums shifted right by 13 and clamped).
    const Case cases[] = {
        {16, 128, 128, 0xFF000000},  {235, 128, 128, 0xFFFEFEFE}, {81, 90, 240, 0xFFFE0000},
        {145, 54, 34, 0xFF00FF00},   {41, 240, 110, 0xFF0000FF},  {0, 0, 0, 0xFF008700},
        {255, 255, 255, 0xFFFF7DFF}, {128, 0, 255, 0xFFFF4D00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertYCbCrPixel(c.y, c.cb, c.cr), c.argb)
            << int(c.y) << " " << int(c.cb) << " " << int(c.cr);
}

// Planes of random bytes with the given alpha values mixed in, so that
// blocks of every kind (all below 32, some at 32, opaque) occur.
struct Planes
{
    int width, height;
    std::vector<uint8_t> y, cb, cr, alpha;

    Planes(int w, int h, unsigned seed)
        : width(w), height(h), y(size_t(w + 3) * h), cb(size_t(w / 2 + 1) * (h / 2)),
          cr(size_t(w / 2 + 1) * (h / 2)), alpha(size_t(w + 5) * h)
    {
        std::mt19937 random(seed);
        for (auto* plane : {&y, &cb, &cr})
            for (uint8_t& v : *plane)
                v = uint8_t(random());
        const uint8_t alphas[] = {0, 1, 31, 32, 33, 128, 255};
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = (random() % 3 == 0) ? uint8_t(random()) : alphas[(i / 7) % 7];
    }

    YCbCrFrame Frame() const
    {
        YCbCrFrame f;
        f.width = width;
        f.height = height;
        f.y = {y.data(), width + 3};
        f.cb = {cb.data(), width / 2 + 1};
        f.cr = {cr.data(), width / 2 + 1};
        return f;
    }
    YCbCrPlane Alpha() const { return {alpha.data(), width + 5}; }
};

TEST(YCbCrConverter, TheFastConversionIsBitIdenticalToTheFormula)
{
    // Widths around the eight-pixel steps, with and without alpha.
    for (int width : {2, 6, 8, 14, 16, 22, 64, 130})
    {
        for (bool withAlpha : {false, true})
        {
            const Planes planes(width, 10, unsigned(width * 2 + withAlpha));
            const YCbCrPlane alpha = planes.Alpha();
            const int pitch = (width + 1) * 4;
            std::vector<uint32_t> fast(size_t(width + 1) * 10, 0xDEADBEEF);
            std::vector<uint32_t> formula(fast);
            ConvertYCbCrToArgb(planes.Frame(), withAlpha ? &alpha : nullptr, fast.data(), pitch);
            ConvertYCbCrToArgbScalar(planes.Frame(), withAlpha ? &alpha : nullptr, formula.data(),
                                     pitch);
            ASSERT_EQ(fast, formula) << "width " << width << (withAlpha ? " with alpha" : "");
        }
    }
}

TEST(YCbCrConverter, EveryByteValueConvertsAsTheFormula)
{
    // One row pair of 256 blocks: block i has luma i in all four pixels and
    // chroma (i, 255 - i); then the chroma swapped.
    std::vector<uint8_t> y(512 * 2), cb(256), cr(256);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 256; ++i)
        {
            y[2 * i] = y[2 * i + 1] = y[512 + 2 * i] = y[512 + 2 * i + 1] = uint8_t(i);
            cb[i] = uint8_t(pass ? 255 - i : i);
            cr[i] = uint8_t(pass ? i : 255 - i);
        }
        YCbCrFrame frame;
        frame.width = 512;
        frame.height = 2;
        frame.y = {y.data(), 512};
        frame.cb = {cb.data(), 256};
        frame.cr = {cr.data(), 256};
        std::vector<uint32_t> out(1024);
        ConvertYCbCrToArgb(frame, nullptr, out.data(), 512 * 4);
        for (int i = 0; i < 256; ++i)
            for (int k : {0, 1, 512, 513})
                ASSERT_EQ(out[2 * i + k], ConvertYCbCrPixel(uint8_t(i), cb[i], cr[i])) << i;
    }
}

TEST(YCbCrConverter, AlphaBelow32IsZeroAndAllZeroBlocksAreTransparentBlack)
{
    // Two blocks of grey (Y 126): the first with alphas 31, 0, 10, 5 (all
    // taken as 0), the second with 0, 32, 200, 255.
    const uint8_t y[] = {126, 126, 126, 126, 126, 126, 126, 126};
    const uint8_t cb[] = {128, 128};
    const uint8_t cr[] = {128, 128};
    const uint8_t a[] = {31, 0, 0, 32, 10, 5, 200, 255};
    YCbCrFrame frame;
    frame.width = 4;
    frame.height = 2;
    frame.y = {y, 4};
    frame.cb = {cb, 2};
    frame.cr = {cr, 2};
    const YCbCrPlane alpha{a, 4};
    const uint32_t grey = ConvertYCbCrPixel(126, 128, 128) & 0x00FFFFFF;
    for (auto convert : {&ConvertYCbCrToArgb, &ConvertYCbCrToArgbScalar})
    {
        uint32_t out[8];
        convert(frame, &alpha, out, 16);
        const uint32_t expected[] = {
            0, 0, grey, 32u << 24 | grey, 0, 0, 200u << 24 | grey, 255u << 24 | grey};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[i], expected[i]) << i;
    }
}

} // namespace
} // namespace Velk::Testing
