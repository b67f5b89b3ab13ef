// The block readers on hand-made blocks whose every pixel is known: S3TC's
// colour and alpha modes, and PVRTC's modulation modes.
#include "render/BlockDecoders.hpp"
#include "ImageTestSupport.hpp"
#include "ReportSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using namespace Velk;
using namespace Velk::Testing;
using testing::HasSubstr;

Bytes Block(std::initializer_list<uint32_t> words)
{
    Bytes bytes(words.size() * 4);
    size_t i = 0;
    for (uint32_t word : words)
        PutWord(bytes, i++, word);
    return bytes;
}

// Colour 0 is pure red, colour 1 pure blue; pixel i takes index i % 4.
constexpr uint32_t redAndBlue = 0x001FF800;
constexpr uint32_t indices = 0xE4E4E4E4;

TEST(BlockDecoders, Dxt1UsesFourColoursOrThreeAndTransparentBlack)
{
    uint32_t pixels[16];
    Bytes fourColours = Block({redAndBlue, indices});
    DecodeDxtBlock(TEXTURE_FORMAT_DXT1, fourColours.data(), pixels);
    // (2 c0 + c1) / 3 and (c0 + 2 c1) / 3, truncated
    EXPECT_THAT(std::vector<uint32_t>(pixels, pixels + 4),
                testing::ElementsAre(0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA));

    // Colour 0 not above colour 1: the average and transparent black.
    Bytes threeColours = Block({0xF800001F, indices});
    DecodeDxtBlock(TEXTURE_FORMAT_DXT1, threeColours.data(), pixels);
    EXPECT_THAT(std::vector<uint32_t>(pixels, pixels + 4),
                testing::ElementsAre(0xFF0000FF, 0xFFFF0000, 0xFF7F007F, 0x00000000));
}

TEST(BlockDecoders, Dxt3And5ColoursAlwaysUseFourColours)
{
    uint32_t pixels[16];
    // DXT3: explicit 4-bit alpha, pixel i has alpha i x 17.
    Bytes dxt3 = Block({0x76543210, 0xFEDCBA98, 0xF800001F, indices});
    DecodeDxtBlock(TEXTURE_FORMAT_DXT3, dxt3.data(), pixels);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i] >> 24, i * 17) << i;
    EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x5500AAu);
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0xAA0055u);
}

TEST(BlockDecoders, Dxt5AlphaInterpolatesSixOrFourValues)
{
    uint32_t pixels[16];
    // Pixels 0..7 take alpha indices 0..7, the rest index 0.
    uint64_t alphaIndices = 0;
    for (uint64_t i = 0; i < 8; ++i)
        alphaIndices |= i << (3 * i);
    auto make = [&](uint8_t a0, uint8_t a1)
    {
        Bytes block = {a0, a1};
        for (int i = 0; i < 6; ++i)
            block.push_back(uint8_t(alphaIndices >> (8 * i)));
        AppendBytes(block, Block({redAndBlue, indices}));
        return block;
    };
    Bytes six = make(200, 10);
    DecodeDxtBlock(TEXTURE_FORMAT_DXT5, six.data(), pixels);
    // ((7 - i) a0 + i a1 + 3) / 7
    const uint32_t sixValues[8] = {200, 10, 173, 146, 119, 91, 64, 37};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixels[i] >> 24, sixValues[i]) << i;
    Bytes four = make(10, 200);
    DecodeDxtBlock(TEXTURE_FORMAT_DXT5, four.data(), pixels);
    // ((5 - i) a0 + i a1 + 2) / 5, then 0 and 255
    const uint32_t fourValues[8] = {10, 200, 48, 86, 124, 162, 0, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixels[i] >> 24, fourValues[i]) << i;
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
}

TEST(BlockDecoders, DxtPixelReadsStayInsideTheStorage)
{
    MemoryTexture image(6, 6, TEXTURE_FORMAT_DXT5, 1);
    EXPECT_EQ(GetPixelFromDXTImage(image, 7, 7), 0u);
    EXPECT_THAT(ReportOf([&] { GetPixelFromDXTImage(image, 8, 0); }),
                HasSubstr("GetPixelFromDXTImageHelper(): Pixel coordinate out of image bounds"));
    EXPECT_THAT(ReportOf([&] { GetPixelFromDXTImage(image, 0, -1); }),
                HasSubstr("GetPixelFromDXTImageHelper(): Pixel coordinate out of image bounds"));
}

