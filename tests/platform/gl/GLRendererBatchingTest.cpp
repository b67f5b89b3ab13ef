// What each primitive counts (draw calls, segments, triangles), their
// assertions, the in-use marking of bound textures, and when the batched
// stream goes to OpenGL.
#include "RendererTestSupport.hpp"
#include "render/ManagedTexture.hpp"

namespace
{

using Velk::ManagedTexture;

// Gives each test two solid 4 x 4 textures of different colours, so alternating between them
// changes the bound texture. It also has helpers that measure one draw or one whole frame.
class GLBatchingTest : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        red = MakeSolidTexture(4, 4, RED);
        green = MakeSolidTexture(4, 4, GREEN);
    }

    // Lines and triangles a draw added, and draw calls it counted.
    struct Added
    {
        int lines;
        int triangles;
        int drawCalls;
    };

    // Reads the counters before and after a single call and returns the differences. It must run
    // inside a frame, because a new frame's counts start from zero.
    template <class Draw>
    Added Measure(Draw draw)
    {
        const int lines = Renderer().GetLineCount();
        const int triangles = Renderer().GetTriangleCount();
        const int drawCalls = gRenderer->GetDrawCallCount();
        draw();
        return {Renderer().GetLineCount() - lines, Renderer().GetTriangleCount() - triangles,
                gRenderer->GetDrawCallCount() - drawCalls};
    }

    // The GL draws a whole frame of `draw` took.
    template <class Draw>
    int DeviceDraws(Draw draw)
    {
        gRenderer->BeginFrame();
        draw();
        gRenderer->EndFrame();
        return gRenderer->GetDeviceDrawCallCount();
    }

    GLTexture* red = nullptr;
    GLTexture* green = nullptr;
};

// A segment count of -1 lets the renderer choose from the radius: radius 3 and 10 both give 12
// lines, 45 gives 17 and 100 gives 28. Explicit counts such as 5 are used as given. Gradient
// circles count triangles: 12 at radius 10, 20 at 60 and 32 at 200.
TEST_F(GLBatchingTest, CirclesTakeTheirSegmentsFromTheRadius)
{
    struct Case
    {
        float radius;
        int segments;
        int expected;
    } circles[] = {{10, -1, 12}, {100, -1, 28}, {3, -1, 12}, {45, -1, 17}, {30, 5, 5}},
      gradients[] = {{200, -1, 32}, {10, -1, 12}, {60, -1, 20}, {300, 40, 40}, {30, 7, 7}};
    // Every measurement stays in one frame, and each circle counts one draw call whatever its
    // segment count.
    gRenderer->BeginFrame();
    for (const Case& c : circles)
    {
        const Added added = Measure(
            [&] { gRenderer->DrawCircle2d(Vector2(32, 32), c.radius, Color(WHITE), c.segments); });
        EXPECT_EQ(added.lines, c.expected) << "circle of radius " << c.radius;
        EXPECT_EQ(added.drawCalls, 1);
    }
    for (const Case& c : gradients)
    {
        const Added added = Measure(
            [&]
            {
                gRenderer->DrawGradientCircle2d(Vector2(32, 32), c.radius, Color(WHITE), Color(RED),
                                                c.segments);
            });
        EXPECT_EQ(added.triangles, c.expected) << "gradient circle of radius " << c.radius;
        EXPECT_EQ(added.drawCalls, 1);
    }
    gRenderer->EndFrame();
}

TEST_F(GLBatchingTest, LinesArePairsEachADrawCall)
{
    const Vector2 points[6] = {{1, 1}, {9, 1}, {1, 3}, {9, 3}, {1, 5}, {9, 5}};
    gRenderer->BeginFrame();
    // Positions are taken as pairs of ends: six points make three segments, each one a draw call
    // of its own.
    Added added = Measure([&] { gRenderer->DrawLines(points, 6, 0, Color(WHITE)); });
    EXPECT_EQ(added.drawCalls, 3);
    EXPECT_EQ(added.lines, 3);
    // An empty list adds no draw call and raises no report.
    added = Measure([&] { gRenderer->DrawLines(points, 0, 0, Color(WHITE)); });
    EXPECT_EQ(added.drawCalls, 0);
    // Odd counts, including a single point, are reported as an assertion.
    for (int odd : {5, 1})
        EXPECT_REPORT(gRenderer->DrawLines(points, odd, 0, Color(WHITE)),
                      Velk::Exception::Assertion,
                      "GLRenderer::DrawLines : numPositions must be an even number");
    gRenderer->EndFrame();
}

