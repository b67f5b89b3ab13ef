// Text actors drawn by the real GL renderer with the built-in system font:
// wrapped and aligned paragraphs, text beyond Latin-1, turned and scaled
// text, text animated by its colour keys, and the sticker's label. Frames
// are read back and compared with reference images and at telling pixels.
#include "files/BundleSystem.hpp"
#include "graphics/Sticker.hpp"
#include "graphics/Visual.hpp"
#include "platform/gl/RendererTestSupport.hpp"
#include "scene/SceneFiles.hpp"
#include "text/Font.hpp"
#include "text/FontSystem.hpp"
#include "text/Text.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using Velk::Text;

// Fails when ColorDistance between the two colours exceeds the tolerance, and prints both through
// FormatColor so the message shows what was drawn next to what was wanted.
#define EXPECT_PIXEL_COLOR_NEAR(actual, expected, tolerance)                                       \
    EXPECT_LE(ColorDistance((actual), (expected)), (tolerance))                                    \
        << FormatColor(actual) << ", expected " << FormatColor(expected)

// Takes the data root from VELK_TEST_DATA, else "tests/data" relative to the working directory,
// and adds "/text", where the fonts and Animated.scene are looked up.
std::string TextDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/text";
}

// The box around the pixels that differ from the background.
struct Extent
{
    // The minimums start far beyond any image coordinate and the maximums at -1, so an image with
    // no lit pixel keeps maxX at -1; the image-less font test relies on that.
    int minX = 1 << 20;
    int minY = 1 << 20;
    int maxX = -1;
    int maxY = -1;
};

// A pixel counts as lit only when its ColorDistance from the background is above 24, so faint
// blending near the background does not widen the box.
Extent LitExtent(const Image& image, uint32_t background)
{
    Extent extent;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ColorDistance(PixelAt(image, x, y), background) > 24)
            {
                extent.minX = std::min(extent.minX, x);
                extent.minY = std::min(extent.minY, y);
                extent.maxX = std::max(extent.maxX, x);
                extent.maxY = std::max(extent.maxY, y);
            }
    return extent;
}

// The pixel that differs most from the background.
uint32_t StrongestPixel(const Image& image, uint32_t background)
{
    // Starting from the background with a strict comparison, ties keep the first pixel in row
    // order, and an image with nothing drawn gives back the background itself.
    uint32_t strongest = background;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (ColorDistance(PixelAt(image, x, y), background) >
                ColorDistance(strongest, background))
                strongest = PixelAt(image, x, y);
    return strongest;
}

class TextDraw : public GLRendererTest
{
protected:
    void SetUp() override
    {
        // The renderer comes up first and the font system last; TearDown undoes them in the
        // reverse order.
        GLRendererTest::SetUp();
        Velk::BundleSystem::GetInstance()->MountDirectory(TextDataPath());
        Velk::gFontSystem = Velk::gFontSubsystem.Create();
        Velk::gFontSystem->Initialize();
    }

    void TearDown() override
    {
        // The label font is got from the font system, which is deleted next, so it is cleared here
        // and no later test starts with it set.
        Velk::Sticker::SetLabelFont(nullptr);
        delete Velk::gFontSystem;
        Velk::gFontSystem = nullptr;
        Velk::BundleSystem::GetInstance()->Unmount(TextDataPath());
        GLRendererTest::TearDown();
    }

    // A shown text over the window's middle.
    static std::unique_ptr<Text> MakeText(const std::string& content, float size)
    {
        auto text = std::make_unique<Text>();
        text->SetText(content);
        text->SetFontSize(size);
        text->SetTextColor(Color(WHITE));
        text->SetPosition(Vector2(2, 2));
        // The box runs from 2 to 62 on both axes, so its middle is 32, the value the alignment
        // checks centre on.
        text->SetSize(Vector2(60, 60));
        text->Update(0);
        return text;
    }

    Image Draw(Velk::Actor& actor)
    {
        // Each frame is cleared to GREY before the actor draws, which is why GREY is the
        // background passed to LitExtent and StrongestPixel.
        return RenderFrame(GREY, [&] { actor.RenderInContext(actor.CalcFullRenderContext()); });
    }
};

