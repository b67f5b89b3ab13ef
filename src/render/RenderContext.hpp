// The renderer's drawing target for one window: the window's back buffer,
// which BeginRenderFrame opens and EndRenderFrame presents. The renderer
// creates one per window it draws into (PlatformRenderer::CreateRenderContext)
// and owns it; the render window keeps a pointer to its own.
//
// Not to be confused with Velk::RenderContext (VelkRenderContext.hpp), how an
// actor wants to be drawn.
#pragma once

#include <cstdint>
#include <vector>

class RenderContext
{
public:
    // A copy of the back buffer: rows top first, each pixel a little-endian
    // 32-bit ARGB word (bytes B, G, R, A), no padding between rows.
    struct Image
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> pixels;
    };

    virtual ~RenderContext() = default;

    // True while it has a back buffer to draw into.
    virtual bool IsValid() const = 0;
    // Only the window the device was made for may go full screen (an
    // assertion failure otherwise).
    virtual void SetFullScreen(bool fullScreen) = 0;
    // Failure is an assertion failure.
    virtual Image CaptureBackBuffer() = 0;
    // Makes this window the one drawn into.
    virtual void Activate() = 0;
    virtual void BeginRenderFrame() = 0;
    // Presents the frame; false when it could not be presented.
    virtual bool EndRenderFrame() = 0;
    // Lets go of what the device must re-create after a reset.
    virtual void ReleaseSurfaces() = 0;

protected:
    RenderContext() = default;
};