TEST_F(GLBatchingTest, AMaskedFanTakesThreeToNinetyNinePoints)
{
    // A hundred points around a circle of radius 20 about (32, 32). The array holds 100, yet 100
    // is rejected below, so the limit of 99 is the renderer's own.
    Vector2 points[100];
    for (int i = 0; i < 100; ++i)
        points[i] = Vector2(32 + 20 * std::cos(i * 0.0628f), 32 + 20 * std::sin(i * 0.0628f));
    gRenderer->BeginFrame();
    for (int count : {99, 3, 50})
    {
        const Added added = Measure(
            [&] {
                gRenderer->DrawMaskedTriangleFans2d(red, green, points, points, points, count,
                                                    Color(WHITE));
            });
        // A fan of n points gives n - 2 triangles, so 99 points give 97.
        EXPECT_EQ(added.triangles, count - 2) << count << " points";
        EXPECT_EQ(added.drawCalls, 1);
    }
    // Counts from 100 upward, below 3, zero and negative all give the same assertion.
    for (int count : {100, 2, 0, -1})
        EXPECT_REPORT(gRenderer->DrawMaskedTriangleFans2d(red, green, points, points, points, count,
                                                          Color(WHITE)),
                      Velk::Exception::Assertion, "GLRenderer::DrawMaskedTriangleFans2d failed");
    gRenderer->EndFrame();
}

TEST_F(GLBatchingTest, EveryPrimitiveCountsOneDrawCall)
{
    const Vector2 corners[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const Color colors[4] = {Color(WHITE), Color(WHITE), Color(WHITE), Color(WHITE)};
    gRenderer->BeginFrame();
    // Six primitives are measured here, each adding one draw call, which the running total of 6
    // below confirms. Rotation and scale still leave the centred rectangle at two triangles.
    EXPECT_EQ(Measure([&] { DrawWhole(red, 0, 0); }).drawCalls, 1);
    EXPECT_EQ(Measure(
                  [&]
                  {
                      gRenderer->DrawTexturedRectCentered(red, Vector2(8, 8), Vector2(4, 4),
                                                          Vector2(0, 0), Vector2(1, 1), 45.0f,
                                                          Vector2(2, 1), Color(WHITE), 0);
                  })
                  .triangles,
              2);
    EXPECT_EQ(
        Measure([&] { gRenderer->DrawTexturedQuad2D(red, corners, corners, colors, 0); }).triangles,
        2);
    EXPECT_EQ(
        Measure([&]
                { gRenderer->DrawVector2d(Vector2(0, 0), Vector2(4, 4), colors[0], colors[1]); })
            .lines,
        1);
    const Added filled =
        Measure([&] { gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(4, 4), colors[0], true); });
    const Added outline =
        Measure([&] { gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(4, 4), colors[0], false); });
    EXPECT_EQ(filled.triangles, 2);
    EXPECT_EQ(filled.drawCalls, 1);
    // An outlined box is four lines in one draw call, while a filled one is two triangles.
    EXPECT_EQ(outline.lines, 4);
    EXPECT_EQ(outline.drawCalls, 1);
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 6);
    gRenderer->EndFrame();

    // A new frame counts from zero.
    gRenderer->BeginFrame();
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 0);
    EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), 0);
    EXPECT_EQ(Renderer().GetTriangleCount(), 0);
    gRenderer->EndFrame();
}

// Binding adds one reference per stage. Binding the same texture again to the same stage keeps the
// count, binding another texture to that stage releases the first, and binding to a second stage
// adds another reference.
TEST_F(GLBatchingTest, ABoundManagedTextureIsInUseAndBindingItTwiceChangesNothing)
{
    ManagedTexture first("first", TakeTexture(red));
    ManagedTexture second("second", TakeTexture(green));
    EXPECT_EQ(first.GetWidth(), 4);
    EXPECT_EQ(first.GetAllocatedWidth(), 4);

    gRenderer->BeginFrame();
    gRenderer->SetCurrentTexture(&first, 0);
    EXPECT_EQ(first.GetReferenceCount(), 1);
    DrawWhole(&first, 0, 0);
    // Taken after the first draw, so the test can show that rebinding before the second draw
    // didn't flush anything.
    const int drawsBefore = gRenderer->GetDeviceDrawCallCount();
    gRenderer->SetCurrentTexture(&first, 0);
    DrawWhole(&first, 8, 0);
    EXPECT_EQ(first.GetReferenceCount(), 1);
    // Still one pending draw: nothing was flushed.
    EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), drawsBefore);

    gRenderer->SetCurrentTexture(&second, 0);
    EXPECT_EQ(first.GetReferenceCount(), 0);
    EXPECT_EQ(second.GetReferenceCount(), 1);
    gRenderer->SetCurrentTexture(&second, 1);
    EXPECT_EQ(second.GetReferenceCount(), 2);
    gRenderer->EndFrame();
    // The frame's end unbinds stage 0; stage 1 stays until shutdown.
    EXPECT_EQ(second.GetReferenceCount(), 1);
    // The two draws of the first texture reached OpenGL as a single draw.
    EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), 1);

    // The stage 1 binding left over after the frame is released by Shutdown.
    gRenderer->Shutdown();
    EXPECT_EQ(second.GetReferenceCount(), 0);
    delete gRenderer;
    gRenderer = nullptr;
}

