/*
 * Implements one window's render context over the shared GL context. It tracks the drawable size
 * and the full-screen mode, and makes the GL context current on its window when activated. Each
 * buffer swap waits until the renderer's next Flush or a change of window, and framePending keeps
 * it to one swap per ended frame. It can also read the back buffer into a top-down image.
 */
#include "platform/gl/GLRenderContext.hpp"

#include "core/Failure.hpp"
#include "platform/gl/GLRenderer.hpp"

#include <epoxy/gl.h>

GLRenderContext::GLRenderContext(GLRenderer& renderer, SDL_Window* window, SDL_GLContext glContext,
                                 int adapterIndex, bool primary)
    : renderer(renderer), window(window), glContext(glContext), adapterIndex(adapterIndex),
      primary(primary)
{
    // The drawable size is in pixels, the size of the default framebuffer that viewports and
    // captures work in.
    SDL_GL_GetDrawableSize(window, &width, &height);
}

void GLRenderContext::SetFullScreen(bool value)
{
    // Only the primary context may go full screen; leaving full screen is allowed for any context.
    VELK_ASSERT_MSG(!value || primary,
                    "Trying to create a full screen window on a device that already has a "
                    "window registered as the default render context");
    // A frame still waiting is swapped before the mode and its swap interval change.
    Present();
    fullScreen = value;
    // Full screen presents at once; a window waits for the display.
    if (SDL_GL_GetCurrentWindow() == window)
        SDL_GL_SetSwapInterval(fullScreen ? 0 : 1);
}

void GLRenderContext::Resize(int newWidth, int newHeight)
{
    // The waiting frame is shown before the stored size changes.
    Present();
    width = newWidth;
    height = newHeight;
}

void GLRenderContext::Activate()
{
    // Primitives batched so far are drawn into the context current until now, before another is
    // made current.
    renderer.Flush();
    // The window drawn into until now shows its last frame before it is left.
    if (GLRenderContext* left = renderer.FindContext(SDL_GL_GetCurrentWindow()))
        if (left != this)
            left->Present();
    // A failed switch is tried once more, and the second attempt is asserted.
    if (SDL_GL_MakeCurrent(window, glContext) != 0)
        VELK_ASSERT_MSG(SDL_GL_MakeCurrent(window, glContext) == 0,
                        "Failed to set a render target on the d3d device.");
    // The swap interval applies to the current context, so it is set only after this one is made
    // current.
    SDL_GL_SetSwapInterval(fullScreen ? 0 : 1);
    renderer.OnContextActivated(*this);
}

bool GLRenderContext::EndRenderFrame()
{
    // This only swaps when no Flush of this frame already did, that is, when the frame wrote no
    // pixels.
    Present();
    glFlush();
    framePending = true;
    return true;
}

void GLRenderContext::Present()
{
    // Returns at once when nothing waits, so Flush, Activate and the others can all call it.
    if (!framePending)
        return;
    framePending = false;
    SDL_GL_SwapWindow(window);
}

RenderContext::Image GLRenderContext::CaptureBackBuffer()
{
    // Queued draws and a queued clear are carried out first, so the back buffer holds what was
    // asked for.
    renderer.Flush();
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);

    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Alignment 4 with row length 0 packs rows tightly at width * 4 bytes, the layout the copy
    // below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL's rows run bottom up; the image's top down.
    std::vector<uint8_t> rows(image.pixels.size());
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // The read framebuffer binding saved above is restored, so a bound render target stays bound.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    VELK_ASSERT_MSG(glGetError() == GL_NO_ERROR, "GLRenderContext::CaptureBackBuffer failed");

    const size_t pitch = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
    {
        // Rows are flipped. With a height of 480, image row 0 comes from GL row 479 and image row
        // 479 from GL row 0.
        const uint8_t* source = rows.data() + size_t(height - 1 - y) * pitch;
        uint8_t* target = image.pixels.data() + size_t(y) * pitch;
        for (size_t x = 0; x < pitch; x += 4)
        {
            target[x] = source[x];
            target[x + 1] = source[x + 1];
            target[x + 2] = source[x + 2];
            // The back buffer has no alpha of its own: it reads as opaque.
            target[x + 3] = 255;
        }
    }
    return image;
}
