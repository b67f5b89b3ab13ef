/*
 * Checks the in-memory texture: the storage and padding of each level per format, the row stride,
 * the empty texture, range checks in Create and GetLevelData, pixel decoding of the uncompressed
 * formats, and copying. AssertionOf and ReportOf return the text an assertion or a report
 * produced, and an empty string when none fired, so a test can expect either outcome.
 */
#include "render/MemoryTexture.hpp"

#include "ReportSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

using testing::HasSubstr;
using Velk::MemoryTexture;
using Velk::Testing::AssertionOf;
using Velk::Testing::ReportOf;

struct LevelCase
{
    // Fields of the texture as created, then the expected level count and padded storage size.
    int width, height, format, levels;
    int allocatedWidth, allocatedHeight;
    // The level under test, with its expected padded size and byte count.
    int level, levelWidth, levelHeight;
    uint32_t levelBytes;
};

TEST(MemoryTexture, LevelStorageFollowsTheFormatsPaddingAndMinimums)
{
    // Levels halve and round down: a 5 x 3 ARGB8888 image has 60 bytes at level 0, 2 x 1 (8 bytes)
    // at level 1, and 1 x 1 (4 bytes) at level 2. DXT pads to multiples of 4, so 30 goes to 32 and
    // 5 x 9 to 8 x 12. For DXT5 that is 2 x 3 blocks of 16 bytes, or 96 bytes, and DXT3's level 1
    // of 4 x 6 pads to 4 x 8, or 32 bytes. DXT levels never go below 4 x 4.
    const LevelCase cases[] = {
        {5, 3, Velk::TEXTURE_FORMAT_ARGB8888, 3, 5, 3, 0, 5, 3, 60},
        {5, 3, Velk::TEXTURE_FORMAT_ARGB8888, 3, 5, 3, 1, 2, 1, 8},
        {5, 3, Velk::TEXTURE_FORMAT_ARGB8888, 3, 5, 3, 2, 1, 1, 4},
        {3, 5, Velk::TEXTURE_FORMAT_RGB888, 1, 3, 5, 0, 3, 5, 45},
        {7, 2, Velk::TEXTURE_FORMAT_ARGB4444, 2, 7, 2, 1, 3, 1, 6},
        {30, 30, Velk::TEXTURE_FORMAT_DXT1, 5, 32, 32, 0, 32, 32, 512},
        {30, 30, Velk::TEXTURE_FORMAT_DXT1, 5, 32, 32, 3, 4, 4, 8},
        {30, 30, Velk::TEXTURE_FORMAT_DXT1, 5, 32, 32, 4, 4, 4, 8},
        {5, 9, Velk::TEXTURE_FORMAT_DXT5, 2, 8, 12, 0, 8, 12, 96},
        {5, 9, Velk::TEXTURE_FORMAT_DXT3, 2, 8, 12, 1, 4, 8, 32},
        {32, 32, Velk::TEXTURE_FORMAT_PVRTC2, 6, 32, 32, 0, 32, 32, 256},
        {32, 32, Velk::TEXTURE_FORMAT_PVRTC2_ALPHA, 6, 32, 32, 2, 16, 8, 32},
        {32, 32, Velk::TEXTURE_FORMAT_PVRTC2, 6, 32, 32, 5, 16, 8, 32},
        {16, 16, Velk::TEXTURE_FORMAT_PVRTC4, 5, 16, 16, 1, 8, 8, 32},
        {16, 16, Velk::TEXTURE_FORMAT_PVRTC4_ALPHA, 5, 16, 16, 4, 8, 8, 32},
    };
    // PVRTC2 levels stop at 16 x 8, so level 5 is still 32 bytes. PVRTC4 levels stop at 8 x 8,
    // again 32 bytes.
    for (const LevelCase& c : cases)
    {
        MemoryTexture texture(c.width, c.height, c.format, c.levels);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << c.format
                                        << " level " << c.level);
        EXPECT_EQ(texture.GetLevelCount(), c.levels);
        EXPECT_EQ(texture.GetAllocatedWidth(), c.allocatedWidth);
        EXPECT_EQ(texture.GetAllocatedHeight(), c.allocatedHeight);
        EXPECT_EQ(texture.GetLevelWidth(c.level), c.levelWidth);
        EXPECT_EQ(texture.GetLevelHeight(c.level), c.levelHeight);
        EXPECT_EQ(texture.GetLevelSize(c.level), c.levelBytes);
        const uint8_t* data = texture.GetLevelData(c.level);
        ASSERT_NE(data, nullptr);
        // New storage is zeroed across the whole level size, padding included.
        EXPECT_TRUE(std::all_of(data, data + c.levelBytes, [](uint8_t b) { return b == 0; }));
        // An index equal to the level count returns null; it does not assert.
        EXPECT_EQ(texture.GetLevelData(c.levels), nullptr);
    }
}

