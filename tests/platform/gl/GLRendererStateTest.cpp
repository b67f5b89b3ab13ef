// The world-transform stack, projections, viewports, render-target textures
// and the depth clip rectangle.
#include "RendererTestSupport.hpp"
#include "render/ManagedTexture.hpp"

namespace
{

// True when every pixel of the rectangle is `color` (exactly).
testing::AssertionResult Filled(const Image& image, int left, int top, int right, int bottom,
                                uint32_t color)
{
    // Checks the half-open rectangle from (left, top) up to but not including (right, bottom), and
    // stops at the first pixel that differs so a failure names one pixel; an empty rectangle
    // passes, and a pixel outside the image reads as 0.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (PixelAt(image, x, y) != color)
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << FormatColor(PixelAt(image, x, y)) << ", expected " << FormatColor(color);
    return testing::AssertionSuccess();
}

// Draws a size-by-size square with its top-left corner at (left, top), through whatever world
// transform and projection are current.
void Square(float left, float top, float size, uint32_t color)
{
    gRenderer->DrawAabb2d(Vector2(left, top), Vector2(left + size, top + size), Color(color), true);
}

TEST_F(GLRendererTest, TheTransformStackSavesAndRestoresTheWorldMatrix)
{
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        gRenderer->PushTransform(TRANSFORM_WORLD);
                                        gRenderer->MultiplyTransform(Matrix32(1, 0, 0, 1, 10, 4));
                                        Square(0, 0, 8, RED); // at (10, 4)
                                        gRenderer->PushTransform(TRANSFORM_WORLD);
                                        // Applies before the translation.
                                        gRenderer->MultiplyTransform(Matrix32(2, 0, 0, 2, 0, 0));
                                        // Under scale 2 and then translation (10, 4), the corner
                                        // (2, 10) becomes (4, 20) and then (14, 24), and the
                                        // 4-wide side becomes 8.
                                        Square(2, 10, 4, GREEN); // at (14, 24), 8 wide
                                        // Popping drops only the scale, so the next square gets
                                        // just the translation and (0, 30) lands at (10, 34).
                                        gRenderer->PopTransform(TRANSFORM_WORLD);
                                        Square(0, 30, 4, BLUE); // at (10, 34)
                                        // With the first push popped too, the world is identity
                                        // again and the white square stays at (50, 50).
                                        gRenderer->PopTransform(TRANSFORM_WORLD);
                                        Square(50, 50, 8, WHITE);
                                    });
    EXPECT_TRUE(Filled(image, 10, 4, 18, 12, RED));
    EXPECT_TRUE(Filled(image, 14, 24, 22, 32, GREEN));
    EXPECT_TRUE(Filled(image, 10, 34, 14, 38, BLUE));
    EXPECT_TRUE(Filled(image, 50, 50, 58, 58, WHITE));
    // The strip right of the red square and above the green one shows that nothing spilled out of
    // the transformed squares.
    EXPECT_TRUE(Filled(image, 22, 4, 50, 24, GREY));
    EXPECT_TRUE(MatchesReference(image, "transform_stack"));
}

TEST_F(GLRendererTest, AMultipliedMatrixAppliesBeforeTheWorldMatrix)
{
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        gRenderer->MultiplyTransform(Matrix32(1, 0, 0, 1, 10, 0));
                                        gRenderer->MultiplyTransform(Matrix32(2, 0, 0, 1, 0, 0));
                                        Square(0, 20, 8, RED);
                                    });
    // x -> 2x + 10, not 2(x + 10).
    EXPECT_TRUE(Filled(image, 10, 20, 26, 28, RED));
    // The other order would have put the square at 20 to 36 across, which this grey strip from 26
    // rules out.
    EXPECT_TRUE(Filled(image, 26, 20, 40, 28, GREY));
}

