// Blend factors, blend modes and texture combine kinds: each checked against
// the blend equation computed here, over a known background, and the modes
// also against a reference image.
#include "RendererTestSupport.hpp"
#include "render/ManagedTexture.hpp"
#include "render/VelkRenderContext.hpp"

#include <algorithm>
#include <cmath>

namespace
{

using Velk::BlendFactors;
using Velk::GetBlendModeFactors;

// Channels of a colour as fractions from 0 to 1, so the blend equation can be worked in doubles
// before rounding back to bytes.
struct Rgba
{
    double r, g, b, a;
};

// Unpacks a 0xAARRGGBB word by dividing each byte by 255, so 0xFFC86432 gives r = 200/255, g =
// 100/255, b = 50/255 and a = 1.
Rgba ToRgba(uint32_t argb)
{
    return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
            (argb >> 24) / 255.0};
}

// The factor's value for one channel; the back buffer's alpha reads as 1.
double Factor(int factor, double source, double sourceAlpha, double destination)
{
    // Maps a factor index to its weight for the channel being blended. Indices 2 and 3 use the
    // source channel, 4 and 5 the source alpha, and 6 and 7 the destination channel. Index 8
    // returns 1, like index 1, and any other index falls to 0.
    switch (factor)
    {
    case 0:
        return 0.0;
    case 1:
        return 1.0;
    case 2:
        return source;
    case 3:
        return 1.0 - source;
    case 4:
        return sourceAlpha;
    case 5:
        return 1.0 - sourceAlpha;
    case 6:
        return destination;
    case 7:
        return 1.0 - destination;
    case 8:
        return 1.0;
    default:
        return 0.0;
    }
}

// source x sourceFactor + destination x destinationFactor, per channel.
uint32_t Blend(uint32_t source, uint32_t destination, int sourceFactor, int destinationFactor)
{
    const Rgba s = ToRgba(source);
    const Rgba d = ToRgba(destination);
    // Each channel is weighted by both factors, clamped to 0..1 and rounded back to a byte. For
    // VERTEX's red of 40, with source factor 4 (alpha 128) and destination factor 0, 40 x 128 /
    // 255 = 20.08 rounds to 20.
    auto channel = [&](double sc, double dc)
    {
        const double value =
            sc * Factor(sourceFactor, sc, s.a, dc) + dc * Factor(destinationFactor, sc, s.a, dc);
        return uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
    };
    // The result's alpha is always 0xFF, matching a back buffer that keeps no alpha of its own, so
    // read-back pixels compare in all four bytes.
    return 0xFF000000 | channel(s.r, d.r) << 16 | channel(s.g, d.g) << 8 | channel(s.b, d.b);
}

// Texture x vertex colour, per channel.
uint32_t Modulate(uint32_t a, uint32_t b)
{
    // Multiplies byte by byte across all four channels, alpha included, and rounds each product.
    // Modulate(TEXEL, VERTEX) gives 0x8014A03C: 0x80 x 0x28 / 255 = 20.08 becomes 0x14, and 0x40 x
    // 0xF0 / 255 = 60.2 becomes 0x3C.
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const double value = ((a >> shift) & 0xFF) / 255.0 * ((b >> shift) & 0xFF) / 255.0;
        result |= uint32_t(std::lround(value * 255.0)) << shift;
    }
    return result;
}

// Every frame in the factor and mode tests is cleared to BACKGROUND, which Blend then takes as the
// destination.
constexpr uint32_t BACKGROUND = 0xFFC86432;
constexpr uint32_t TEXEL = 0xFF80FF40;
// Its alpha of 0x80 makes the alpha factors give weights other than 0 or 1.
constexpr uint32_t VERTEX = 0x8028A0F0;