TEST_F(TextDraw, AParagraphWrapsAndAlignsInEachOfTheNineWays)
{
    // The nine frames side by side, left to right across, top to bottom down.
    Image tiled;
    tiled.width = WIDTH * 3;
    tiled.height = HEIGHT * 3;
    // Four bytes per pixel, as in the frames copied into it.
    tiled.pixels.resize(size_t(tiled.width) * tiled.height * 4);
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h)
        {
            SCOPED_TRACE(testing::Message() << "alignment " << h << ", " << v);
            std::unique_ptr<Text> text = MakeText("Wrap me in a box", 12);
            // The checks below read 0 as left or top, 1 as centre and 2 as right or bottom.
            text->SetHAlign(::HorizontalAlignment(h));
            text->SetVAlign(::VerticalAlignment(v));
            text->SetLineIndent(2);
            const Image image = Draw(*text);
            // Each frame row goes to row v * HEIGHT + y of the tile at column h * WIDTH; for h =
            // 2, v = 1 and y = 0 that is row HEIGHT, starting at pixel 2 * WIDTH.
            for (int y = 0; y < HEIGHT; ++y)
                std::copy_n(&image.pixels[size_t(y) * WIDTH * 4], WIDTH * 4,
                            &tiled.pixels[(size_t(v * HEIGHT + y) * tiled.width + h * WIDTH) * 4]);

            // The block keeps to its side of the box, or is split evenly
            // about the box's middle.
            const Extent extent = LitExtent(image, GREY);
            // Stops this case when nothing was drawn, since the bounds below would then compare
            // against the -1 and 1 << 20 starting values.
            ASSERT_GE(extent.maxX, 0);
            if (h == 0)
            {
                // The box's left edge is at 2; the slack leaves room for the glyphs' own side
                // bearings.
                EXPECT_LE(extent.minX, 5);
            }
            if (h == 2)
            {
                // The box's right edge is at 62, so the lit block must reach within 2 pixels of
                // it.
                EXPECT_GE(extent.maxX, 60);
            }
            if (h == 1)
            {
                // Centred text must be split evenly about x = 32 to within 3 pixels.
                EXPECT_NEAR((extent.minX + extent.maxX) * 0.5, 32, 3);
            }
            if (v == 0)
            {
                EXPECT_LE(extent.minY, 7);
            }
            if (v == 2)
            {
                EXPECT_GE(extent.maxY, 57);
            }
            if (v == 1)
            {
                EXPECT_NEAR((extent.minY + extent.maxY) * 0.5, 32, 3);
            }
            // More than one line.
            EXPECT_GT(extent.maxY - extent.minY, 20);
        }
    // The nine frames are compared as one image, so a single reference covers every alignment.
    EXPECT_TRUE(MatchesReference(tiled, "text_alignments"));
}

TEST_F(TextDraw, TextBeyondLatin1DrawsInTheSystemFont)
{
    // UTF-8 bytes of characters beyond Latin-1, which Text must decode to reach the system font's
    // glyphs.
    std::unique_ptr<Text> text = MakeText("\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 "
                                          "\xD0\x96\xD1\x83\xD0\xBA \xE2\x86\x92\xE2\x86\x90",
                                          14);
    const Image image = Draw(*text);
    EXPECT_TRUE(MatchesReference(image, "text_utf8"));
    // Two lines.
    const Extent extent = LitExtent(image, GREY);
    // At size 14 a spread of more than 18 pixels cannot come from one line.
    EXPECT_GT(extent.maxY - extent.minY, 18);
}

TEST_F(TextDraw, ATextTurnsAndScalesAsAnyGraphic)
{
    std::unique_ptr<Text> text = MakeText("Turn", 16);
    text->SetSize(Vector2(40, 20));
    // With the pivot at the middle and the position at (32, 32), the 40 by 20 box is centred in
    // the window before it is turned and scaled.
    text->SetPivot(Vector2(0.5f, 0.5f));
    text->SetPosition(Vector2(32, 32));
    text->SetRotation(30);
    text->SetScale(Vector2(1.5f, 0.75f));
    text->SetHAlign(::ALIGN_HORIZONTAL_CENTER);
    text->SetVAlign(::ALIGN_VERTICAL_CENTER);
    const Image image = Draw(*text);
    EXPECT_TRUE(MatchesReference(image, "text_transformed"));
}

