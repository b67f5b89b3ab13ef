// Device textures made from images in memory, drawn by the real GL renderer
// and read back: every pixel format the engine stores, DXT both compressed
// and decoded on the CPU, sizes, levels, pixel access and render targets.
#include "render/PlainTexture.hpp"
#include "platform/gl/GLPlainTexture.hpp"
#include "platform/gl/RendererTestSupport.hpp"
#include "render/BlendMode.hpp"
#include "render/HitMaskTexture.hpp"
#include "render/MemoryTexture.hpp"

#include <cstdint>
#include <random>

namespace
{

using Velk::MemoryTexture;
using Velk::PlainTexture;

// Deterministic noise in every byte of every level.
void FillWithNoise(MemoryTexture& image, uint32_t seed)
{
    // A fixed seed gives the same bytes on every run. Each byte is the low 8 bits of a 32-bit
    // draw.
    std::mt19937 random(seed);
    for (int level = 0; level < image.GetLevelCount(); ++level)
    {
        uint8_t* data = image.GetLevelData(level);
        // Fills the full level size, padding included, so compressed blocks are filled too.
        for (uint32_t i = 0; i < image.GetLevelSize(level); ++i)
            data[i] = static_cast<uint8_t>(random());
    }
}

class PlainTextureTest : public GLRendererTest
{
protected:
    // The texture is freed before the renderer goes down. Compressed textures are allowed again,
    // so that a case which turned them off does not leak into the next test.
    void TearDown() override
    {
        plain.reset();
        Velk::GL::SetCompressedTexturesAllowed(true);
        GLRendererTest::TearDown();
    }

    // The texture drawn 1:1 at the top-left corner, replacing what is there
    // (no blending), so that each pixel is the texel.
    Image DrawReplacing(Velk::Texture& texture)
    {
        // The factors ONE and ZERO write the texel as is over the black background, whatever its
        // alpha.
        return RenderFrame(BLACK,
                           [&]
                           {
                               gRenderer->SetBlendFactors(Velk::BLEND_FACTOR_ONE,
                                                          Velk::BLEND_FACTOR_ZERO);
                               DrawWhole(&texture, 0, 0);
                           });
    }