TEST_F(GLRendererTest, EachBlendFactorMapsToItsEquation)
{
    // A 1 x 1 white texture under COMBINE_NORMAL leaves the vertex colour as the source, so the
    // expected value is Blend(VERTEX, ...) with no texture term.
    GLTexture* white = MakeSolidTexture(1, 1, WHITE);
    // Ten factors as source (destination zero), then as destination (source
    // zero), in cells of 12 x 12.
    auto cell = [](int index) { return IntVector2(1 + (index % 5) * 12, 1 + (index / 5) * 16); };
    const Image image = RenderFrame(
        BACKGROUND,
        [&]
        {
            // Indices 0 to 9 set the factor on the source side and 10 to 19 on the destination
            // side. The other side is zero, so each cell isolates one term of the equation.
            for (int index = 0; index < 20; ++index)
            {
                const int factor = index % 10;
                if (index < 10)
                    gRenderer->SetBlendFactors(factor, Velk::BLEND_FACTOR_ZERO);
                else
                    gRenderer->SetBlendFactors(Velk::BLEND_FACTOR_ZERO, factor);
                // Index 7 lands at (1 + 2 x 12, 1 + 1 x 16) = (25, 17). Each 10 x 10 rect stays
                // inside its own cell, so neighbours never overlap.
                const IntVector2 at = cell(index);
                gRenderer->DrawTexturedRect2d(
                    white, Vector2(at.x, at.y), Vector2(at.x + 10, at.y + 10), Vector2(0, 0),
                    Vector2(1, 1), 0.0f, Vector2(1, 1), Color(VERTEX), COMBINE_NORMAL);
            }
        });
    for (int index = 0; index < 20; ++index)
    {
        const int factor = index % 10;
        const uint32_t expected = index < 10 ? Blend(VERTEX, BACKGROUND, factor, 0)
                                             : Blend(VERTEX, BACKGROUND, 0, factor);
        SCOPED_TRACE(testing::Message() << (index < 10 ? "source " : "destination ") << factor);
        // Samples the centre of each rect, 5 pixels in. The tolerance of 2 absorbs the difference
        // between the GPU's rounding and the double arithmetic in Blend.
        EXPECT_PIXEL_NEAR(image, cell(index).x + 5, cell(index).y + 5, expected, 2);
    }
}

TEST_F(GLRendererTest, AnInvalidBlendFactorIsAPanicNamingIt)
{
    // named is the factor the panic must quote: the source when it is out of range, even if the
    // destination is too ({100, 200} names 100), and otherwise the destination. Values below 0 or
    // from 10 up are rejected here, while the previous test sets 0 to 9 with no report.
    struct Case
    {
        int source;
        int destination;
        int named;
    } cases[] = {{-1, 5, -1}, {10, 5, 10}, {4, 10, 10}, {4, -3, -3}, {100, 200, 100}};
    for (const Case& c : cases)
        EXPECT_REPORT(gRenderer->SetBlendFactors(c.source, c.destination), Velk::Exception::Panic,
                      Velk::Sprintf("`anonymous-namespace'::GetGLBlendFactor: Invalid blend factor "
                                    "%d",
                                    c.named));
}