TEST_F(GLRendererTest, TheProjectionIsSavedOnTheSameStackAndTheWorldResetsWithIt)
{
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        gRenderer->MultiplyTransform(Matrix32(1, 0, 0, 1, 5, 5));
                                        gRenderer->PushTransform(TRANSFORM_PROJECTION);
                                        // Half the size: everything twice as large, and the
                                        // world matrix back to identity.
                                        gRenderer->SetProjection2D(0, 0, 32, 32);
                                        // The projection maps 32 units onto 64 pixels, so this
                                        // square covers 0 to 16; had the (5, 5) translation still
                                        // applied it would start at 10.
                                        Square(0, 0, 8, RED);
                                        gRenderer->PopTransform(TRANSFORM_PROJECTION);
                                        // After the pop the 64-unit projection is back but the (5,
                                        // 5) translation is not: the square lands at 40 to 48
                                        // rather than 45 to 53.
                                        Square(40, 40, 8, GREEN);
                                    });
    EXPECT_TRUE(Filled(image, 0, 0, 16, 16, RED));
    EXPECT_TRUE(Filled(image, 16, 0, 40, 40, GREY));
    EXPECT_TRUE(Filled(image, 40, 40, 48, 48, GREEN));
}

TEST_F(GLRendererTest, PoppingAnEmptyStackIsAnAssertionFailure)
{
    // Nothing was pushed in this test, so the pop has no saved matrix to restore.
    EXPECT_REPORT(gRenderer->PopTransform(TRANSFORM_WORLD), Velk::Exception::Assertion,
                  "Assertion failed");
}

TEST_F(GLRendererTest, AViewportTakesTheProjectionAndTheClear)
{
    IntVector2 position;
    IntVector2 size;
    const Image image =
        RenderFrame(GREY,
                    [&]
                    {
                        gRenderer->SetViewport(IntVector2(32, 0), IntVector2(32, 24));
                        // Read straight after setting, before any other call in the frame can
                        // change it.
                        gRenderer->GetViewport(position, size);
                        // With the projection the viewport's own size, one unit is one pixel
                        // inside the viewport, whose origin is window pixel (32, 0).
                        gRenderer->SetProjection2D(0, 0, 32, 24);
                        // Only the viewport is cleared, so the GREY of the whole-window clear
                        // stays to its left and below it.
                        gRenderer->ClearScreen(Color(BLUE));
                        Square(8, 8, 8, RED);
                        // Outside the viewport: not drawn.
                        Square(28, 20, 8, WHITE);
                    });
    EXPECT_EQ(position, IntVector2(32, 0));
    EXPECT_EQ(size, IntVector2(32, 24));
    EXPECT_TRUE(Filled(image, 0, 0, 32, 64, GREY));
    EXPECT_TRUE(Filled(image, 32, 24, 64, 64, GREY));
    // The red square's (8, 8) in viewport units is window pixel (40, 8).
    EXPECT_TRUE(Filled(image, 40, 8, 48, 16, RED));
    EXPECT_TRUE(Filled(image, 32, 0, 40, 8, BLUE));
    // The white square would reach from (60, 20) to (68, 28) in the window; only the part inside
    // the viewport, 60 to 64 across and 20 to 24 down, is drawn.
    EXPECT_TRUE(Filled(image, 60, 20, 64, 24, WHITE));
    EXPECT_TRUE(MatchesReference(image, "viewport"));

    // The frame's end gave the default context its whole window back.
    gRenderer->GetViewport(position, size);
    EXPECT_EQ(position, IntVector2(0, 0));
    EXPECT_EQ(size, IntVector2(WIDTH, HEIGHT));
}