    // Each test gets a new, empty texture.
    std::unique_ptr<PlainTexture> plain = PlainTexture::Create();
};

struct FormatCase
{
    const char* name;
    int format;
    bool compressedAllowed;
    // The texture's format on the device.
    int deviceFormat;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const FormatCase& c, std::ostream* stream)
{
    *stream << c.name;
}

class PlainTextureFormats : public PlainTextureTest, public testing::WithParamInterface<FormatCase>
{
};

// Every texel drawn is the image's own pixel (colour channels; the window
// has no alpha to read back).
TEST_P(PlainTextureFormats, DrawnTexelsAreTheImagesPixels)
{
    const FormatCase& c = GetParam();
    // False sends DXT through decoding on the CPU, which is why those cases expect ARGB8888 on the
    // device.
    Velk::GL::SetCompressedTexturesAllowed(c.compressedAllowed);
    // Formats numbered from PVRTC2 on get a 16 x 16 image, a size Create accepts for them. The
    // others get 14 x 10, which is not a multiple of 4, so DXT padding is exercised.
    const bool square = c.format >= Velk::TEXTURE_FORMAT_PVRTC2;
    MemoryTexture image(square ? 16 : 14, square ? 16 : 10, c.format, 1);
    FillWithNoise(image, 1234 + c.format);
    plain->Assign(image, 0);
    EXPECT_EQ(plain->GetFormat(), c.deviceFormat);

    const Image drawn = DrawReplacing(*plain);
    // Alpha is forced to FF because the read-back has none. Each colour channel may differ by at
    // most 2.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            EXPECT_PIXEL_NEAR(drawn, x, y, image.GetPixel(x, y) | 0xFF000000, 2);
}

INSTANTIATE_TEST_SUITE_P(
    , PlainTextureFormats,
    testing::Values(
        FormatCase{"ARGB8888", Velk::TEXTURE_FORMAT_ARGB8888, true, Velk::TEXTURE_FORMAT_ARGB8888},
        FormatCase{"ARGB4444", Velk::TEXTURE_FORMAT_ARGB4444, true, Velk::TEXTURE_FORMAT_ARGB4444},
        FormatCase{"RGB888", Velk::TEXTURE_FORMAT_RGB888, true, Velk::TEXTURE_FORMAT_RGB888},
        FormatCase{"RGB565", Velk::TEXTURE_FORMAT_RGB565, true, Velk::TEXTURE_FORMAT_RGB565},
        FormatCase{"DXT1", Velk::TEXTURE_FORMAT_DXT1, true, Velk::TEXTURE_FORMAT_DXT1},
        FormatCase{"DXT3", Velk::TEXTURE_FORMAT_DXT3, true, Velk::TEXTURE_FORMAT_DXT3},
        FormatCase{"DXT5", Velk::TEXTURE_FORMAT_DXT5, true, Velk::TEXTURE_FORMAT_DXT5},
        FormatCase{"DXT1OnTheCpu", Velk::TEXTURE_FORMAT_DXT1, false, Velk::TEXTURE_FORMAT_ARGB8888},
        FormatCase{"DXT3OnTheCpu", Velk::TEXTURE_FORMAT_DXT3, false, Velk::TEXTURE_FORMAT_ARGB8888},
        FormatCase{"DXT5OnTheCpu", Velk::TEXTURE_FORMAT_DXT5, false, Velk::TEXTURE_FORMAT_ARGB8888},
        FormatCase{"PVRTC4", Velk::TEXTURE_FORMAT_PVRTC4_ALPHA, true,
                   Velk::TEXTURE_FORMAT_ARGB8888},
        FormatCase{"PVRTC2", Velk::TEXTURE_FORMAT_PVRTC2, true, Velk::TEXTURE_FORMAT_ARGB8888}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST_F(PlainTextureTest, TheContextHasS3tc)
{
    // Without it the compressed cases above would quietly test the CPU path.
    EXPECT_TRUE(Velk::GL::UseCompressedTextures());
}

TEST_F(PlainTextureTest, StorageIsThePowerOfTwoAboveTheImage)
{
    // 300 x 200 rounds up to 512 x 256 storage, and memory is counted on the storage: 512 x 256 x
    // 4 = 524288 bytes. Without the mip map flag there is one level.
    MemoryTexture image(300, 200, Velk::TEXTURE_FORMAT_ARGB8888, 1);
    plain->Assign(image, 0);
    EXPECT_EQ(plain->GetWidth(), 300);
    EXPECT_EQ(plain->GetHeight(), 200);
    EXPECT_EQ(plain->GetAllocatedWidth(), 512);
    EXPECT_EQ(plain->GetAllocatedHeight(), 256);
    EXPECT_EQ(plain->GetMemorySize(), 512u * 256u * 4u);
    EXPECT_EQ(plain->GetLevelCount(), 1);
}

TEST_F(PlainTextureTest, StorageOutsideTheImageIsTransparentBlack)
{
    MemoryTexture image(3, 3, Velk::TEXTURE_FORMAT_ARGB8888, 1);
    FillWithNoise(image, 5);
    plain->Assign(image, 0);
    const Image drawn = RenderFrame(
        GREY,
        [&]
        {
            gRenderer->SetBlendFactors(Velk::BLEND_FACTOR_ONE, Velk::BLEND_FACTOR_ZERO);
            // The whole 4 x 4 storage.
            gRenderer->DrawTexturedRect2d(plain.get(), Vector2(0, 0), Vector2(4, 4), Vector2(0, 0),
                                          Vector2(4.0f / 3, 4.0f / 3), 0.0f, Vector2(1, 1),
                                          Color(WHITE), COMBINE_NORMAL);
        });
    // The padding is transparent black. Written with ONE and ZERO over grey, it reads as black,
    // not grey.
    EXPECT_PIXEL_NEAR(drawn, 3, 0, BLACK, 0);
    EXPECT_PIXEL_NEAR(drawn, 0, 3, BLACK, 0);
    EXPECT_PIXEL_NEAR(drawn, 2, 2, image.GetPixel(2, 2) | 0xFF000000, 0);
}

TEST_F(PlainTextureTest, PixelsAreReadOnlyFromAKeptCopy)
{
    MemoryTexture image(20, 12, Velk::TEXTURE_FORMAT_ARGB8888, 1);
    FillWithNoise(image, 9);
    plain->Assign(image, 0);
    // Without PIXEL_ACCESS no copy is kept, and every read, even one outside the image, returns
    // opaque white.
    EXPECT_FALSE(plain->HasPixelAccess());
    for (auto [x, y] : {std::pair{0, 0}, {19, 11}, {7, 3}, {-1, 0}, {100, 100}})
        EXPECT_EQ(plain->GetPixel(x, y), 0xFFFFFFFFu) << x << ", " << y;
    const uint32_t deviceSize = plain->GetMemorySize();

    // With the flag the image's pixels are kept: reads match the image, a read outside gives 0,
    // and the memory size grows by the image's own size.
    plain->Assign(image, Velk::PLAIN_TEXTURE_PIXEL_ACCESS);
    EXPECT_TRUE(plain->HasPixelAccess());
    for (auto [x, y] : {std::pair{0, 0}, {19, 11}, {7, 3}})
        EXPECT_EQ(plain->GetPixel(x, y), image.GetPixel(x, y)) << x << ", " << y;
    EXPECT_EQ(plain->GetPixel(20, 0), 0u);
    EXPECT_EQ(plain->GetMemorySize(), deviceSize + image.GetMemorySize());

    // A new image without the flag drops the copy.
    plain->Assign(image, 0);
    EXPECT_FALSE(plain->HasPixelAccess());
    EXPECT_EQ(plain->GetMemorySize(), deviceSize);
}

// An image's hit mask stays with the device texture, with or without a kept
// copy, and answers pixel reads in place of the pixels.
TEST_F(PlainTextureTest, AHitMaskAnswersPixelReads)
{
    MemoryTexture image(4, 2, Velk::TEXTURE_FORMAT_ARGB8888, 1);
    FillWithNoise(image, 3);
    // Row 0: 1 outside, 2 inside, 1 outside; row 1: all inside.
    image.SetHitMask(std::make_unique<Velk::HitMaskTexture>(
        4, 2, std::vector<uint8_t>{8, 0, 0, 0, 11, 0, 0, 0, 1, 2, 1, 0, 4}));
    const char* expected[] = {".##.", "####"};
    for (int flags : {0, int(Velk::PLAIN_TEXTURE_PIXEL_ACCESS)})
    {
        SCOPED_TRACE(flags);
        plain->Assign(image, flags);
        ASSERT_NE(plain->GetHitMask(), nullptr);
        // The device texture holds a mask of its own, not the image's pointer.
        EXPECT_NE(plain->GetHitMask(), image.GetHitMask());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(plain->GetPixel(x, y), expected[y][x] == '#' ? 0xFFFFFFFFu : 0u)
                    << x << ", " << y;
        // A read past the width is outside the mask.
        EXPECT_EQ(plain->GetPixel(4, 1), 0u);
    }

    // An image without a mask leaves none behind.
    MemoryTexture plainImage(image);
    plain->Assign(plainImage, Velk::PLAIN_TEXTURE_PIXEL_ACCESS);
    EXPECT_EQ(plain->GetHitMask(), nullptr);
    // With no mask, the kept copy answers pixel reads.
    EXPECT_EQ(plain->GetPixel(0, 0), plainImage.GetPixel(0, 0));
}

TEST_F(PlainTextureTest, LevelCounts)
{
    // Without MIP_MAPS there is one level whatever the image holds. With the flag, an image with
    // several levels keeps its own count. A single-level image gets a full generated chain: 512 x
    // 256 halves down to 1 x 1 in 10 levels.
    const struct
    {
        int format;
        int imageLevels;
        int flags;
        int levels;
    } cases[] = {
        {Velk::TEXTURE_FORMAT_ARGB8888, 3, 0, 1},
        {Velk::TEXTURE_FORMAT_ARGB8888, 3, Velk::PLAIN_TEXTURE_MIP_MAPS, 3},
        // 300 x 200 lives in 512 x 256: ten levels down to 1 x 1.
        {Velk::TEXTURE_FORMAT_ARGB8888, 1, Velk::PLAIN_TEXTURE_MIP_MAPS, 10},
        {Velk::TEXTURE_FORMAT_RGB888, 1, Velk::PLAIN_TEXTURE_MIP_MAPS, 10},
        {Velk::TEXTURE_FORMAT_DXT5, 1, Velk::PLAIN_TEXTURE_MIP_MAPS, 10},
        {Velk::TEXTURE_FORMAT_DXT1, 9, Velk::PLAIN_TEXTURE_MIP_MAPS, 9},
    };
    for (const auto& c : cases)
    {
        MemoryTexture image(300, 200, c.format, c.imageLevels);
        FillWithNoise(image, 3);
        plain->Assign(image, c.flags);
        EXPECT_EQ(plain->GetLevelCount(), c.levels)
            << "format " << c.format << ", " << c.imageLevels << " levels, flags " << c.flags;
    }
}

// Drawn at half size, the renderer's trilinear filter reads level 1 only:
// the image's own second level must be there.
TEST_F(PlainTextureTest, TheImagesOwnLevelsAreUsed)
{
    MemoryTexture image(16, 16, Velk::TEXTURE_FORMAT_ARGB8888, 2);
    // Level 0 is red and level 1 green, so the drawn colour shows which level was sampled.
    auto* level0 = reinterpret_cast<uint32_t*>(image.GetLevelData(0));
    auto* level1 = reinterpret_cast<uint32_t*>(image.GetLevelData(1));
    std::fill(level0, level0 + 16 * 16, RED);
    std::fill(level1, level1 + 8 * 8, GREEN);
    plain->Assign(image, Velk::PLAIN_TEXTURE_MIP_MAPS);
    const Image drawn =
        RenderFrame(BLACK,
                    [&]
                    {
                        // The 16 x 16 texture is drawn into 8 x 8 pixels, which is half size.
                        gRenderer->DrawTexturedRect2d(plain.get(), Vector2(0, 0), Vector2(8, 8),
                                                      Vector2(0, 0), Vector2(1, 1), 0.0f,
                                                      Vector2(1, 1), Color(WHITE), COMBINE_NORMAL);
                    });
    EXPECT_PIXEL_NEAR(drawn, 4, 4, GREEN, 2);
}

TEST_F(PlainTextureTest, AGeneratedChainFiltersTheImage)
{
    MemoryTexture image(16, 16, Velk::TEXTURE_FORMAT_ARGB8888, 1);
    auto* pixels = reinterpret_cast<uint32_t*>(image.GetLevelData(0));
    for (int i = 0; i < 16 * 16; ++i)
        pixels[i] = (i + i / 16) % 2 ? RED : BLUE;
    plain->Assign(image, Velk::PLAIN_TEXTURE_MIP_MAPS);
    const Image drawn =
        RenderFrame(BLACK,
                    [&]
                    {
                        gRenderer->DrawTexturedRect2d(plain.get(), Vector2(0, 0), Vector2(8, 8),
                                                      Vector2(0, 0), Vector2(1, 1), 0.0f,
                                                      Vector2(1, 1), Color(WHITE), COMBINE_NORMAL);
                    });
    // A checkerboard of red and blue averages to purple.
    EXPECT_PIXEL_NEAR(drawn, 4, 4, 0xFF800080, 4);
}

TEST_F(PlainTextureTest, AFormatWithoutADeviceFormatIsAPanic)
{
    // TILED16 has no device format, so Assign panics with the player-facing message.
    MemoryTexture image(8, 8, Velk::TEXTURE_FORMAT_TILED16, 1);
    EXPECT_REPORT(plain->Assign(image, 0), Velk::Exception::Panic,
                  "Your video card doesn't support the game texture format. Please update your "
                  "video card driver");
}

TEST_F(PlainTextureTest, ARenderTargetMakesItsDeviceTextureOnFirstUseAndAfterADiscard)
{
    // A 300 x 100 target reports 512 x 128 as its width and height, unlike an image's size on a
    // plain texture. It has no device texture until one is asked for.
    auto target = Velk::RenderTargetTexture::Create(300, 100);
    EXPECT_EQ(target->GetWidth(), 512);
    EXPECT_EQ(target->GetHeight(), 128);
    EXPECT_EQ(target->GetAllocatedWidth(), 512);
    EXPECT_EQ(target->GetFormat(), Velk::TEXTURE_FORMAT_ARGB8888);
    EXPECT_FALSE(target->HasDeviceTexture());

    // Asking for the handle creates the device texture.
    EXPECT_NE(target->GetSystemHandle(), nullptr);
    EXPECT_TRUE(target->HasDeviceTexture());
    // Discarding all resources drops it again.
    Velk::DiscardableResource::DiscardAll();
    EXPECT_FALSE(target->HasDeviceTexture());

    // Drawn into and then drawn with, it works again.
    RenderFrame(BLACK,
                [&]
                {
                    // Binding the discarded target as the render target makes its device texture
                    // anew. Clearing to green fills it, and binding null returns drawing to the
                    // screen.
                    gRenderer->SetRenderTargetTexture(target.get());
                    gRenderer->ClearScreen(Color(GREEN));
                    gRenderer->SetRenderTargetTexture(nullptr);
                });
    // Drawing with the target afterwards shows the green it was cleared to.
    const Image drawn = RenderFrame(BLACK, [&] { DrawWhole(target.get(), 0, 0); });
    EXPECT_PIXEL_NEAR(drawn, 10, 10, GREEN, 0);
}

} // namespace
