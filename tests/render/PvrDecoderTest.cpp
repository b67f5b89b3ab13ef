// PVR files: third-party images against the picture they were made from,
// the channel order of the uncompressed types, PVRTC, mip levels, hit masks
// and the reports of broken or unsupported headers.
#include "ImageTestSupport.hpp"
#include "ReportSupport.hpp"
#include "render/BlockDecoders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace Velk;
using namespace Velk::Testing;
using testing::HasSubstr;

// Peak signal-to-noise ratio over the four channels, in decibels.
double Psnr(const Texture& image, const Texture& reference)
{
    double squares = 0;
    for (int y = 0; y < reference.GetHeight(); ++y)
        for (int x = 0; x < reference.GetWidth(); ++x)
        {
            uint32_t a = image.GetPixel(x, y), b = reference.GetPixel(x, y);
            for (int shift = 0; shift < 32; shift += 8)
            {
                double d = double((a >> shift) & 255) - double((b >> shift) & 255);
                squares += d * d;
            }
        }
    double mean = squares / (4.0 * reference.GetWidth() * reference.GetHeight());
    return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

struct ReferenceCase
{
    const char* image;
    int format;
    int tolerance;
};

// test_image.png is the picture every test_image_*.pvr was made from; the
// 32-bit and 24-bit files hold it exactly, the 16-bit ones quantised.
TEST(PvrDecoder, UncompressedImagesMatchTheirSourcePicture)
{
    MemoryTexture source = DecodeFile("pvr/test_image.png");
    MemoryTexture opaqueSource = source;
    for (int i = 0; i < 128 * 128 * 4; i += 4)
        opaqueSource.GetLevelData(0)[i + 3] = 255;
    const ReferenceCase cases[] = {
        {"pvr/test_image_rgba8888.pvr", TEXTURE_FORMAT_ARGB8888, 0},
        {"pvr/test_image_rgb888.pvr", TEXTURE_FORMAT_RGB888, 0},
        {"pvr/test_image_rgb565.pvr", TEXTURE_FORMAT_RGB565, 8},
    };
    for (const ReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.image);
        MemoryTexture image = DecodeFile(c.image);
        EXPECT_EQ(image.GetFormat(), c.format);
        bool opaque = c.format == TEXTURE_FORMAT_RGB888 || c.format == TEXTURE_FORMAT_RGB565;
        EXPECT_EQ(CountDifferentPixels(image, opaque ? opaqueSource : source, c.tolerance), 0);
        EXPECT_EQ(image.GetHitMask(), nullptr);
    }
    // The 4-4-4-4 file was quantised from a slightly different picture
    // (channels up to 53 apart), so it is only held to a likeness.
    MemoryTexture image = DecodeFile("pvr/test_image_rgba4444.pvr");
    EXPECT_EQ(image.GetFormat(), TEXTURE_FORMAT_ARGB4444);
    EXPECT_GE(Psnr(image, source), 22.0);

    MemoryTexture chain = DecodeFile("pvr/test_image_rgba4444_mipmap.pvr");
    ASSERT_EQ(chain.GetLevelCount(), 8);
    EXPECT_EQ(chain.GetLevelSize(7), 2u);
    EXPECT_GE(Psnr(chain, source), 22.0);
}

TEST(PvrDecoder, PvrtcImagesComeCloseToTheirSourcePicture)
{
    MemoryTexture source = DecodeFile("pvr/test_image.png");
    struct Case
    {
        const char* image;
        int format;
        double minimumPsnr;
    };
    // Lossy: about 24.7 dB at 4 bpp and 22 dB at 2 bpp over this busy picture;
    // a decode with blocks, modulation or colours misplaced stays below 17 dB.
    for (Case c : {Case{"pvr/test_image_pvrtc4bpp.pvr", TEXTURE_FORMAT_PVRTC4_ALPHA, 24.0},
                   Case{"pvr/test_image_pvrtc2bpp.pvr", TEXTURE_FORMAT_PVRTC2_ALPHA, 21.0}})
    {
        SCOPED_TRACE(c.image);
        MemoryTexture image = DecodeFile(c.image);
        EXPECT_EQ(image.GetFormat(), c.format);
        EXPECT_GE(Psnr(image, source), c.minimumPsnr);

        // The whole-level decode gives the same pixels.
        std::vector<uint32_t> level;
        DecodeLevelToArgb(image, 0, level);
        ASSERT_EQ(level.size(), size_t(128 * 128));
        int different = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                different += level[size_t(y) * 128 + x] != image.GetPixel(x, y);
        EXPECT_EQ(different, 0);
    }
}

