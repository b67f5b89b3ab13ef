// Frames, render contexts and the render window's hookup: the default
// context and its two black frames, capturing the back buffer, adapters,
// contexts of other windows, resizing through the window, and shutdown.
#include "RendererTestSupport.hpp"
#include "X11Window.hpp"
#include "platform/gl/GLRenderContext.hpp"
#include "render/ManagedTexture.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

namespace
{

// Reads one pixel from the current GL context's back buffer, with the origin at the bottom-left as
// for any glReadPixels call.
uint32_t ReadBackBuffer(int x, int y)
{
    uint8_t bgra[4] = {};
    glReadBuffer(GL_BACK);
    // GL_BGRA puts blue first, so bytes 2, 1 and 0 become red, green and blue. Alpha is forced to
    // 0xFF because the back buffer holds none.
    glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    return 0xFF000000 | uint32_t(bgra[2]) << 16 | uint32_t(bgra[1]) << 8 | bgra[0];
}

// The game render window's native handle is an SDL window here, which the SDL and X11 calls below
// need.
SDL_Window* RenderWindow()
{
    return static_cast<SDL_Window*>(gGameRenderWindow->GetHandle());
}

TEST_F(GLRendererTest, FramesPairUp)
{
    // IsInFrame is static, so it reports the frame state without an instance.
    EXPECT_FALSE(GLRenderer::IsInFrame());
    gRenderer->BeginFrame();
    EXPECT_TRUE(GLRenderer::IsInFrame());
    // A second BeginFrame inside a frame, and an EndFrame outside one, each raise an assertion
    // instead of nesting or being ignored.
    EXPECT_REPORT(gRenderer->BeginFrame(), Velk::Exception::Assertion, "Assertion failed");
    gRenderer->EndFrame();
    EXPECT_FALSE(GLRenderer::IsInFrame());
    EXPECT_REPORT(gRenderer->EndFrame(), Velk::Exception::Assertion, "Assertion failed");
}

TEST_F(GLRendererTest, TheDefaultContextStartsWithBothBuffersBlack)
{
    // Both buffers red first.
    for (int frame = 0; frame < 2; ++frame)
    {
        // Two red frames make both the shown buffer and the back buffer red before the reset,
        // whichever one each frame swapped in.
        gRenderer->BeginFrame();
        gRenderer->ClearScreen(Color(RED));
        gRenderer->EndFrame();
    }
    // ASSERT stops the test here if the buffers never turned red, so the black checks below cannot
    // pass for the wrong reason.
    ASSERT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(RED));
    ASSERT_EQ(FormatColor(ReadBackBuffer(5, 5)), FormatColor(RED));

    // Setting the default context again clears both buffers to black and leaves no frame open.
    // None of this counts as a draw call.
    gRenderer->SetDefaultRenderContext(&Context());
    EXPECT_FALSE(GLRenderer::IsInFrame());
    // Shown in the window, and in the buffer drawn into next.
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(BLACK));
    EXPECT_EQ(FormatColor(ReadBackBuffer(60, 60)), FormatColor(BLACK));
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 0);
}