TEST(MemoryTexture, RowStrideOfLevelZero)
{
    // The stride is width times bytes per pixel with no padding: 5 x 4 = 20 and 5 x 3 = 15.
    EXPECT_EQ(MemoryTexture(5, 3, Velk::TEXTURE_FORMAT_ARGB8888, 1).GetRowStride(), 20);
    EXPECT_EQ(MemoryTexture(5, 3, Velk::TEXTURE_FORMAT_RGB888, 1).GetRowStride(), 15);
    // A row of 4 x 4 blocks.
    EXPECT_EQ(MemoryTexture(30, 30, Velk::TEXTURE_FORMAT_DXT1, 1).GetRowStride(), 64);
    EXPECT_EQ(MemoryTexture(30, 30, Velk::TEXTURE_FORMAT_DXT5, 1).GetRowStride(), 128);
}

TEST(MemoryTexture, EmptyTextureHoldsNoData)
{
    // A default texture has one level with no data and reads 0 at any pixel.
    MemoryTexture empty;
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetLevelCount(), 1);
    EXPECT_EQ(empty.GetLevelData(0), nullptr);
    EXPECT_EQ(empty.GetLevelSize(0), 0u);
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    // A zero width allocates nothing, even with two levels requested.
    MemoryTexture zeroWide(0, 10, Velk::TEXTURE_FORMAT_ARGB8888, 2);
    EXPECT_EQ(zeroWide.GetLevelData(0), nullptr);
}

TEST(MemoryTexture, CreateRejectsSizesLevelCountsAndFormatsOutOfRange)
{
    using Velk::TEXTURE_FORMAT_ARGB8888;
    MemoryTexture texture;
    // Width and height must be 0 to 4095 and the level count 1 to 11. PVRTC4 rejects 32 x 16 and
    // PVRTC2 rejects 24 x 24. An unknown format is a report, not an assertion.
    EXPECT_NE(AssertionOf([&] { texture.Create(4096, 1, TEXTURE_FORMAT_ARGB8888, 1); }), "");
    EXPECT_NE(AssertionOf([&] { texture.Create(1, 4096, TEXTURE_FORMAT_ARGB8888, 1); }), "");
    EXPECT_NE(AssertionOf([&] { texture.Create(-1, 1, TEXTURE_FORMAT_ARGB8888, 1); }), "");
    EXPECT_NE(AssertionOf([&] { texture.Create(4, 4, TEXTURE_FORMAT_ARGB8888, 0); }), "");
    EXPECT_NE(AssertionOf([&] { texture.Create(4, 4, TEXTURE_FORMAT_ARGB8888, 12); }), "");
    EXPECT_NE(AssertionOf([&] { texture.Create(32, 16, Velk::TEXTURE_FORMAT_PVRTC4, 1); }), "");
    EXPECT_NE(AssertionOf([&] { texture.Create(24, 24, Velk::TEXTURE_FORMAT_PVRTC2, 1); }), "");
    EXPECT_THAT(ReportOf([&] { texture.Create(4, 4, 12, 1); }),
                HasSubstr("Unsupported texture pixel format"));
    // The largest accepted values of each bound together: 4095 x 4095 with 11 levels.
    EXPECT_EQ(AssertionOf([&] { texture.Create(4095, 4095, TEXTURE_FORMAT_ARGB8888, 11); }), "");
    // Level indexes outside 0 to 11 assert. Index 12 asserts even though a count of 12 would be
    // one past the last level.
    EXPECT_NE(AssertionOf([&] { texture.GetLevelData(12); }), "");
    EXPECT_NE(AssertionOf([&] { texture.GetLevelData(-1); }), "");
}

TEST(MemoryTexture, HasNoSystemHandle)
{
    MemoryTexture texture(4, 4, Velk::TEXTURE_FORMAT_ARGB8888, 1);
    EXPECT_THAT(ReportOf([&] { texture.GetSystemHandle(); }),
                HasSubstr("Memory texture doesn't have a system handle"));
}

// Raw bytes as they sit in memory; only the first bits / 8 of them are copied.
struct PixelCase
{
    int format;
    uint8_t bytes[4];
    uint32_t pixel;
};