// Each case gives its primitive count and the number of OpenGL draws expected. A batch goes on
// while texture, blend factors, combine mode, primitive kind, projection, viewport and render
// target stay the same. A change of world transform alone doesn't split it.
TEST_F(GLBatchingTest, TheStreamGoesToOpenGLOnlyWhenTheDrawStateChanges)
{
    Velk::GL::GLRenderTargetTexture target(16, 16);
    const Vector2 lineEnds[2] = {{0.5f, 60.5f}, {60.5f, 60.5f}};
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        int primitives;
        int deviceDraws;
    } cases[] = {
        {"one texture",
         [&]
         {
             for (int i = 0; i < 50; ++i)
                 DrawWhole(red, i, 0);
         },
         50, 1},
        {"two textures in turn",
         [&]
         {
             for (int i = 0; i < 10; ++i)
                 DrawWhole(i % 2 ? red : green, i * 4, 0);
         },
         10, 10},
        {"blend factors in turn",
         [&]
         {
             for (int i = 0; i < 10; ++i)
             {
                 gRenderer->SetBlendMode(i % 2 ? Velk::BLEND_ADD : Velk::BLEND_DEFAULT);
                 DrawWhole(red, i * 4, 0);
             }
         },
         10, 10},
        {"the same blend factors set again",
         [&]
         {
             for (int i = 0; i < 10; ++i)
             {
                 // BLEND_ALPHA and BLEND_DEFAULT alternate here yet give one draw, so switching
                 // between them keeps the same blend factors.
                 gRenderer->SetBlendMode(i % 2 ? Velk::BLEND_ALPHA : Velk::BLEND_DEFAULT);
                 DrawWhole(red, i * 4, 0);
             }
         },
         10, 1},
        {"silhouettes, then a plain draw",
         [&]
         {
             for (int i = 0; i < 5; ++i)
                 DrawWhole(red, i * 4, 0, WHITE, COMBINE_FLAT_COLOR);
             // The five flat-colour silhouettes share one draw, and the plain draw after them
             // needs a second.
             DrawWhole(red, 30, 0);
         },
         6, 2},
        {"untextured triangles of different kinds",
         [&]
         {
             for (int i = 0; i < 5; ++i)
                 gRenderer->DrawAabb2d(Vector2(i * 4, 0), Vector2(i * 4 + 3, 3), Color(RED), true);
             // The boxes and the gradient circle are all untextured triangles, so the six
             // primitives join one draw.
             gRenderer->DrawGradientCircle2d(Vector2(32, 32), 8, Color(RED), Color(GREEN));
         },
         6, 1},
        {"lines between triangles",
         [&]
         {
             gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(3, 3), Color(RED), true);
             // Lines are a different primitive kind, so each change between triangles and lines
             // starts a new draw: 3 primitives, 3 draws.
             gRenderer->DrawLines(lineEnds, 2, 0, Color(RED));
             gRenderer->DrawAabb2d(Vector2(4, 0), Vector2(7, 3), Color(RED), true);
         },
         3, 3},
        {"the world transform alone",
         [&]
         {
             DrawWhole(red, 0, 0);
             gRenderer->MultiplyTransform(Matrix32(2, 0, 0, 2, 5, 5));
             DrawWhole(red, 0, 0);
         },
         2, 1},
        {"a new projection",
         [&]
         {
             DrawWhole(red, 0, 0);
             gRenderer->SetProjection2D(0, 0, 32, 32);
             DrawWhole(red, 0, 0);
         },
         2, 2},
        {"the same projection again",
         [&]
         {
             DrawWhole(red, 0, 0);
             // Setting the projection the frame already has adds no draw.
             gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
             DrawWhole(red, 8, 0);
         },
         2, 1},
        {"a new viewport",
         [&]
         {
             DrawWhole(red, 0, 0);
             gRenderer->SetViewport(IntVector2(0, 0), IntVector2(32, 32));
             DrawWhole(red, 0, 0);
         },
         2, 2},
        {"a render target and back",
         [&]
         {
             DrawWhole(red, 0, 0);
             gRenderer->SetRenderTargetTexture(&target);
             DrawWhole(red, 0, 0);
             gRenderer->SetRenderTargetTexture(nullptr);
             DrawWhole(red, 8, 0);
         },
         3, 3},
        {"a clear",
         [&]
         {
             DrawWhole(red, 0, 0);
             gRenderer->ClearScreen(Color(GREY));
             DrawWhole(red, 8, 0);
         },
         2, 2},
        // A frame goes to OpenGL in parts of 16,384 vertices, a draw each.
        {"one part of a frame",
         [&]
         {
             // At four vertices per quad, 4,096 quads fill exactly one part. One more quad starts
             // a second part, and 20,000 quads make 80,000 vertices, which rounds up to five
             // parts.
             for (int i = 0; i < 4096; ++i)
                 DrawWhole(red, i % 60, 0);
         },
         4096, 1},
        {"a quad more than one part",
         [&]
         {
             for (int i = 0; i < 4097; ++i)
                 DrawWhole(red, i % 60, 0);
         },
         4097, 2},
        {"more vertices than one draw holds",
         [&]
         {
             for (int i = 0; i < 20000; ++i)
                 DrawWhole(red, i % 60, 0);
         },
         20000, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Projection and blend mode are set back before every case, because several cases change
        // them and each case runs as a frame of its own.
        gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
        gRenderer->SetBlendMode(Velk::BLEND_DEFAULT);
        EXPECT_EQ(DeviceDraws(c.draw), c.deviceDraws);
        EXPECT_EQ(gRenderer->GetDrawCallCount(), c.primitives);
    }

    // Without batching each primitive is a GL draw of its own.
    Renderer().SetBatching(false);
    EXPECT_EQ(DeviceDraws(
                  [&]
                  {
                      for (int i = 0; i < 50; ++i)
                          DrawWhole(red, i, 0);
                  }),
              50);
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 50);
}