// A frame is flushed when it ends and shown when the next one first writes
// pixels (its clears and draws wait in the batch until then), so that the
// rasterizer draws it while the loop goes on and the next scene is walked;
// it is shown at the latest when the next frame ends, or before its window
// is left for another or its context goes away.
TEST_F(GLRendererTest, AFrameReachesItsWindowBeforeTheNextDrawsOrTheWindowIsLeft)
{
    auto frame = [](uint32_t color)
    {
        gRenderer->BeginFrame();
        gRenderer->ClearScreen(Color(color));
        gRenderer->EndFrame();
    };
    // Ending GREEN's frame flushes its batched clear, the frame's first write, and that first
    // shows RED. GREEN is only flushed, so the window still shows RED.
    frame(RED);
    frame(GREEN);
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(RED));
    gRenderer->BeginFrame();
    gRenderer->ClearScreen(Color(BLUE));
    gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(2, 2), Color(RED), true);
    // The clear and the draw are still batched and nothing has been written, so GREEN is not shown
    // yet.
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(RED));
    gRenderer->EndFrame();
    // Ending this frame writes its batch, which first shows GREEN.
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(GREEN));
    // A frame that writes nothing shows the one before when it ends.
    gRenderer->BeginFrame();
    gRenderer->EndFrame();
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(BLUE));
    // A last BLUE frame is left waiting to be shown when the window is left.
    frame(BLUE);

    // Another window drawn into: this one shows its last frame first.
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 32, 32, SDL_WINDOW_OPENGL);
    ASSERT_NE(other, nullptr);
    // The new context belongs to another window. Making it the default leaves this window, which
    // must first show its pending BLUE frame.
    RenderContext* otherContext = gRenderer->CreateRenderContext(other, false);
    gRenderer->SetDefaultRenderContext(otherContext);
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(RenderWindow(), 5, 5)), FormatColor(BLUE));

    // And a context that goes away shows its last frame.
    gRenderer->SetProjection2D(0, 0, 32, 32);
    frame(RED);
    // Destroying the context shows its last frame, RED, in the other window before the context
    // goes.
    gRenderer->DestroyRenderContext(otherContext);
    EXPECT_EQ(FormatColor(X11Window::ReadPixel(other, 5, 5)), FormatColor(RED));
    SDL_DestroyWindow(other);
    // The game window's context and its own projection are put back, so the renderer aims at the
    // game window at its own size again.
    gRenderer->SetDefaultRenderContext(gGameRenderWindow->GetRenderContext());
    gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
}

TEST_F(GLRendererTest, ACapturedBackBufferRunsTopDownInArgbWords)
{
    const Image image = RenderFrame(
        BLACK,
        [&]
        {
            // Red goes at the top-left pixel, green at the top-right and half-transparent blue at
            // the bottom-left, each 1 x 1.
            gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(1, 1), Color(RED), true);
            gRenderer->DrawAabb2d(Vector2(63, 0), Vector2(64, 1), Color(GREEN), true);
            // Half transparent over black: the back buffer has
            // no alpha of its own.
            gRenderer->DrawAabb2d(Vector2(0, 63), Vector2(1, 64), Color(0x800000FF), true);
        });
    ASSERT_EQ(image.width, WIDTH);
    ASSERT_EQ(image.height, HEIGHT);
    // Four bytes per pixel, one row after another with no padding.
    ASSERT_EQ(image.pixels.size(), size_t(WIDTH) * HEIGHT * 4);
    const uint8_t* topLeft = image.pixels.data();
    const uint8_t* topRight = image.pixels.data() + 63 * 4;
    const uint8_t* bottomLeft = image.pixels.data() + size_t(63) * WIDTH * 4;
    // Each pixel's bytes are blue, green, red, alpha, the little-endian layout of an 0xAARRGGBB
    // word. Red in the first bytes proves row 0 is the top of the window.
    EXPECT_EQ(std::vector<int>(topLeft, topLeft + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<int>(topRight, topRight + 4), (std::vector<int>{0, 255, 0, 255}));
    // 0x80 of blue over black blends to 128 blue, and alpha reads 255 because the buffer keeps
    // none.
    EXPECT_EQ(std::vector<int>(bottomLeft, bottomLeft + 4), (std::vector<int>{128, 0, 0, 255}));
}

TEST_F(GLRendererTest, TheRenderWindowsContextIsTheDefaultOnItsAdapter)
{
    // Context() must be the very context the game window holds and the renderer has current.
    auto& context = static_cast<GLRenderContext&>(Context());
    EXPECT_EQ(gGameRenderWindow->GetRenderContext(), &context);
    EXPECT_EQ(gRenderer->GetCurrentRenderContext(), &context);
    EXPECT_TRUE(context.IsPrimary());
    EXPECT_TRUE(context.IsValid());
    EXPECT_EQ(context.GetWidth(), WIDTH);
    EXPECT_EQ(context.GetHeight(), HEIGHT);
    // The game window is on adapter 0 and a null handle gives -1. The context reports the same
    // adapter and has not moved since it was made.
    EXPECT_EQ(gRenderer->GetAdapterIndex(gGameRenderWindow->GetHandle()), 0);
    EXPECT_EQ(context.GetAdapterIndex(), 0);
    EXPECT_EQ(gRenderer->GetAdapterIndex(nullptr), -1);
    EXPECT_FALSE(gRenderer->HasAdapterChanged(&context));
    EXPECT_TRUE(gRenderer->CanRender());
}