// PowerVR stores its uncompressed channels red first; the engine's formats
// put blue first (and alpha on top of 16-bit words).
TEST(PvrDecoder, UncompressedChannelsAreReorderedIntoTheEngineFormats)
{
    struct Case
    {
        uint32_t pixelType;
        Bytes pixel;
        int format;
        uint32_t argb;
    };
    const Case cases[] = {
        {18, {0x01, 0x02, 0x03, 0x04}, TEXTURE_FORMAT_ARGB8888, 0x04010203},
        {21, {0x01, 0x02, 0x03}, TEXTURE_FORMAT_RGB888, 0xFF010203},
        // red in the top nibble, alpha in the bottom one: R 1, G 2, B 3, A 4
        {16, {0x34, 0x12}, TEXTURE_FORMAT_ARGB4444, 0x44112233},
        // 5-6-5 with red on top, as the engine's
        {19, {0x00, 0xF8}, TEXTURE_FORMAT_RGB565, 0xFFFF0000},
        {19, {0x1F, 0x00}, TEXTURE_FORMAT_RGB565, 0xFF0000FF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pixelType);
        PvrFields fields;
        fields.flags = c.pixelType | 0x100;
        fields.mipMapCount = 1;
        fields.width = fields.height = 2;
        // Level 0 holds the pixel at (1, 0); level 1 (1 x 1) holds it too.
        Bytes payload(c.pixel.size() * 5, 0);
        std::memcpy(payload.data() + c.pixel.size(), c.pixel.data(), c.pixel.size());
        std::memcpy(payload.data() + c.pixel.size() * 4, c.pixel.data(), c.pixel.size());
        Bytes file = MakePvr(fields, payload);
        MemoryTexture image;
        DecodePvr(image, file.data(), file.size());
        EXPECT_EQ(image.GetFormat(), c.format);
        EXPECT_EQ(image.GetLevelCount(), 2);
        EXPECT_EQ(image.GetPixel(1, 0), c.argb);
        std::vector<uint32_t> level;
        DecodeLevelToArgb(image, 1, level);
        ASSERT_EQ(level.size(), 1u);
        EXPECT_EQ(level[0], c.argb);
        EXPECT_EQ(image.GetHitMask(), nullptr);
    }
}

TEST(PvrDecoder, PvrtcFormatsFollowTheAlphaMask)
{
    struct Case
    {
        uint32_t pixelType, alphaMask;
        int format;
    };
    for (Case c : {Case{24, 0, TEXTURE_FORMAT_PVRTC2}, Case{24, 1, TEXTURE_FORMAT_PVRTC2_ALPHA},
                   Case{25, 0, TEXTURE_FORMAT_PVRTC4}, Case{25, 1, TEXTURE_FORMAT_PVRTC4_ALPHA}})
    {
        PvrFields fields;
        fields.width = fields.height = 16;
        fields.flags = c.pixelType | 0x200;
        fields.alphaMask = c.alphaMask;
        // Every block translucent black: colours A and B with alpha 0.
        Bytes payload(c.pixelType == 24 ? 64 : 128, 0);
        Bytes file = MakePvr(fields, payload);
        MemoryTexture image;
        DecodePvr(image, file.data(), file.size());
        EXPECT_EQ(image.GetFormat(), c.format);
        // Without alpha, images read as opaque.
        EXPECT_EQ(image.GetPixel(5, 7), c.alphaMask ? 0u : 0xFF000000u);
    }
}