TEST_F(GLRendererTest, EachBlendModeDrawsWithItsFactorsOverAKnownBackground)
{
    // A 2 x 2 solid texture, so every sample has TEXEL's colour whatever the filtering.
    GLTexture* texel = MakeSolidTexture(2, 2, TEXEL);
    // Modes 0 to 7 and 9, which is no mode, in a 3 x 3 grid of 20 x 20 cells.
    const int modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
    // Cells start every 21 pixels from (2, 2). Index 4 sits at (23, 23), and its 18 x 18 rect is
    // sampled at its centre, (32, 32).
    auto cell = [](int index) { return IntVector2(2 + (index % 3) * 21, 2 + (index / 3) * 21); };
    const Image image = RenderFrame(
        BACKGROUND,
        [&]
        {
            for (int index = 0; index < 9; ++index)
            {
                // A fresh context per cell carries the mode and a translation to the cell. Pushing
                // it before the draw and popping it after keeps one cell's mode from reaching the
                // next.
                Velk::RenderContext context;
                context.blendMode = static_cast<Velk::BlendMode>(modes[index]);
                const IntVector2 at = cell(index);
                context.transform = Matrix32(1, 0, 0, 1, float(at.x), float(at.y));
                gRenderer->PushRenderContext(context);
                // The silhouette mode is drawn with COMBINE_FLAT_COLOR and every other mode with
                // COMBINE_NORMAL, which the expected source below mirrors.
                gRenderer->DrawTexturedRect2d(
                    texel, Vector2(0, 0), Vector2(18, 18), Vector2(0, 0), Vector2(1, 1), 0.0f,
                    Vector2(1, 1), Color(VERTEX),
                    modes[index] == Velk::BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL);
                gRenderer->PopRenderContext();
            }
        });

    const BlendFactors defaults = GetBlendModeFactors(Velk::BLEND_DEFAULT);
    for (int index = 0; index < 9; ++index)
    {
        const int mode = modes[index];
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const BlendFactors factors = GetBlendModeFactors(mode);
        // 9 is not one of the modes, yet GetBlendModeFactors must hand back the default factors
        // for it. Its cell is then checked against those factors.
        if (mode == 9)
        {
            EXPECT_EQ(factors.source, defaults.source);
            EXPECT_EQ(factors.destination, defaults.destination);
        }
        // A silhouette takes its colour from the vertex, its shape from the
        // texture.
        const uint32_t source = mode == Velk::BLEND_SILHOUETTE
                                    ? (VERTEX & 0x00FFFFFF) | (Modulate(TEXEL, VERTEX) & 0xFF000000)
                                    : Modulate(TEXEL, VERTEX);
        // For mode 0 the expected pixel is Blend(0x8014A03C, BACKGROUND, ...) with that mode's
        // factors, worked per channel as in the factor test.
        const uint32_t expected = Blend(source, BACKGROUND, factors.source, factors.destination);
        EXPECT_PIXEL_NEAR(image, cell(index).x + 9, cell(index).y + 9, expected, 2);
    }
    // Every push was matched by a pop, so the world transform must be back to identity after the
    // frame.
    EXPECT_EQ(Renderer().GetWorldTransform(), Matrix32());
}

TEST_F(GLRendererTest, BlendModesOverStripesMatchTheirReferenceImage)
{
    // A texture whose alpha rises from left to right and colour from top to
    // bottom, over four horizontal stripes.
    std::vector<uint32_t> texels;
    // Alpha is x * 17, from 0 in the left column to 255 at x = 15. Red falls and green rises with
    // y (row 15 has red 15 and green 240), and blue stays 0x80.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texels.push_back(uint32_t(x * 17) << 24 | uint32_t(255 - y * 16) << 16 |
                             uint32_t(y * 16) << 8 | 0x80);
    GLTexture* gradient = MakeTexture(16, 16, texels);
    const uint32_t stripes[] = {0xFF000000, 0xFFFFFFFF, 0xFF3060C0, 0xFFC08020};
    const Image image = RenderFrame(
        GREY,
        [&]
        {
            // Four opaque stripes, 16 rows each, give the modes black, white and two mid colours
            // to blend over.
            for (int i = 0; i < 4; ++i)
                gRenderer->DrawAabb2d(Vector2(0, i * 16), Vector2(64, i * 16 + 16),
                                      Color(stripes[i]), true);
            for (int mode = 0; mode < 8; ++mode)
            {
                Velk::RenderContext context;
                context.blendMode = static_cast<Velk::BlendMode>(mode);
                // Modes 0 to 3 sit in a row at y = 8 and modes 4 to 7 at y = 40, each 16 pixels
                // apart. Every 14 x 14 rect therefore spans the boundary between two stripes (rows
                // 16 and 48).
                context.transform =
                    Matrix32(1, 0, 0, 1, float((mode % 4) * 16), float((mode / 4) * 32 + 8));
                gRenderer->PushRenderContext(context);
                gRenderer->DrawTexturedRect2d(
                    gradient, Vector2(1, 1), Vector2(15, 15), Vector2(0, 0), Vector2(1, 1), 0.0f,
                    Vector2(1, 1), Color(0xFFFFFFFF),
                    mode == Velk::BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL);
                gRenderer->PopRenderContext();
            }
        });
    // The whole frame is compared with the stored reference image named blend_modes.
    EXPECT_TRUE(MatchesReference(image, "blend_modes"));
}