TEST_F(GLRendererTest, AContextNeedsAWindowOnADisplayAndAGLContext)
{
    // A null window is rejected by assertion.
    EXPECT_REPORT(gRenderer->CreateRenderContext(nullptr, false), Velk::Exception::Assertion,
                  "Assertion failed");

    // A renderer whose first context finds no GL context made for it.
    SDL_Window* window = RenderWindow();
    // The current GL context is saved and unbound so the fresh renderer finds none, then rebound
    // after that renderer is gone.
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    SDL_GL_MakeCurrent(window, nullptr);
    {
        // The fresh renderer lives only in this block, so it is destroyed before the GL context is
        // made current again.
        GLRenderer fresh;
        EXPECT_REPORT(fresh.CreateRenderContext(window, false), Velk::Exception::Panic,
                      "Failed to create GL device");
    }
    SDL_GL_MakeCurrent(window, glContext);
    // A normal frame afterwards shows that the failed attempt left gRenderer and the window able
    // to draw.
    const Image image = RenderFrame(
        GREY, [] { gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(8, 8), Color(RED), true); });
    EXPECT_PIXEL_NEAR(image, 4, 4, RED, 0);
}

TEST_F(GLRendererTest, AnotherWindowsContextIsNeitherDefaultNorPrimary)
{
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 32, 32, SDL_WINDOW_OPENGL);
    ASSERT_NE(other, nullptr);
    // A context made for a second window does not become the default while the game window's
    // context holds that place.
    RenderContext* context = gRenderer->CreateRenderContext(other, false);
    EXPECT_NE(context, &Context());
    EXPECT_EQ(gRenderer->GetDefaultRenderContext(), gGameRenderWindow->GetRenderContext());
    EXPECT_FALSE(static_cast<GLRenderContext*>(context)->IsPrimary());
    // Full screen is refused for this context, since the device already has a window registered as
    // the default.
    EXPECT_REPORT(context->SetFullScreen(true), Velk::Exception::Assertion,
                  "Trying to create a full screen window on a device that already has a window "
                  "registered as the default render context");

    // Drawn into as the default, then given back.
    gRenderer->SetDefaultRenderContext(context);
    // The projection matches the 32 x 32 window, so the 8 x 8 square covers its pixels 0 to 7.
    gRenderer->SetProjection2D(0, 0, 32, 32);
    const Image image = RenderFrame(
        GREY, [] { gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(8, 8), Color(RED), true); });
    // The capture follows the current default context, so it is 32 pixels wide, the other window's
    // size.
    EXPECT_EQ(image.width, 32);
    EXPECT_PIXEL_NEAR(image, 4, 4, RED, 0);
    EXPECT_PIXEL_NEAR(image, 12, 12, GREY, 0);
    // The default is given back before the context is destroyed, and the window is destroyed only
    // after its context.
    gRenderer->SetDefaultRenderContext(gGameRenderWindow->GetRenderContext());
    gRenderer->SetProjection2D(0, 0, WIDTH, HEIGHT);
    gRenderer->DestroyRenderContext(context);
    SDL_DestroyWindow(other);

    const Image back = RenderFrame(
        GREY, [] { gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(8, 8), Color(GREEN), true); });
    // Back on the game window, captures again have its width and draws land there.
    EXPECT_EQ(back.width, WIDTH);
    EXPECT_PIXEL_NEAR(back, 4, 4, GREEN, 0);
}

TEST_F(GLRendererTest, WithoutAContextFramesStillPairUpAndDrawNothing)
{
    // The renderer's context and the window's pointer to it are both dropped, so neither side
    // keeps the destroyed context.
    gRenderer->DestroyRenderContext(&Context());
    gGameRenderWindow->SetRenderContext(nullptr);
    EXPECT_EQ(gRenderer->GetDefaultRenderContext(), nullptr);
    EXPECT_EQ(gRenderer->GetCurrentRenderContext(), nullptr);
    EXPECT_FALSE(gRenderer->CanRender());
    // With no context, a frame still begins and ends without an assertion and issues no draw call.
    gRenderer->BeginFrame();
    gRenderer->EndFrame();
    EXPECT_EQ(gRenderer->GetDrawCallCount(), 0);

    // A new context for the window takes over.
    RenderContext* context = gRenderer->CreateRenderContext(gGameRenderWindow->GetHandle(), false);
    EXPECT_EQ(gRenderer->GetDefaultRenderContext(), context);
    EXPECT_TRUE(static_cast<GLRenderContext*>(context)->IsPrimary());
    gRenderer->SetDefaultRenderContext(context);
    const Image image = RenderFrame(
        GREY, [] { gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(8, 8), Color(RED), true); });
    EXPECT_PIXEL_NEAR(image, 4, 4, RED, 0);
}