TEST(MemoryTexture, GetPixelReadsTheUncompressedFormats)
{
    // ARGB4444 bytes 3F 8A form 0x8A3F, whose nibbles 8, A, 3, F become 88, AA, 33, FF. RGB565
    // expands by repeating its top bits: 0x8410 has red 16, green 32, blue 16, which give 0x84,
    // 0x82 and 0x84.
    const PixelCase cases[] = {
        {Velk::TEXTURE_FORMAT_ARGB8888, {0x10, 0x20, 0x30, 0x40}, 0x40302010},
        // bits 12..15 alpha, 8..11 red, 4..7 green, 0..3 blue; each nibble x 17
        {Velk::TEXTURE_FORMAT_ARGB4444, {0x3F, 0x8A}, 0x88AA33FF},
        // bytes B, G, R
        {Velk::TEXTURE_FORMAT_RGB888, {0x01, 0x02, 0x03}, 0xFF030201},
        // red 11..15, green 5..10, blue 0..4
        {Velk::TEXTURE_FORMAT_RGB565, {0xFF, 0xFF}, 0xFFFFFFFF},
        {Velk::TEXTURE_FORMAT_RGB565, {0x00, 0xF8}, 0xFFFF0000},
        {Velk::TEXTURE_FORMAT_RGB565, {0xE0, 0x07}, 0xFF00FF00},
        {Velk::TEXTURE_FORMAT_RGB565, {0x10, 0x84}, 0xFF848284},
    };
    for (const PixelCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        MemoryTexture texture(3, 2, c.format, 1);
        // Uncompressed formats are a whole number of bytes per pixel: 4, 2 or 3.
        int bytes = Velk::GetTextureFormatBits(c.format) / 8;
        // pixel (2, 1): index 1 x 3 + 2
        std::memcpy(texture.GetLevelData(0) + (1 * 3 + 2) * bytes, c.bytes, size_t(bytes));
        EXPECT_EQ(texture.GetPixel(2, 1), c.pixel);
        // The untouched zero neighbour reads 0 in formats with alpha. In formats without alpha it
        // reads opaque black, because their alpha is forced to FF.
        EXPECT_EQ(texture.GetPixel(1, 1), c.format == Velk::TEXTURE_FORMAT_ARGB8888 ||
                                                  c.format == Velk::TEXTURE_FORMAT_ARGB4444
                                              ? 0u
                                              : 0xFF000000u);
        // Reads outside the image, negative ones included, return 0 with no forced alpha.
        EXPECT_EQ(texture.GetPixel(3, 1), 0u);
        EXPECT_EQ(texture.GetPixel(2, 2), 0u);
        EXPECT_EQ(texture.GetPixel(-1, 0), 0u);
    }
}

TEST(MemoryTexture, CopiesDuplicateLevelsButNotTheHitMask)
{
    // Three levels, with marker bytes in the first and last and a hit mask attached, so that a
    // copy can be told apart from a shared one.
    MemoryTexture original(4, 4, Velk::TEXTURE_FORMAT_ARGB8888, 3);
    original.GetLevelData(0)[0] = 7;
    original.GetLevelData(2)[3] = 9;
    original.SetHitMask(std::make_unique<Velk::HitMaskTexture>(4, 4, std::vector<uint8_t>{}));

    MemoryTexture copy(original);
    // Starts with a different size, format and level count, so the assignment must replace all of
    // them.
    MemoryTexture assigned(2, 2, Velk::TEXTURE_FORMAT_RGB565, 1);
    assigned = original;
    for (MemoryTexture* texture : {&copy, &assigned})
    {
        EXPECT_EQ(texture->GetWidth(), 4);
        EXPECT_EQ(texture->GetFormat(), Velk::TEXTURE_FORMAT_ARGB8888);
        EXPECT_EQ(texture->GetLevelCount(), 3);
        EXPECT_EQ(texture->GetHitMask(), nullptr);
        // Each copy owns its storage: the pointers differ while the marker bytes match.
        ASSERT_NE(texture->GetLevelData(2), original.GetLevelData(2));
        EXPECT_EQ(texture->GetLevelData(0)[0], 7);
        EXPECT_EQ(texture->GetLevelData(2)[3], 9);
        EXPECT_EQ(texture->GetLevelSize(1), 16u);
    }
    // Copying leaves the original's hit mask in place.
    EXPECT_NE(original.GetHitMask(), nullptr);
}

} // namespace