// A primitive wholly beyond one edge is dropped before OpenGL, while one that touches or crosses
// the edge is sent. With 4-texel textures, x = -5 spans -5 to -1 and is dropped, x = -4 ends on
// the edge and is sent, and x = -2 covers column 0. A probe of -1 checks the counts only.
TEST_F(GLBatchingTest, APrimitiveBeyondOneEdgeOfTheViewNeverReachesOpenGL)
{
    // Each case draws one primitive of the red texture; where it shows, the
    // probe pixel (x >= 0) is red.
    Velk::GL::GLRenderTargetTexture target(16, 16);
    auto diamond = [&]
    {
        // A square turned 45 degrees about the window's middle: each corner
        // lies beyond a different edge, and it covers the whole window.
        gRenderer->DrawTexturedRect2d(red, Vector2(-18, -18), Vector2(82, 82), Vector2(0, 0),
                                      Vector2(1, 1), 45.0f, Vector2(1, 1), Color(WHITE),
                                      COMBINE_NORMAL);
    };
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        int deviceDraws;
        int probeX;
        int probeY;
    } cases[] = {
        {"left of the window", [&] { DrawWhole(red, -5, 10); }, 0, -1, -1},
        {"right of the window", [&] { DrawWhole(red, WIDTH + 1, 10); }, 0, -1, -1},
        {"above the window", [&] { DrawWhole(red, 10, -5); }, 0, -1, -1},
        {"below the window", [&] { DrawWhole(red, 10, HEIGHT + 1); }, 0, -1, -1},
        {"touching the left edge from outside", [&] { DrawWhole(red, -4, 10); }, 1, -1, -1},
        {"over the left edge", [&] { DrawWhole(red, -2, 10); }, 1, 0, 11},
        {"over the bottom edge", [&] { DrawWhole(red, 10, HEIGHT - 2); }, 1, 11, HEIGHT - 1},
        {"corners beyond different edges", diamond, 1, 32, 32},
        {"beyond a smaller viewport",
         [&]
         {
             // Viewport and projection shrink to 32 x 32, so x = 33 lies beyond that view although
             // it is inside the window.
             gRenderer->SetViewport(IntVector2(0, 0), IntVector2(32, 32));
             gRenderer->SetProjection2D(0, 0, 32, 32);
             DrawWhole(red, 33, 10);
         },
         0, -1, -1},
        {"inside a smaller viewport",
         [&]
         {
             gRenderer->SetViewport(IntVector2(0, 0), IntVector2(32, 32));
             gRenderer->SetProjection2D(0, 0, 32, 32);
             DrawWhole(red, 30, 10);
         },
         1, 31, 11},
        {"above a render target, drawn upside down",
         [&]
         {
             // At y = -5 the quad lies above the target and is dropped. At y = -2 it reaches the
             // target, which the window probe can't see, so that case has no probe.
             gRenderer->SetRenderTargetTexture(&target);
             DrawWhole(red, 4, -5);
         },
         0, -1, -1},
        {"at the top of a render target",
         [&]
         {
             gRenderer->SetRenderTargetTexture(&target);
             DrawWhole(red, 4, -2);
         },
         1, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
        const Image image = RenderFrame(GREY,
                                        [&]
                                        {
                                            // The window target and viewport are restored inside
                                            // the frame, so the image read back is the window's.
                                            c.draw();
                                            gRenderer->SetRenderTargetTexture(nullptr);
                                            gRenderer->ResetViewport();
                                        });
        EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), c.deviceDraws);
        // A dropped primitive still counts its one draw call.
        EXPECT_EQ(gRenderer->GetDrawCallCount(), 1);
        if (c.probeX >= 0)
        {
            EXPECT_PIXEL_NEAR(image, c.probeX, c.probeY, RED, 0);
        }
    }
}