TEST_F(TextDraw, ATextColourFollowsItsKeys)
{
    // Animated.scene is read from the mounted text data; SafeUpdate(0) after PlayAnimation applies
    // the first colour key before anything is drawn.
    std::unique_ptr<Velk::Actor> scene(Velk::CreateSceneFromFile("Animated.scene"));
    ASSERT_NE(scene, nullptr);
    scene->PlayAnimation(0);
    scene->SafeUpdate(0);
    const uint32_t first = StrongestPixel(Draw(*scene), GREY);
    EXPECT_PIXEL_COLOR_NEAR(first, RED, 4);
    // Half way from red to blue.
    scene->SafeUpdate(500);
    const uint32_t middle = StrongestPixel(Draw(*scene), GREY);
    // The wider tolerance than at the ends allows for rounding of the halfway blend.
    EXPECT_PIXEL_COLOR_NEAR(middle, 0xFF80007F, 6);
    // The further 600 takes the animation past its last key, where the colour should stay blue.
    scene->SafeUpdate(600);
    const uint32_t last = StrongestPixel(Draw(*scene), GREY);
    EXPECT_PIXEL_COLOR_NEAR(last, BLUE, 4);
}

TEST_F(TextDraw, ManyTextsAreOneRunOfQuadsForOpenGL)
{
    Velk::Visual stage;
    for (int i = 0; i < 20; ++i)
    {
        auto* text = new Text;
        text->SetText("Score 00001!");
        text->SetFontSize(8);
        // Four columns 16 apart and five rows 12 apart; each text gets its own shade, so the
        // single draw below does not hinge on the texts sharing a colour.
        text->SetPosition(Vector2(float(i % 4) * 16, float(i / 4) * 12));
        text->SetTextColor(Color(0xFF000000 | (0x0F0F0F * (i % 16))));
        stage.actors.Append(text);
    }
    stage.Update(0);
    gRenderer->BeginFrame();
    stage.Render();
    gRenderer->EndFrame();
    // One primitive per glyph (the space too), one GL draw for them all.
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 20 * 12);
    EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), 1);
}

TEST_F(TextDraw, AFontWithoutItsImageAdvancesButDrawsNothing)
{
    // Tiny has a description and no image.
    std::unique_ptr<Text> text = MakeText("AB VB", 20);
    // Tiny, from the text data, has letters 10 wide at size 20, so "AB" measures 20 even though
    // nothing is drawn.
    text->SetFontName("Tiny");
    ASSERT_NE(text->GetFont(), nullptr);
    EXPECT_EQ(text->GetFont()->GetTexture(), nullptr);
    EXPECT_FLOAT_EQ(text->GetFont()->MeasureText(u"AB", 20).x, 20.0f);
    const Image image = Draw(*text);
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 0);
    // No pixel differs from the background, so LitExtent keeps its -1 starting maxX.
    EXPECT_LT(LitExtent(image, GREY).maxX, 0);
}

TEST_F(TextDraw, AStickerIsLabelledWithTheDefaultFont)
{
    // Cleared again in TearDown before the font system that owns the font is deleted.
    Velk::Sticker::SetLabelFont(Velk::gFontSystem->GetDefaultFont());
    Velk::Sticker sticker;
    sticker.SetText("Note");
    sticker.SetPosition(Vector2(2, 16));
    sticker.SetSize(Vector2(60, 32));
    sticker.SetColor(Color(0xFFFFFFC0));
    sticker.Update(0);
    const Image image = Draw(sticker);
    // Black letters in the middle of the pale note.
    int dark = 0;
    // The region lies 4 pixels inside the note, which spans x 2 to 62 and y 16 to 48; a pixel
    // within 64 of black counts as letter ink.
    for (int y = 20; y < 44; ++y)
        for (int x = 6; x < 58; ++x)
            dark += ColorDistance(PixelAt(image, x, y), BLACK) < 64;
    EXPECT_GT(dark, 10);
    EXPECT_TRUE(MatchesReference(image, "text_sticker"));
}

} // namespace
