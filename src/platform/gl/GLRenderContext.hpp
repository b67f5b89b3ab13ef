// The drawing target of one window over OpenGL: the window's default
// framebuffer. Every context of a renderer draws with the same GL context,
// the one the render window made, made current on the context's window when
// the context is activated; the first context made is the primary one, the
// only one allowed to go full screen.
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
    void BeginRenderFrame() override {}
    bool EndRenderFrame() override;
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
};