TEST_F(GLRendererTest, ARenderTargetTextureIsDrawnIntoAndBackTheRightWayUp)
{
    GLTexture* target =
        textures.emplace_back(std::make_unique<Velk::GL::GLRenderTargetTexture>(30, 17)).get();
    // Both the asked width of 30 and the asked height of 17 come out as 32.
    EXPECT_EQ(target->GetWidth(), 32);
    EXPECT_EQ(target->GetHeight(), 32);
    EXPECT_EQ(target->GetAllocatedWidth(), 32);

    IntVector2 position;
    IntVector2 size;
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        gRenderer->SetRenderTargetTexture(target);
                                        // Setting a target makes the viewport the target's whole
                                        // 32 by 32.
                                        gRenderer->GetViewport(position, size);
                                        gRenderer->SetProjection2D(0, 0, 32, 32);
                                        Square(0, 0, 16, RED);
                                        Square(16, 16, 16, GREEN);
                                        // A half-transparent blue square, checked only through the
                                        // reference image.
                                        Square(20, 2, 4, 0x800000FF);
                                        gRenderer->SetRenderTargetTexture(nullptr);
                                        // Returns to the window's pixel projection so the 32 by 32
                                        // target is drawn 1:1, covering 16 to 48 across and 20 to
                                        // 52 down.
                                        gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
                                        DrawWhole(target, 16, 20);
                                    });
    EXPECT_EQ(position, IntVector2(0, 0));
    EXPECT_EQ(size, IntVector2(32, 32));
    // The texture's top-left quarter, drawn red, shows at the top left: the target is not drawn
    // upside down.
    EXPECT_TRUE(Filled(image, 16, 20, 32, 36, RED));
    EXPECT_TRUE(Filled(image, 32, 36, 48, 52, GREEN));
    // Cleared to transparent black: the background shows through.
    EXPECT_TRUE(Filled(image, 32, 28, 48, 36, GREY));
    EXPECT_TRUE(Filled(image, 16, 36, 32, 52, GREY));
    EXPECT_TRUE(MatchesReference(image, "render_target"));

    // Made the target again, it starts transparent.
    const Image again = RenderFrame(GREY,
                                    [&]
                                    {
                                        // Setting the target again clears it, so with nothing
                                        // drawn into it the frame shows only the grey background.
                                        gRenderer->SetRenderTargetTexture(target);
                                        gRenderer->SetRenderTargetTexture(nullptr);
                                        DrawWhole(target, 16, 20);
                                    });
    EXPECT_TRUE(Filled(again, 0, 0, WIDTH, HEIGHT, GREY));
}

TEST_F(GLRendererTest, AManagedRenderTargetIsInUseWhileItIsTheTarget)
{
    // Outside RenderFrame, so the frame is begun and ended here and nothing is captured.
    Velk::ManagedTexture managed("#a", std::make_unique<Velk::GL::GLRenderTargetTexture>(16, 16));
    gRenderer->BeginFrame();
    gRenderer->SetRenderTargetTexture(&managed);
    // Setting the same target a second time must not take a second reference.
    gRenderer->SetRenderTargetTexture(&managed);
    EXPECT_EQ(managed.GetReferenceCount(), 1);
    gRenderer->SetRenderTargetTexture(nullptr);
    // Clearing the target gives its reference back.
    EXPECT_EQ(managed.GetReferenceCount(), 0);
    gRenderer->EndFrame();
}

TEST_F(GLRendererTest, TheDepthClipRectangleLimitsWhatIsDrawn)
{
    const Image image =
        RenderFrame(GREY,
                    [&]
                    {
                        // The second vector is a size: the clip spans 8 to 24 across and 12 to 32
                        // down, as the red strip from 20 to 24 shows.
                        gRenderer->SetDepthClipRect(IntVector2(8, 12), IntVector2(16, 20));
                        Square(0, 0, 64, RED);
                        // The green square from (4, 4) to (20, 20) is cut to 8 to 20 across and 12
                        // to 20 down.
                        Square(4, 4, 16, GREEN);
                    });
    EXPECT_TRUE(Filled(image, 8, 12, 20, 20, GREEN));
    // The red square fills the clip wherever green does not, here right of and below it.
    EXPECT_TRUE(Filled(image, 20, 20, 24, 32, RED));
    EXPECT_TRUE(Filled(image, 0, 0, 64, 12, GREY));
    EXPECT_TRUE(Filled(image, 24, 0, 64, 64, GREY));
    EXPECT_TRUE(Filled(image, 0, 32, 64, 64, GREY));
}

} // namespace