TEST_F(GLBatchingTest, BatchedAndImmediateFramesAreTheSame)
{
    GLTexture* checker = MakeTexture(2, 2, {RED, GREEN, BLUE, WHITE});
    // Runs of draws that share their state, overlapping each other.
    auto scene = [&]
    {
        for (int i = 0; i < 12; ++i)
        {
            // Blend mode changes every four draws (modes 0, 1 and 2), the texture every three, and
            // the combine mode for the last three, so the batched frame holds several runs that
            // must look the same when drawn one by one.
            gRenderer->SetBlendMode(i / 4);
            gRenderer->DrawTexturedRect2d(i / 3 % 2 ? checker : red, Vector2(i * 5, i * 4),
                                          Vector2(i * 5 + 12, i * 4 + 9), Vector2(0, 0),
                                          Vector2(1, 1), i * 15.0f, Vector2(1, 1),
                                          Color(0xC0FFFFFF), i >= 9 ? 1 : 0);
        }
        for (int i = 0; i < 12; ++i)
            gRenderer->DrawCircle2d(Vector2(32.5f, 32.5f), 4.0f + i * 2, Color(0xFF00FFFF));
        gRenderer->DrawGradientCircle2d(Vector2(20, 44), 12, Color(WHITE), Color(0x00FF0000));
    };
    const Image batched = RenderFrame(GREY, scene);
    EXPECT_LT(gRenderer->GetDeviceDrawCallCount(), gRenderer->GetDrawCallCount());
    Renderer().SetBatching(false);
    // The scene ends on blend mode 2, so the mode is set back for the immediate frame to start
    // where the batched one did.
    gRenderer->SetBlendMode(Velk::BLEND_DEFAULT);
    const Image immediate = RenderFrame(GREY, scene);
    EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), gRenderer->GetDrawCallCount());
    EXPECT_EQ(batched.pixels, immediate.pixels);
}

TEST_F(GLBatchingTest, AFrameHandedToOpenGLInPartsIsDrawnInOrder)
{
    // Layers of 4 x 4 quads over the whole window, each layer the other
    // colour of the one below: more vertices than one draw holds and than
    // one hand-off to OpenGL, so that parts end inside layers.
    GLTexture* white = MakeSolidTexture(4, 4, WHITE);
    constexpr int layers = 75;
    const Image image = RenderFrame(
        GREY,
        [&]
        {
            for (int layer = 0; layer < layers; ++layer)
                for (int y = 0; y < HEIGHT; y += 4)
                    for (int x = 0; x < WIDTH; x += 4)
                        DrawWhole(white, x, y, (layer + x / 4 + y / 4) % 2 ? RED : GREEN);
        });
    // One quad per 4 x 4 cell per layer. Only the last layer, 74, shows, so a part drawn out of
    // order would leave a cell in another layer's colour.
    EXPECT_EQ(gRenderer->GetDrawCallCount(), layers * WIDTH * HEIGHT / 16);
    for (int y = 0; y < HEIGHT; y += 4)
        for (int x = 0; x < WIDTH; x += 4)
            EXPECT_PIXEL_NEAR(image, x + 2, y + 2, (layers - 1 + x / 4 + y / 4) % 2 ? RED : GREEN,
                              0);
}

