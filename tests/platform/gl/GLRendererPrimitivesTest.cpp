// Every primitive drawn into a 64 x 64 window and compared with its reference
// image; a few pixels of each are also checked against what the primitive
// must give there.
#include "RendererTestSupport.hpp"

#include <cmath>

namespace
{

// The two colours of the checker texture.
constexpr uint32_t YELLOW = 0xFFFFD000;
constexpr uint32_t PURPLE = 0xFF8020C0;

// 8 x 8 texels in 2 x 2 squares of yellow and purple.
std::vector<uint32_t> Checker()
{
    // (x / 2 + y / 2) % 2 flips every two texels on either axis: texels (0, 0) to (1, 1) are
    // yellow and (2, 0) is purple.
    std::vector<uint32_t> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texels.push_back(((x / 2 + y / 2) % 2) ? PURPLE : YELLOW);
    return texels;
}

// 16 x 16 white texels, opaque in the middle and fading to transparent at
// the edge of a disc.
std::vector<uint32_t> SoftDisc()
{
    std::vector<uint32_t> texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // d is the distance from the texel centre to the disc centre (8, 8), in units of the
            // radius 8.
            const float d = std::hypot(x + 0.5f - 8.0f, y + 0.5f - 8.0f) / 8.0f;
            // Alpha falls as 1 - d² and reaches 0 at the rim. Texel (7, 7) has d ≈ 0.088 and alpha
            // 253, texel (0, 7) has d ≈ 0.94 and alpha 29, and corner texels, with d ≥ 1, get 0.
            const int alpha = d >= 1.0f ? 0 : int(255 * (1.0f - d * d));
            texels.push_back(uint32_t(alpha) << 24 | 0xFFFFFF);
        }
    return texels;
}

// Adds three textures shared by the scenes and tests. They are made after the base SetUp, so the
// renderer exists to create them.
class GLPrimitiveTest : public GLRendererTest
{
public:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        checker = MakeTexture(8, 8, Checker());
        white = MakeSolidTexture(1, 1, WHITE);
        disc = MakeTexture(16, 16, SoftDisc());
    }

    // Null until SetUp runs.
    GLTexture* checker = nullptr;
    GLTexture* white = nullptr;
    GLTexture* disc = nullptr;
};

// A scene pairs the suffix of its reference image name with a capture-less lambda that draws it.
struct Scene
{
    const char* name;
    void (*draw)(GLPrimitiveTest& test, PlatformRenderer& renderer);
};