TEST_F(GLRendererTest, TheWindowsNewResolutionReachesTheBackBuffer)
{
    // SetResolution reaches the context at once: its size and windowed state change before any
    // drawing.
    gGameRenderWindow->SetResolution(48, 40, false);
    auto& context = static_cast<GLRenderContext&>(Context());
    EXPECT_EQ(context.GetWidth(), 48);
    EXPECT_EQ(context.GetHeight(), 40);
    EXPECT_FALSE(context.IsFullScreen());
    // ResetViewport takes the context's new size, 48 x 40, for the viewport.
    gRenderer->ResetViewport();
    IntVector2 position;
    IntVector2 size;
    gRenderer->GetViewport(position, size);
    EXPECT_EQ(size, IntVector2(48, 40));

    // Let the X server resize the window before drawing into it.
    for (int i = 0; i < 100; ++i)
    {
        // Each pass pumps SDL events so the resize is seen, and stops once the drawable reports 48
        // x 40. After 100 passes of 5 ms it goes on anyway.
        int width = 0;
        int height = 0;
        SDL_PumpEvents();
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(gGameRenderWindow->GetHandle()), &width,
                               &height);
        if (width == 48 && height == 40)
            break;
        SDL_Delay(5);
    }
    // The projection matches the new size, so the corner squares land on pixels 0 to 3 and on 44
    // to 47 by 36 to 39.
    gRenderer->SetProjection2D(0, 0, 48, 40);
    const Image image =
        RenderFrame(GREY,
                    [&]
                    {
                        gRenderer->DrawAabb2d(Vector2(0, 0), Vector2(4, 4), Color(RED), true);
                        gRenderer->DrawAabb2d(Vector2(44, 36), Vector2(48, 40), Color(GREEN), true);
                    });
    // The capture's dimensions follow the resized back buffer.
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 40);
    EXPECT_PIXEL_NEAR(image, 1, 1, RED, 0);
    EXPECT_PIXEL_NEAR(image, 46, 38, GREEN, 0);
    EXPECT_PIXEL_NEAR(image, 24, 20, GREY, 0);
}

TEST_F(GLRendererTest, ShutdownLetsGoOfTexturesAndContexts)
{
    // TakeTexture hands each GL texture over to a managed texture. The render target texture is
    // made directly at 8 x 8.
    Velk::ManagedTexture image("image", TakeTexture(MakeSolidTexture(4, 4, RED)));
    Velk::ManagedTexture mask("mask", TakeTexture(MakeSolidTexture(4, 4, RED)));
    Velk::ManagedTexture target("#a", std::make_unique<Velk::GL::GLRenderTargetTexture>(8, 8));
    gRenderer->SetCurrentTexture(&image, 0);
    gRenderer->SetCurrentTexture(&mask, 1);
    gRenderer->SetRenderTargetTexture(&target);
    // Binding each one once, to unit 0, unit 1 and the render target, makes three references in
    // all.
    EXPECT_EQ(image.GetReferenceCount() + mask.GetReferenceCount() + target.GetReferenceCount(), 3);

    // Shutdown releases the bound textures and the render target, and detaches the window's
    // context as well as the default.
    gRenderer->Shutdown();
    EXPECT_EQ(image.GetReferenceCount(), 0);
    EXPECT_EQ(mask.GetReferenceCount(), 0);
    EXPECT_EQ(target.GetReferenceCount(), 0);
    EXPECT_EQ(gGameRenderWindow->GetRenderContext(), nullptr);
    EXPECT_EQ(gRenderer->GetDefaultRenderContext(), nullptr);
    // The renderer is deleted here and the global set to null, so nothing reaches the deleted
    // object through it.
    delete gRenderer;
    gRenderer = nullptr;
}

} // namespace
