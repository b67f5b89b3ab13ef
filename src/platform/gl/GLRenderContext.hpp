// The drawing target of one window over OpenGL: the window's default
// framebuffer. Every context of a renderer draws with the same GL context,
// the one the render window made, made current on the context's window when
// the context is activated; the first context made is the primary one, the
// only one allowed to go full screen.
//
// A frame is shown late: EndRenderFrame hands the frame to OpenGL (glFlush)
// and the buffers are swapped when the next frame first writes pixels (the
// renderer's first clear or draw of it, see GLRenderer::Flush), at its end
// if it writes none, or before the window changes, is left for another or
// goes away. A software rasterizer (Mesa's llvmpipe) draws a frame on its
// own threads once it is flushed, and the swap waits for it; in between,
// the engine's next input, update and scene walk, which batches the
// vertices on the CPU, run alongside it instead of after it.
#pragma once

#include "render/RenderContext.hpp"

#include <SDL.h>

class GLRenderer;

class GLRenderContext : public RenderContext
{
public:
    GLRenderContext(GLRenderer& renderer, SDL_Window* window, SDL_GLContext glContext,
                    int adapterIndex, bool primary);

    bool IsValid() const override { return window != nullptr; }
    void SetFullScreen(bool fullScreen) override;
    // Draws what is pending first; reads the back buffer.
    Image CaptureBackBuffer() override;
    void Activate() override;
    // The frame before stays waiting until this one writes pixels.
    void BeginRenderFrame() override {}
    // Shows the frame before if it still waits (this one wrote nothing),
    // then flushes this frame to OpenGL; it is shown when the next one
    // writes pixels.
    bool EndRenderFrame() override;
    // Swaps the buffers if a frame waits to be shown. Only the window whose
    // context is current has one: the renderer shows it before the window
    // is left for another (Activate) or goes away.
    void Present();
    // A GL context keeps its framebuffer: nothing to let go of.
    void ReleaseSurfaces() override {}

    SDL_Window* GetWindow() const { return window; }
    int GetAdapterIndex() const { return adapterIndex; }
    bool IsPrimary() const { return primary; }
    void SetPrimary(bool value) { primary = value; }
    bool IsFullScreen() const { return fullScreen; }
    // The back buffer's size: the window's client size.
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    void Resize(int newWidth, int newHeight);

private:
    GLRenderer& renderer;
    SDL_Window* window;
    SDL_GLContext glContext;
    int adapterIndex;
    bool primary;
    bool fullScreen = false;
    int width = 0;
    int height = 0;
    bool framePending = false;
};