// Each scene is drawn alone into a frame cleared to grey and matched with the reference named
// primitive_ plus its name.
const Scene SCENES[] = {
    {"rect",
     [](GLPrimitiveTest& t, PlatformRenderer& r)
     {
         auto& s = t;
         // The checker spans 24 x 16 pixels, so each 2 x 2 square of texels covers 6 x 4 pixels.
         r.DrawTexturedRect2d(s.checker, Vector2(4, 4), Vector2(28, 20), Vector2(0, 0),
                              Vector2(1, 1), 0.0f, Vector2(1, 1), Color(WHITE), COMBINE_NORMAL);
         // Half transparent and tinted, over the first one.
         r.DrawTexturedRect2d(s.checker, Vector2(20, 12), Vector2(60, 60), Vector2(0, 0),
                              Vector2(0.5f, 1), 0.0f, Vector2(1, 1), Color(0x8080FFFF),
                              COMBINE_NORMAL);
     }},
    {"rect_rotated_scaled",
     [](GLPrimitiveTest& t, PlatformRenderer& r)
     {
         auto& s = t;
         r.DrawTexturedRect2d(s.checker, Vector2(16, 16), Vector2(48, 48), Vector2(0, 0),
                              Vector2(1, 1), 30.0f, Vector2(1.5f, 0.5f), Color(WHITE),
                              COMBINE_NORMAL);
         r.DrawTexturedRect2d(s.checker, Vector2(2, 2), Vector2(18, 10), Vector2(0, 0),
                              Vector2(1, 1), 90.0f, Vector2(1, 1), Color(WHITE), COMBINE_NORMAL);
     }},
    {"quad",
     [](GLPrimitiveTest& t, PlatformRenderer& r)
     {
         auto& s = t;
         const Vector2 positions[4] = {{8, 6}, {56, 10}, {60, 58}, {4, 50}};
         const Vector2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
         const Color colors[4] = {Color(RED), Color(GREEN), Color(BLUE), Color(WHITE)};
         // The white texture lets only the four corner colours show, interpolated across the quad.
         r.DrawTexturedQuad2D(s.white, positions, texCoords, colors, COMBINE_NORMAL);
         // The checker through a quad, tinted at one corner.
         const Vector2 small[4] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
         const Color tint[4] = {Color(WHITE), Color(WHITE), Color(0xFF00FFFF), Color(WHITE)};
         r.DrawTexturedQuad2D(s.checker, small, texCoords, tint, COMBINE_NORMAL);
     }},
    {"masked_fan",
     [](GLPrimitiveTest& t, PlatformRenderer& r)
     {
         auto& s = t;
         // A hexagon over the checker, masked by the soft disc.
         Vector2 positions[6];
         Vector2 texCoords[6];
         for (int i = 0; i < 6; ++i)
         {
             // Six points 60 degrees apart lie on a radius-30 circle around (32, 32). Texture and
             // mask coordinates map the same unit circle into 0 to 1, so the disc mask fits the
             // hexagon.
             const float angle = 3.14159265f * 2.0f * i / 6.0f;
             const Vector2 unit(std::cos(angle), std::sin(angle));
             positions[i] = Vector2(32, 32) + unit * 30.0f;
             texCoords[i] = Vector2(0.5f, 0.5f) + unit * 0.5f;
         }
         r.DrawMaskedTriangleFans2d(s.checker, s.disc, positions, texCoords, texCoords, 6,
                                    Color(WHITE));
     }},
    {"vector",
     [](GLPrimitiveTest&, PlatformRenderer& r)
     {
         // Half-pixel endpoints put each line along pixel centres, so it covers a single row or
         // column of pixels.
         r.DrawVector2d(Vector2(2.5f, 4.5f), Vector2(61.5f, 4.5f), Color(RED), Color(BLUE));
         r.DrawVector2d(Vector2(4.5f, 8.5f), Vector2(4.5f, 60.5f), Color(GREEN), Color(WHITE));
         r.DrawVector2d(Vector2(10.5f, 10.5f), Vector2(60.5f, 58.5f), Color(WHITE),
                        Color(0xFFFFFF00));
     }},
    {"lines",
     [](GLPrimitiveTest&, PlatformRenderer& r)
     {
         const Vector2 points[6] = {{8.5f, 8.5f},   {56.5f, 8.5f},  {8.5f, 20.5f},
                                    {56.5f, 56.5f}, {32.5f, 12.5f}, {32.5f, 60.5f}};
         r.DrawLines(points, 6, 0, Color(0xFF00FFFF));
     }},
    {"aabb",
     [](GLPrimitiveTest&, PlatformRenderer& r)
     {
         // Filled boxes use whole-pixel corners and outlines use half-pixel ones, so both cover
         // exact runs of pixels. The 0x80 blue box overlaps the red one, half transparent.
         r.DrawAabb2d(Vector2(4, 4), Vector2(30, 30), Color(RED), true);
         r.DrawAabb2d(Vector2(34.5f, 4.5f), Vector2(59.5f, 29.5f), Color(GREEN), false);
         r.DrawAabb2d(Vector2(20, 20), Vector2(44, 44), Color(0x800000FF), true);
         r.DrawAabb2d(Vector2(8.5f, 40.5f), Vector2(55.5f, 58.5f), Color(WHITE), false);
     }},
    {"circle",
     [](GLPrimitiveTest&, PlatformRenderer& r)
     {
         r.DrawCircle2d(Vector2(16.5f, 16.5f), 10.0f, Color(WHITE));
         r.DrawCircle2d(Vector2(36.5f, 38.5f), 24.0f, Color(0xFFFFFF00));
         r.DrawCircle2d(Vector2(36.5f, 38.5f), 14.0f, Color(RED), 6);
     }},
    {"gradient_circle",
     [](GLPrimitiveTest&, PlatformRenderer& r)
     {
         r.DrawGradientCircle2d(Vector2(36, 36), 26.0f, Color(WHITE), Color(0x000000FF));
         r.DrawGradientCircle2d(Vector2(12, 12), 10.0f, Color(RED), Color(GREEN), 5);
     }},
};

TEST_F(GLPrimitiveTest, EachPrimitiveMatchesItsReferenceImage)
{
    for (const Scene& scene : SCENES)
    {
        SCOPED_TRACE(scene.name);
        const Image image = RenderFrame(GREY, [&] { scene.draw(*this, *gRenderer); });
        EXPECT_TRUE(MatchesReference(image, std::string("primitive_") + scene.name));
    }
}