TEST_F(GLRendererTest, ASilhouetteTakesTheTexturesShapeInTheVertexColour)
{
    // A coloured disc on transparent texels.
    std::vector<uint32_t> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // A texel is inside when its offset from (3.5, 3.5) is under 3.2. Inside texels are
            // opaque, with red x * 30 and green y * 30; outside ones are fully transparent white.
            const bool inside = std::hypot(x - 3.5, y - 3.5) < 3.2;
            texels.push_back(inside ? 0xFF000000 | uint32_t(x * 30) << 16 | uint32_t(y * 30) << 8
                                    : 0x00FFFFFF);
        }
    GLTexture* disc = MakeTexture(8, 8, texels);
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        // Under COMBINE_FLAT_COLOR the opaque texels take the
                                        // vertex colour RED, and the transparent ones leave the
                                        // grey background.
                                        DrawWhole(disc, 8, 8, RED, COMBINE_FLAT_COLOR);
                                        // Kind 0 is back for the next draw.
                                        DrawWhole(disc, 30, 8, WHITE);
                                    });
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint32_t texel = texels[size_t(y) * 8 + x];
            const bool inside = texel >> 24 == 0xFF;
            // Tolerance 0 holds because each of the 64 pixels maps to one texel. The silhouette
            // must be pure RED inside and untouched GREY outside, and the second copy must
            // reproduce each texel's own colour.
            EXPECT_PIXEL_NEAR(image, 8 + x, 8 + y, inside ? RED : GREY, 0);
            EXPECT_PIXEL_NEAR(image, 30 + x, 8 + y, inside ? texel : GREY, 0);
        }
}

TEST_F(GLRendererTest, AMaskedFanMultipliesTheTextureByTheMask)
{
    // Every texel is the same opaque colour, so the product varies only with the mask.
    GLTexture* texture = MakeSolidTexture(16, 16, 0xFF20C040);
    // Transparent on the left half, orange on the right.
    std::vector<uint32_t> maskTexels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            maskTexels.push_back(x < 8 ? 0x00FFFFFF : 0xFFFF8000);
    GLTexture* mask = MakeTexture(16, 16, maskTexels);
    // A 16 x 16 square from (8, 40), with texture and mask both running 0 to 1 across it, one
    // texel per pixel.
    const Vector2 positions[4] = {{8, 40}, {24, 40}, {24, 56}, {8, 56}};
    const Vector2 coords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Image image =
        RenderFrame(GREY,
                    [&]
                    {
                        gRenderer->DrawMaskedTriangleFans2d(texture, mask, positions, coords,
                                                            coords, 4, Color(WHITE));
                        // After the masked draw, unit 1 holds no texture while unit 0 keeps the
                        // drawn texture.
                        EXPECT_EQ(Renderer().GetCurrentTexture(1), nullptr);
                        EXPECT_EQ(Renderer().GetCurrentTexture(0), texture);
                    });
    // Pixel (10, 48) reads mask column 2, which is transparent, so grey shows. Pixel (21, 48)
    // reads column 13 in the orange half, giving the texture times orange. Pixel (21, 38) is above
    // the square.
    EXPECT_PIXEL_NEAR(image, 10, 48, GREY, 0);
    EXPECT_PIXEL_NEAR(image, 21, 48, Modulate(0xFF20C040, 0xFFFF8000), 1);
    EXPECT_PIXEL_NEAR(image, 21, 38, GREY, 0);
}

} // namespace
