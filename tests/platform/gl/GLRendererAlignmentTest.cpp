// Texels land on pixels: a texture drawn 1:1 at an integer position gives
// back its texels exactly, whatever the size of the storage behind the image.
#include "RendererTestSupport.hpp"

namespace
{

// Every texel different: red rises along x, green along y, blue and alpha
// fixed.
std::vector<uint32_t> DistinctTexels(int width, int height)
{
    // Row-major, matching the index y * width + x used by the checks; for example texel (1, 0) has
    // red 20 + 37 = 57 and green 30, with 0x5A in the low byte.
    std::vector<uint32_t> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texels.push_back(0xFF000000 | uint32_t(20 + x * 37) << 16 | uint32_t(30 + y * 41) << 8 |
                             0x5A);
    return texels;
}

// Each case compares the texels and a one-pixel ring of background around them, so a half-pixel
// shift or a stretch shows up as a wrong colour at an edge.
TEST_F(GLRendererTest, ATextureDrawnOneToOneReproducesItsTexels)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        int x;
        int y;
        // Reached through the world transform instead of the corners.
        bool translated;
    } cases[] = {
        {"power of two at the origin", 4, 4, 0, 0, false},
        {"odd size in larger storage", 5, 3, 7, 11, false},
        {"tall in larger storage", 3, 7, 40, 50, false},
        {"through the world transform", 5, 3, 21, 9, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> texels = DistinctTexels(c.width, c.height);
        GLTexture* texture = MakeTexture(c.width, c.height, texels);
        const Image image = RenderFrame(GREY,
                                        [&]
                                        {
                                            if (c.translated)
                                            {
                                                // The translation comes from the matrix's last two
                                                // entries, so the texture drawn at (0, 0) lands at
                                                // (c.x, c.y), just as in the corner cases.
                                                gRenderer->MultiplyTransform(
                                                    Matrix32(1, 0, 0, 1, float(c.x), float(c.y)));
                                                DrawWhole(texture, 0, 0);
                                            }
                                            else
                                                DrawWhole(texture, float(c.x), float(c.y));
                                        });
        // Puts the full-window projection back after each frame, before the next case renders.
        gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);

        // Runs from -1 to the size inclusive: a 5 x 3 texture checks a 7 x 5 block, whose outer
        // ring must be GREY.
        for (int y = -1; y <= c.height; ++y)
            for (int x = -1; x <= c.width; ++x)
            {
                // In the origin case part of the ring falls at -1, off the image, so those pixels
                // are skipped.
                if (c.x + x < 0 || c.y + y < 0)
                    continue;
                const bool inside = x >= 0 && y >= 0 && x < c.width && y < c.height;
                // For a 5-wide texture, pixel (2, 1) inside the texture expects texels[7].
                const uint32_t expected = inside ? texels[size_t(y) * c.width + x] : GREY;
                ASSERT_EQ(FormatColor(PixelAt(image, c.x + x, c.y + y)), FormatColor(expected))
                    << "texel (" << x << ", " << y << ")";
            }
    }
}

// Texture coordinates are fractions of the 5-texel image width, not of the storage: 0.2 * 5 = 1
// and 0.6 * 5 = 3. Those two texels fill the 2 x 3 pixels from (10, 10) to (12, 13).
TEST_F(GLRendererTest, ASourceRectangleOfTheImageMapsTexelForTexel)
{
    // Texels 1 and 2 of each row of a 5-wide image stored 8 wide.
    const std::vector<uint32_t> texels = DistinctTexels(5, 3);
    GLTexture* texture = MakeTexture(5, 3, texels);
    const Image image =
        RenderFrame(GREY,
                    [&]
                    {
                        gRenderer->DrawTexturedRect2d(
                            texture, Vector2(10, 10), Vector2(12, 13), Vector2(0.2f, 0.0f),
                            Vector2(0.6f, 1.0f), 0.0f, Vector2(1, 1), Color(WHITE), COMBINE_NORMAL);
                    });
    // Each row's index skips texel 0: pixel (1, 2) expects texels[2 * 5 + 1 + 1], which is
    // texels[12].
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(FormatColor(PixelAt(image, 10 + x, 10 + y)),
                      FormatColor(texels[size_t(y) * 5 + 1 + x]));
}

// The quad's corners span 30..35 by 20..23. The centred rectangle's half size of 2.5 by 1.5 around
// (12.5, 41.5) puts its corners at 10..15 by 40..43. Both must hit the same pixel grid as a plain
// rectangle.
TEST_F(GLRendererTest, QuadsAndCentredRectanglesAlignAsRectanglesDo)
{
    const std::vector<uint32_t> texels = DistinctTexels(5, 3);
    GLTexture* texture = MakeTexture(5, 3, texels);
    const Vector2 positions[4] = {{30, 20}, {35, 20}, {35, 23}, {30, 23}};
    const Vector2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Color colors[4] = {Color(WHITE), Color(WHITE), Color(WHITE), Color(WHITE)};
    const Image image = RenderFrame(
        GREY,
        [&]
        {
            gRenderer->DrawTexturedQuad2D(texture, positions, texCoords, colors, COMBINE_NORMAL);
            gRenderer->DrawTexturedRectCentered(texture, Vector2(12.5f, 41.5f), Vector2(5, 3),
                                                Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1),
                                                Color(WHITE), COMBINE_NORMAL);
        });
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const uint32_t texel = texels[size_t(y) * 5 + x];
            EXPECT_EQ(FormatColor(PixelAt(image, 30 + x, 20 + y)), FormatColor(texel));
            EXPECT_EQ(FormatColor(PixelAt(image, 10 + x, 40 + y)), FormatColor(texel));
        }
}

} // namespace
