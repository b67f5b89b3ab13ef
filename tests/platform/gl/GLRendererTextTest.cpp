// Text drawn with a font made here: glyphs are solid blocks of colour in a
// 32 x 8 texture, so that where each one lands can be read off the pixels.
#include "RendererTestSupport.hpp"
#include "render/TestFont.hpp"
#include "render/TextAlignment.hpp"

namespace
{

class GLTextTest : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        // A red 4 wide, V blue 5 wide, B green 6 wide, space 3 wide and
        // empty; the cell is 8 high.
        std::vector<uint32_t> texels(32 * 8, TRANSPARENT);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 15; ++x)
                texels[size_t(y) * 32 + x] = x < 4 ? RED : x < 9 ? BLUE : GREEN;
        font = std::make_unique<TestFont>(32, 8, MakeTexture(32, 8, texels));
        font->AddGlyph(u'A', 0, 0, 4, 8, 1, 0);
        font->AddGlyph(u'V', 4, 0, 5, 8, 0, 0);
        font->AddGlyph(u'B', 9, 0, 6, 8, 0, 1);
        font->AddGlyph(u' ', 15, 0, 3, 8, 0, 0);
        font->AddKerning(u'A', u'V', -2);
    }

    void TearDown() override
    {
        font.reset();
        GLRendererTest::TearDown();
    }

    std::unique_ptr<TestFont> font;
};

TEST_F(GLTextTest, GlyphsAdvanceByTheirBlanksWidthsAndKerning)
{
    const Image image = RenderFrame(
        GREY, [&] { gRenderer->DrawText(Vector2(2, 2), u"AVB", *font, Color(WHITE), 8, 0); });
    // A after its blank of 1; V pulled back 2 by the pair over A's end; B
    // right after V.
    const uint32_t row[] = {GREY,  RED,   RED,   BLUE,  BLUE,  BLUE,  BLUE, BLUE,
                            GREEN, GREEN, GREEN, GREEN, GREEN, GREEN, GREY};
    for (int y = 2; y < 10; ++y)
        for (int i = 0; i < 15; ++i)
            EXPECT_PIXEL_NEAR(image, 2 + i, y, row[i], 0);
    EXPECT_PIXEL_NEAR(image, 8, 1, GREY, 0);
    EXPECT_PIXEL_NEAR(image, 8, 10, GREY, 0);
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 3);
}

TEST_F(GLTextTest, TextMatchesItsReferenceImage)
{
    const Image image = RenderFrame(
        GREY,
        [&]
        {
            gRenderer->DrawText(Vector2(2, 2), u"AVB AB", *font, Color(WHITE), 8, 0);
            gRenderer->DrawText(Vector2(2, 14), u"BAV", *font, Color(0xC0FFFFFF), 16, 0);
            // Down the angle, each glyph turned about its own centre.
            gRenderer->DrawText(Vector2(44, 12), u"AVB", *font, Color(WHITE), 8, 90);
            gRenderer->DrawText(Vector2(6, 40), u"AB", *font, Color(WHITE), 8, 30);
            gRenderer->DrawTextBox(Velk::Aabb2(Vector2(20, 34), Vector2(42, 62)), u"AB BA\nV",
                                   Color(0xFFFFFF80), 8, *font, Velk::ALIGN_HORIZONTAL_CENTER,
                                   Velk::ALIGN_VERTICAL_BOTTOM, 1);
        });
    EXPECT_TRUE(MatchesReference(image, "text"));
}

