// DDS files: third-party DXT images against their reference decodes, the
// level layout, the pixel formats taken, and the reports of broken headers.
#include "ImageTestSupport.hpp"
#include "ReportSupport.hpp"
#include "render/BlockDecoders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using namespace Velk;
using namespace Velk::Testing;
using testing::HasSubstr;

// One third-party DDS file, the PNG decode it must match, its expected format, and how far a
// pixel's alpha may differ.
struct ReferenceCase
{
    const char* image;
    const char* reference;
    int format;
    int alphaTolerance;
};

// The references were decoded with truncating DXT5 alpha interpolants; ours
// round to nearest, so alpha may be one higher there.
TEST(DdsDecoder, DxtImagesMatchTheirReferenceDecodes)
{
    const ReferenceCase cases[] = {
        {"dds/dxt1-rgb-4bbp-noalpha_MipMaps-1.dds", "dds/dxt1-rgb-4bbp-noalpha_MipMaps-1.png",
         TEXTURE_FORMAT_DXT1, 0},
        {"dds/dxt3-argb-8bbp-explicitalpha_MipMaps-1.dds",
         "dds/dxt3-argb-8bbp-explicitalpha_MipMaps-1.png", TEXTURE_FORMAT_DXT3, 0},
        {"dds/dxt5-argb-8bbp-interpolatedalpha_MipMaps-1.dds",
         "dds/dxt5-argb-8bbp-interpolatedalpha_MipMaps-1.png", TEXTURE_FORMAT_DXT5, 1},
    };
    for (const ReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.image);
        MemoryTexture image = DecodeFile(c.image);
        MemoryTexture reference = DecodeFile(c.reference);
        EXPECT_EQ(image.GetFormat(), c.format);
        EXPECT_EQ(image.GetLevelCount(), 1);
        // Compares level 0 only, with the case's alpha tolerance.
        EXPECT_EQ(CountDifferentPixels(image, reference, 0, c.alphaTolerance), 0);

        // The whole-level decode gives the same pixels.
        std::vector<uint32_t> level;
        DecodeLevelToArgb(image, 0, level);
        // All three files are 256 x 256; pixels are indexed row by row as y * 256 + x.
        ASSERT_EQ(level.size(), size_t(256 * 256));
        int different = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                different += level[size_t(y) * 256 + x] != image.GetPixel(x, y);
        EXPECT_EQ(different, 0);
    }
}