// Every block the same: colour A opaque black, colour B opaque white, so a
// pixel's grey level shows its modulation weight.
constexpr uint32_t blackAndWhite = 0xFFFF8000;

std::string Row(const MemoryTexture& image, int y, int width)
{
    std::string row;
    for (int x = 0; x < width; ++x)
    {
        uint32_t pixel = image.GetPixel(x, y);
        uint32_t grey = pixel & 0xFF;
        char c = grey == 0 ? 'B' : grey == 255 ? 'W' : grey == 127 ? 'G' : '?';
        if (grey == 95)
            c = '3';
        if (grey == 159)
            c = '5';
        row += (pixel >> 24) == 255 ? c : char(c - 'A' + 'a');
    }
    return row;
}

MemoryTexture SolidPvrtc(int format, int size, uint32_t modulation, uint32_t colours)
{
    MemoryTexture image(size, size, format, 1);
    for (uint32_t i = 0; i < image.GetLevelSize(0) / 8; ++i)
    {
        Bytes block = Block({modulation, colours});
        std::memcpy(image.GetLevelData(0) + i * 8, block.data(), 8);
    }
    return image;
}

TEST(BlockDecoders, Pvrtc4BitModulationModes)
{
    // Each row's pixels take the values 0, 1, 2, 3.
    MemoryTexture standard = SolidPvrtc(TEXTURE_FORMAT_PVRTC4_ALPHA, 8, 0xE4E4E4E4, blackAndWhite);
    EXPECT_EQ(Row(standard, 0, 4), "B35W"); // weights 0, 3, 5, 8 of 8
    // Punch-through: 0, 4, 4 with alpha punched out, 8.
    MemoryTexture punch = SolidPvrtc(TEXTURE_FORMAT_PVRTC4_ALPHA, 8, 0xE4E4E4E4, blackAndWhite | 1);
    EXPECT_EQ(Row(punch, 5, 4), "BGgW");
    // Without alpha, the punched pixel is opaque.
    MemoryTexture opaque = SolidPvrtc(TEXTURE_FORMAT_PVRTC4, 8, 0xE4E4E4E4, blackAndWhite | 1);
    EXPECT_EQ(Row(opaque, 5, 4), "BGGW");
}

TEST(BlockDecoders, Pvrtc2BitModulationModes)
{
    // One bit per pixel: the bit pattern of each row, first pixel lowest.
    MemoryTexture direct = SolidPvrtc(TEXTURE_FORMAT_PVRTC2_ALPHA, 16, 0x0F0F0F35, blackAndWhite);
    EXPECT_EQ(Row(direct, 0, 8), "WBWBWWBB");
    EXPECT_EQ(Row(direct, 1, 8), "WWWWBBBB");

    // Two bits for every other pixel: 3 on even rows, 0 on odd rows; the other
    // pixels average their neighbours on both axes, horizontally or
    // vertically, as the first pixel's and the centre pixel's low bits say.
    struct Case
    {
        uint32_t modulation;
        const char* evenRow;
        const char* oddRow;
    };
    for (Case c : {Case{0x00FF00FE, "WGWGWGWG", "GBGBGBGB"},  // both axes
                   Case{0x00EF00FF, "WWWWWWWW", "BBBBBBBB"},  // horizontal
                   Case{0x00FF00FF, "WBWBWBWB", "WBWBWBWB"}}) // vertical
    {
        MemoryTexture image =
            SolidPvrtc(TEXTURE_FORMAT_PVRTC2_ALPHA, 16, c.modulation, blackAndWhite | 1);
        SCOPED_TRACE(testing::Message() << std::hex << c.modulation);
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(Row(image, y, 8), y % 2 ? c.oddRow : c.evenRow) << y;
        std::vector<uint32_t> level;
        DecodeLevelToArgb(image, 0, level);
        for (int i = 0; i < 16 * 8; ++i)
            EXPECT_EQ(level[size_t(i)], image.GetPixel(i % 16, i / 16)) << i;
    }
}

TEST(BlockDecoders, PvrtcLevelsBelowTheMinimumDecodeTheirWholeStorage)
{
    MemoryTexture image(8, 8, TEXTURE_FORMAT_PVRTC2, 2);
    std::vector<uint32_t> level;
    DecodeLevelToArgb(image, 1, level);
    EXPECT_EQ(level.size(), size_t(16 * 8));
    DecodeLevelToArgb(image, 2, level);
    EXPECT_TRUE(level.empty());
}

} // namespace