TEST_F(GLTextTest, ABoxAlignsItsTextAcrossAndDown)
{
    // "AB" is 12 wide, one line 8 high, in a box from (4, 4) to (60, 60);
    // A's red starts one pixel into the line.
    struct Case
    {
        int hAlign;
        int vAlign;
        int x;
        int y;
    } cases[] = {
        {Velk::ALIGN_HORIZONTAL_LEFT, Velk::ALIGN_VERTICAL_TOP, 5, 4},
        {Velk::ALIGN_HORIZONTAL_NONE, Velk::ALIGN_VERTICAL_NONE, 5, 4},
        {Velk::ALIGN_HORIZONTAL_CENTER, Velk::ALIGN_VERTICAL_TOP, 27, 4},
        {Velk::ALIGN_HORIZONTAL_RIGHT, Velk::ALIGN_VERTICAL_TOP, 49, 4},
        {Velk::ALIGN_HORIZONTAL_LEFT, Velk::ALIGN_VERTICAL_CENTER, 5, 28},
        {Velk::ALIGN_HORIZONTAL_CENTER, Velk::ALIGN_VERTICAL_CENTER, 27, 28},
        {Velk::ALIGN_HORIZONTAL_RIGHT, Velk::ALIGN_VERTICAL_BOTTOM, 49, 52},
        {Velk::ALIGN_HORIZONTAL_LEFT, Velk::ALIGN_VERTICAL_BOTTOM, 5, 52},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "alignment " << c.hAlign << ", " << c.vAlign);
        const Image image = RenderFrame(GREY,
                                        [&]
                                        {
                                            gRenderer->DrawTextBox(
                                                Velk::Aabb2(Vector2(4, 4), Vector2(60, 60)), u"AB",
                                                Color(WHITE), 8, *font, c.hAlign, c.vAlign, 3);
                                        });
        EXPECT_PIXEL_NEAR(image, c.x, c.y, RED, 0);
        EXPECT_PIXEL_NEAR(image, c.x + 3, c.y + 7, RED, 0);
        EXPECT_PIXEL_NEAR(image, c.x - 1, c.y, GREY, 0);
        EXPECT_PIXEL_NEAR(image, c.x, c.y - 1, GREY, 0);
        EXPECT_PIXEL_NEAR(image, c.x, c.y + 8, GREY, 0);
        EXPECT_PIXEL_NEAR(image, c.x + 4, c.y, GREEN, 0);
    }
}

TEST_F(GLTextTest, ABoxWrapsAtSpacesAndLineFeeds)
{
    const Image image = RenderFrame(
        GREY,
        [&]
        {
            // "AB " is 15 wide and does not fit in 14: two lines, 8 + 2 apart.
            gRenderer->DrawTextBox(Velk::Aabb2(Vector2(4, 4), Vector2(18, 60)), u"AB AB",
                                   Color(WHITE), 8, *font, Velk::ALIGN_HORIZONTAL_LEFT,
                                   Velk::ALIGN_VERTICAL_TOP, 2);
            // Two line feeds leave an empty line between.
            gRenderer->DrawTextBox(Velk::Aabb2(Vector2(30, 4), Vector2(60, 60)), u"A\n\nB",
                                   Color(WHITE), 8, *font, Velk::ALIGN_HORIZONTAL_LEFT,
                                   Velk::ALIGN_VERTICAL_TOP, 2);
        });
    for (int line : {4, 14})
    {
        EXPECT_PIXEL_NEAR(image, 5, line, RED, 0);
        EXPECT_PIXEL_NEAR(image, 9, line, GREEN, 0);
        EXPECT_PIXEL_NEAR(image, 5, line - 1, GREY, 0);
    }
    EXPECT_PIXEL_NEAR(image, 5, 24, GREY, 0);
    EXPECT_PIXEL_NEAR(image, 31, 4, RED, 0);
    EXPECT_PIXEL_NEAR(image, 30, 14, GREY, 0);
    EXPECT_PIXEL_NEAR(image, 30, 24, GREEN, 0);
}

TEST_F(GLTextTest, WithoutATextureOrTextNothingIsDrawn)
{
    const TestFont blank(32, 8);
    const Image image =
        RenderFrame(GREY,
                    [&]
                    {
                        gRenderer->DrawText(Vector2(2, 2), u"AVB", blank, Color(WHITE), 8, 0);
                        gRenderer->DrawTextBox(Velk::Aabb2(Vector2(0, 0), Vector2(64, 64)), u"",
                                               Color(WHITE), 8, *font, 0, 0, 0);
                        // A box with no width ends its layout.
                        gRenderer->DrawTextBox(Velk::Aabb2(Vector2(10, 10), Vector2(10, 64)),
                                               u" AB", Color(WHITE), 8, *font, 0, 0, 0);
                    });
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 0);
    for (int y = 0; y < HEIGHT; y += 3)
        for (int x = 0; x < WIDTH; x += 3)
            EXPECT_PIXEL_NEAR(image, x, y, GREY, 0);
}

} // namespace