TEST(DdsDecoder, Dxt5ColourBlocksAlwaysUseFourColours)
{
    // A DXT5 colour block is decoded with four colours whatever the order of its two end colours.
    // The first two pixels of this file must therefore not come out black.
    MemoryTexture image = DecodeFile("dds/dxt5-colorblock-alpha-issue-4142.dds");
    EXPECT_NE(image.GetPixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(image.GetPixel(1, 0) & 0xFFFFFF, 0u);
}

TEST(DdsDecoder, LevelsFollowTheMipMapCount)
{
    struct Case
    {
        uint32_t mipMapCount;
        int levels;
    };
    // A mip map count of 0 or 1 both give a single level.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{9, 9}})
    {
        SCOPED_TRACE(c.mipMapCount);
        // 256 x 256 DXT1: levels of 32768, 8192, ... bytes; the last ones one block.
        Bytes payload(MemoryTexture::CalcDataSize(256, 256, TEXTURE_FORMAT_DXT1, c.levels));
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = uint8_t(i * 7);
        MemoryTexture image;
        Bytes file = MakeDds({256, 256, c.mipMapCount}, payload);
        DecodeDds(image, file.data(), file.size());
        ASSERT_EQ(image.GetLevelCount(), c.levels);
        size_t offset = 0;
        for (int i = 0; i < c.levels; ++i)
        {
            // 256 x 256 DXT1 is 64 x 64 blocks of 8 bytes, 32768 bytes. Each level is a quarter of
            // the one before, down to one 8-byte block: level 8 would give 32768 >> 16 = 0, which
            // is clamped to 8.
            ASSERT_EQ(image.GetLevelSize(i), uint32_t(std::max(8, 32768 >> (2 * i))));
            EXPECT_EQ(
                std::memcmp(image.GetLevelData(i), payload.data() + offset, image.GetLevelSize(i)),
                0)
                << "level " << i;
            offset += image.GetLevelSize(i);
        }
    }

    // The widths run 128, 64, ... 1, which is eight levels; the 1 x 1 level still takes one 8-byte
    // block.
    MemoryTexture chain = DecodeFile("dds/dxt1-alpha.dds"); // 128 x 64, 8 levels
    EXPECT_EQ(chain.GetLevelCount(), 8);
    EXPECT_EQ(chain.GetLevelSize(7), 8u);
}

TEST(DdsDecoder, OddSizedDxtImagesArePaddedToWholeBlocks)
{
    // 5 x 9 rounds up to whole 4 x 4 blocks: 8 x 12.
    MemoryTexture odd = DecodeFile("dds/dxt5-simple-odd.dds");
    EXPECT_EQ(odd.GetWidth(), 5);
    EXPECT_EQ(odd.GetHeight(), 9);
    EXPECT_EQ(odd.GetAllocatedWidth(), 8);
    EXPECT_EQ(odd.GetAllocatedHeight(), 12);
    MemoryTexture tiny = DecodeFile("dds/dxt5-simple-1x1.dds");
    EXPECT_EQ(tiny.GetAllocatedWidth(), 4);
    // A 1 x 1 DXT5 image still takes one 16-byte block.
    EXPECT_EQ(tiny.GetLevelSize(0), 16u);

    // 30 x 30 DXT1 takes 8 x 8 blocks; block (1, 1) is solid white, the rest
    // solid black.
    Bytes payload(64 * 8, 0);
    // Block (1, 1) of an 8-block-wide grid is block 9, at byte 72. Setting colour 0 to 0xFFFF with
    // all indices 0 makes the block white, and all-zero blocks decode as opaque black.
    uint8_t* white = payload.data() + (8 * 1 + 1) * 8;
    white[0] = white[1] = 0xFF;
    MemoryTexture image;
    Bytes file = MakeDds({30, 30}, payload);
    DecodeDds(image, file.data(), file.size());
    EXPECT_EQ(image.GetAllocatedWidth(), 32);
    EXPECT_EQ(image.GetAllocatedHeight(), 32);
    // One row of 8 blocks at 8 bytes each.
    EXPECT_EQ(image.GetRowStride(), 64);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(image.GetPixel(x, y), x / 4 == 1 && y / 4 == 1 ? 0xFFFFFFFFu : 0xFF000000u)
                << x << "," << y;
    // x = 30 lies inside the 32-pixel allocation but outside the 30-pixel image, and reads 0.
    EXPECT_EQ(image.GetPixel(30, 0), 0u);
}

TEST(DdsDecoder, UncompressedPixelsAre32BitArgbOr16Bit4444)
{
    // Little-endian words: the second pixel's bytes 50 60 70 80 read as 0x80706050.
    Bytes argb = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    MemoryTexture wide;
    Bytes file = MakeDds({2, 1, 0, 0x41, 0, 32}, argb);
    DecodeDds(wide, file.data(), file.size());
    EXPECT_EQ(wide.GetFormat(), TEXTURE_FORMAT_ARGB8888);
    EXPECT_EQ(wide.GetPixel(1, 0), 0x80706050u);

    // Whatever the masks say, 16 bits are 4-4-4-4.
    MemoryTexture narrow;
    // The bytes 0x4C, 0x8F form 0x8F4C; each nibble is widened by repeating it (8 to 88, F to FF,
    // 4 to 44, C to CC), giving 0x88FF44CC.
    file = MakeDds({1, 1, 0, 0x40, 0, 16}, {0x4C, 0x8F});
    DecodeDds(narrow, file.data(), file.size());
    EXPECT_EQ(narrow.GetFormat(), TEXTURE_FORMAT_ARGB4444);
    EXPECT_EQ(narrow.GetPixel(0, 0), 0x88FF44CCu);

    MemoryTexture odd = DecodeFile("dds/32-bit-uncompressed-odd.dds");
    EXPECT_EQ(odd.GetFormat(), TEXTURE_FORMAT_ARGB8888);
    // Uncompressed images are not padded: the allocation stays at 5 x 9.
    EXPECT_EQ(odd.GetAllocatedWidth(), 5);
    EXPECT_EQ(odd.GetAllocatedHeight(), 9);
}

TEST(DdsDecoder, BrokenOrUnsupportedHeadersAreReported)
{
    struct Case
    {
        const char* what;
        Bytes file;
        const char* report;
    };
    Bytes block(8, 0);
    Bytes badMagic = MakeDds({}, block);
    badMagic[0] = 'X';
    Bytes badSize = MakeDds({}, block);
    // Overwrites the second header word, the one the case below names header size, with 100.
    PutWord(badSize, 1, 100);
    // 127 bytes is one short of the 4-byte magic plus the 124-byte header. 8 x 8 DXT1 needs 32
    // bytes, and three levels need 32 + 8 + 8 = 48. 4096 x 4 gets its full 8192 bytes, so only the
    // width is at fault. Twelve 2048 x 2048 levels need 2796216 bytes, which fits in 2800000, so
    // only the level count is at fault.
    const Case cases[] = {
        {"too short for a header", Bytes(127, 0), "Invalid DDS header"},
        {"magic", badMagic, "Invalid DDS header"},
        {"header size", badSize, "Invalid DDS header"},
        {"FourCC DXT2", MakeDds({4, 4, 0, 0x4, 0x32545844}, Bytes(16)), "Unsupported DXT format"},
        {"24-bit RGB", MakeDds({1, 1, 0, 0x40, 0, 24}, Bytes(3)), "Unsupported DDS pixel format"},
        {"neither FourCC nor RGB", MakeDds({1, 1, 0, 0x2, 0, 32}, Bytes(4)),
         "Unsupported DDS pixel format"},
        {"level data cut short", MakeDds({8, 8}, Bytes(31)), "Invalid DDS header"},
        {"mip levels cut short", MakeDds({8, 8, 3}, Bytes(40)), "Invalid DDS header"},
        {"wider than 4095", MakeDds({4096, 4}, Bytes(4096 * 2)), "Invalid DDS header"},
        {"twelve levels", MakeDds({2048, 2048, 12}, Bytes(2800000)), "Invalid DDS header"},
        {"huge", MakeDds({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x40, 0, 32}, block),
         "Invalid DDS header"},
    };
    for (const Case& c : cases)
    {
        // A fresh image for each case, so no case sees state left by another.
        MemoryTexture image;
        EXPECT_THAT(ReportOf([&] { DecodeDds(image, c.file.data(), c.file.size()); }),
                    HasSubstr(c.report))
            << c.what;
    }
}

} // namespace