TEST_F(GLBatchingTest, OneColourAndGradientPrimitivesInOneDrawLookAsTheyDoAlone)
{
    // A draw whose primitives each have one colour takes the colour flat
    // from a vertex; one gradient among them makes the whole draw
    // interpolate. Either way each primitive looks the same.
    GLTexture* white = MakeSolidTexture(4, 4, WHITE);
    auto sprite = [&]
    {
        gRenderer->DrawTexturedRect2d(white, Vector2(4, 4), Vector2(24, 16), Vector2(0, 0),
                                      Vector2(1, 1), 30.0f, Vector2(1, 1), Color(0xC0FF8020),
                                      COMBINE_NORMAL);
    };
    auto gradient = [&]
    {
        const Vector2 positions[4] = {{30, 30}, {62, 30}, {62, 62}, {30, 62}};
        const Vector2 texCoords[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const Color colors[4] = {Color(RED), Color(GREEN), Color(BLUE), Color(WHITE)};
        gRenderer->DrawTexturedQuad2D(white, positions, texCoords, colors, COMBINE_NORMAL);
    };
    const Image mixed = RenderFrame(GREY,
                                    [&]
                                    {
                                        sprite();
                                        gradient();
                                    });
    EXPECT_EQ(gRenderer->GetDeviceDrawCallCount(), 1);
    const Image spriteAlone = RenderFrame(GREY, sprite);
    const Image gradientAlone = RenderFrame(GREY, gradient);
    // The sprite lies within the top-left 28 x 28 and the gradient quad starts at (30, 30). Each
    // pixel of the mixed frame is therefore compared with the frame that drew only the primitive
    // covering it.
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            EXPECT_EQ(PixelAt(mixed, x, y),
                      PixelAt(x < 28 && y < 28 ? spriteAlone : gradientAlone, x, y))
                << "pixel (" << x << ", " << y << ")";
    // These two checks keep the comparison from passing trivially: the gradient must vary along
    // its top row, and the sprite must actually be drawn.
    EXPECT_NE(PixelAt(gradientAlone, 31, 31), PixelAt(gradientAlone, 60, 31));
    EXPECT_NE(PixelAt(spriteAlone, 14, 10), GREY);
}

TEST_F(GLBatchingTest, ATextureDeletedWhileItsDrawsArePendingIsDrawnFirst)
{
    // Deleting red mid-frame must send its pending draw and unbind it first. The green texture
    // made next may reuse the freed name, so red at (11, 11) shows the pending draw used the old
    // texture.
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        DrawWhole(red, 10, 10);
                                        TakeTexture(red).reset();
                                        EXPECT_EQ(Renderer().GetCurrentTexture(0), nullptr);
                                        // Its texture name may now be another's.
                                        DrawWhole(MakeSolidTexture(4, 4, GREEN), 20, 10);
                                    });
    EXPECT_PIXEL_NEAR(image, 11, 11, RED, 0);
    EXPECT_PIXEL_NEAR(image, 21, 11, GREEN, 0);
}

TEST_F(GLBatchingTest, ARenderTargetDeletedWhileItIsTheTargetGivesTheWindowBack)
{
    auto target = std::make_unique<Velk::GL::GLRenderTargetTexture>(16, 16);
    IntVector2 position;
    IntVector2 size;
    // Deleting the current render target hands drawing back to the window at its full viewport.
    // The red draw went to the target, so the window stays grey at (1, 1).
    const Image image = RenderFrame(GREY,
                                    [&]
                                    {
                                        gRenderer->SetRenderTargetTexture(target.get());
                                        DrawWhole(red, 0, 0);
                                        target.reset();
                                        EXPECT_EQ(Renderer().GetRenderTargetTexture(), nullptr);
                                        gRenderer->GetViewport(position, size);
                                        DrawWhole(green, 30, 30);
                                    });
    EXPECT_EQ(size, IntVector2(WIDTH, HEIGHT));
    EXPECT_PIXEL_NEAR(image, 31, 31, GREEN, 0);
    EXPECT_PIXEL_NEAR(image, 1, 1, GREY, 0);
}

} // namespace