TEST_F(GLPrimitiveTest, AFilledRectangleCoversExactlyItsPixels)
{
    const Image image = RenderFrame(
        GREY, [&] { gRenderer->DrawAabb2d(Vector2(4, 6), Vector2(30, 20), Color(RED), true); });
    // The check runs one pixel past each side, so any bleed outside the box fails.
    for (int y = 5; y <= 20; ++y)
        for (int x = 3; x <= 30; ++x)
        {
            // Coverage is half-open: x runs from 4 to 29 and y from 6 to 19.
            const bool inside = x >= 4 && x < 30 && y >= 6 && y < 20;
            ASSERT_EQ(FormatColor(PixelAt(image, x, y)), FormatColor(inside ? RED : GREY))
                << x << ", " << y;
        }
}

TEST_F(GLPrimitiveTest, AnOutlineDrawsTheFourEdgesAndLeavesTheInside)
{
    const Image image =
        RenderFrame(GREY,
                    [&] {
                        // Edges at .5 fall on pixel centres, so the outline lies on rows 10 and 30
                        // and on columns 10 and 40.
                        gRenderer->DrawAabb2d(Vector2(10.5f, 10.5f), Vector2(40.5f, 30.5f),
                                              Color(GREEN), false);
                    });
    // The loops stop short of the corners and check only the straight run of each edge. Row 20
    // between them must stay grey.
    for (int x = 12; x < 40; ++x)
    {
        EXPECT_PIXEL_NEAR(image, x, 10, GREEN, 0);
        EXPECT_PIXEL_NEAR(image, x, 30, GREEN, 0);
        EXPECT_PIXEL_NEAR(image, x, 20, GREY, 0);
    }
    for (int y = 12; y < 30; ++y)
    {
        EXPECT_PIXEL_NEAR(image, 10, y, GREEN, 0);
        EXPECT_PIXEL_NEAR(image, 40, y, GREEN, 0);
    }
}

TEST_F(GLPrimitiveTest, AVectorBlendsItsEndColoursAlongTheLine)
{
    const Image image =
        RenderFrame(GREY,
                    [&] {
                        gRenderer->DrawVector2d(Vector2(0.5f, 7.5f), Vector2(63.5f, 7.5f),
                                                Color(RED), Color(BLUE));
                    });
    // The colour follows t = (pixel centre - 0.5) / 63. Pixel 31 gives red 255 x 32/63 ≈ 129.5 and
    // blue ≈ 125.5, and pixel 62 gives red ≈ 4 and blue ≈ 251, each within the tolerance of 3.
    EXPECT_PIXEL_NEAR(image, 0, 7, RED, 3);
    EXPECT_PIXEL_NEAR(image, 62, 7, 0xFF0400FB, 3);
    EXPECT_PIXEL_NEAR(image, 31, 7, 0xFF81007E, 3);
    // Rows 6 and 8 stay grey because the line is one pixel thick.
    EXPECT_PIXEL_NEAR(image, 31, 6, GREY, 0);
    EXPECT_PIXEL_NEAR(image, 31, 8, GREY, 0);
}

TEST_F(GLPrimitiveTest, AGradientCircleRunsFromTheInnerColourToTheOuter)
{
    const Image image = RenderFrame(BLACK,
                                    [&] {
                                        gRenderer->DrawGradientCircle2d(
                                            Vector2(32.5f, 32.5f), 20.0f, Color(WHITE), Color(RED));
                                    });
    // Pixel 42's centre is 10 out of radius 20, so white and red mix half and half to 0xFFFF8080.
    // Pixel 51 is 19 out, leaving green and blue at 255/20 ≈ 12.75, or 0x0D.
    EXPECT_PIXEL_NEAR(image, 32, 32, WHITE, 1);
    // Along the edge to the rim point at angle 0: halfway, then 19/20 out.
    EXPECT_PIXEL_NEAR(image, 42, 32, 0xFFFF8080, 3);
    EXPECT_PIXEL_NEAR(image, 51, 32, 0xFFFF0D0D, 3);
    // The centre of (32, 54) is 22 from the circle's centre, past the radius, so the black
    // background shows.
    EXPECT_PIXEL_NEAR(image, 32, 54, BLACK, 0);
}

TEST_F(GLPrimitiveTest, TheTextureIsRequiredForATexturedRectangle)
{
    gRenderer->BeginFrame();
    // A null texture is refused by assertion inside an open frame.
    EXPECT_REPORT(gRenderer->DrawTexturedRect2d(nullptr, Vector2(0, 0), Vector2(4, 4),
                                                Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1),
                                                Color(WHITE), COMBINE_NORMAL),
                  Velk::Exception::Assertion, "Assertion failed");
}

} // namespace