// The bytes after the last level are the image's hit mask.
TEST(PvrDecoder, TrailingBytesAreTheHitMask)
{
    PvrFields fields;
    fields.width = 6;
    fields.height = 2;
    Bytes pixels(6 * 2 * 4, 0xFF);
    // Row 0: 2 outside, 3 inside, 1 outside; row 1: 0 outside, 6 inside.
    Bytes mask = {8, 0, 0, 0, 11, 0, 0, 0, 2, 3, 1, 0, 6};
    Bytes file = MakePvr(fields, pixels);
    AppendBytes(file, mask);
    MemoryTexture image;
    DecodePvr(image, file.data(), file.size());
    const HitMaskTexture* hitMask = image.GetHitMask();
    ASSERT_NE(hitMask, nullptr);
    EXPECT_EQ(hitMask->GetWidth(), 6);
    EXPECT_EQ(hitMask->GetHeight(), 2);
    const char* expected[] = {"..###.", "######"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(hitMask->GetPixel(x, y), expected[y][x] == '#' ? 0xFFFFFFFFu : 0u)
                << x << "," << y;
    EXPECT_EQ(hitMask->GetPixel(6, 0), 0u);
    EXPECT_EQ(hitMask->GetPixel(0, 2), 0u);

    // Loading another file replaces the mask; copies leave it behind.
    MemoryTexture copy(image);
    EXPECT_EQ(copy.GetHitMask(), nullptr);
    file[file.size() - 1] = 0;
    DecodePvr(image, file.data(), file.size());
    ASSERT_NE(image.GetHitMask(), nullptr);
    EXPECT_NE(image.GetHitMask(), hitMask);
    EXPECT_EQ(image.GetHitMask()->GetPixel(0, 1), 0u);
}

TEST(PvrDecoder, BrokenOrUnsupportedHeadersAreReported)
{
    struct Case
    {
        const char* what;
        PvrFields fields;
        size_t payloadBytes;
        const char* report;
    };
    auto with = [](auto change)
    {
        PvrFields fields;
        change(fields);
        return fields;
    };
    const Case cases[] = {
        {"header size", with([](PvrFields& f) { f.headerSize = 44; }), 16, "Invalid PVR header"},
        {"magic", with([](PvrFields& f) { f.magic = 0x21525651; }), 16, "Invalid PVR header"},
        {"no surfaces", with([](PvrFields& f) { f.surfaces = 0; }), 16, "Invalid PVR header"},
        {"twiddled 32-bit", with([](PvrFields& f) { f.flags = 18 | 0x200; }), 16,
         "PVR uncompressed texture should be untwiddled.\n"},
        {"cube map", with([](PvrFields& f) { f.flags = 18 | 0x1000; }), 96,
         "Cubemaps are not supported.\n"},
        {"two surfaces", with([](PvrFields& f) { f.surfaces = 2; }), 32,
         "Multi-surface pvr files are not supported.\n"},
        {"BGRA 8888", with([](PvrFields& f) { f.flags = 26; }), 16, "Unsupported PVR pixel format"},
        {"5-5-5-1", with([](PvrFields& f) { f.flags = 17; }), 8, "Unsupported PVR pixel format"},
        {"level cut short", with([](PvrFields& f) { (void)f; }), 15, "Invalid PVR header"},
        {"mip level cut short", with([](PvrFields& f) { f.flags = 18 | 0x100, f.mipMapCount = 1; }),
         19, "Invalid PVR header"},
        {"wider than 4095", with([](PvrFields& f) { f.width = 4096, f.height = 1; }), 16384,
         "Invalid PVR header"},
        {"twelve levels",
         with([](PvrFields& f)
              { f.width = f.height = 1, f.flags = 18 | 0x100, f.mipMapCount = 11; }),
         48, "Invalid PVR header"},
        {"PVRTC not square", with([](PvrFields& f) { f.width = 32, f.height = 16, f.flags = 25; }),
         256, "Invalid PVR header"},
        {"PVRTC not a power of two",
         with([](PvrFields& f) { f.width = f.height = 24, f.flags = 25; }), 512,
         "Invalid PVR header"},
        {"PVRTC empty", with([](PvrFields& f) { f.width = f.height = 0, f.flags = 24; }), 64,
         "Invalid PVR header"},
    };
    for (const Case& c : cases)
    {
        Bytes file = MakePvr(c.fields, Bytes(c.payloadBytes, 0));
        MemoryTexture image;
        EXPECT_THAT(ReportOf([&] { DecodePvr(image, file.data(), file.size()); }),
                    HasSubstr(c.report))
            << c.what;
    }
    MemoryTexture image;
    Bytes shortFile(51, 0);
    EXPECT_THAT(ReportOf([&] { DecodePvr(image, shortFile.data(), shortFile.size()); }),
                HasSubstr("Invalid PVR header"));
}

} // namespace
