// The render window over SDL: a captioned window centred on its display, or
// a full-screen one for which SDL switches the display's mode. It owns the
// OpenGL 3.3 core context the renderer draws with. Events reach the
// application through the message pump (SdlMessagePump.hpp), which the
// application's policy answers, calling OnMove and OnMoveSizeEnd here.
// Once the renderer exists (gRenderer), the window asks it which display it
// is on, tells it its new size and mode, and has its render context made
// again when it was dragged to another display.
//
// Video devices are SDL's displays in SDL's order, so the display the window
// is on, by SDL's index, is the window's video device (its adapter).
#pragma once

#include "render/GameRenderWindow.hpp"

#include <SDL.h>

class VideoDevice;

namespace Velk::Sdl
{

class SdlGameRenderWindow : public GameRenderWindow
{
public:
    SdlGameRenderWindow() = default;
    ~SdlGameRenderWindow() override;

    int GetWidth() const override { return clientRect.right - clientRect.left; }
    int GetHeight() const override { return clientRect.bottom - clientRect.top; }
    float GetPixelAspect() const override;
    bool IsFullScreen() const override { return fullScreen; }
    void ScreenToClient(int x, int y, int* clientX, int* clientY) const override;
    void ClientToScreen(int x, int y, int* screenX, int* screenY) const override;
    void OnMove(int x, int y) override;
    void OnMoveSizeEnd() override;
    // The window's size changed: the client area and the renderer take the
    // size the drawable really has.
    void OnSizeChanged();
    void BringToForeground() override;
    void* GetHandle() const override { return window; }
    void SetResolution(int width, int height, bool fullScreen) override;
    std::vector<std::string> GetAvailableResolutions() const override;
    bool IsActive() const override;
    void Create() override;
    void Hide() override;

    // Made current on the main thread when the window opens.
    SDL_GLContext GetGLContext() const { return glContext; }
    int GetAdapterIndex() const { return adapterIndex; }
    int GetDesktopWidth() const { return desktopWidth; }
    int GetDesktopHeight() const { return desktopHeight; }

private:
    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;

        void Offset(int dx, int dy);
    };

    void OpenWindow(int width, int height);
    void StartVideo();
    void CreateGLContext();
    void Place(int width, int height);
    void Adjust(int width, int height);
    int FindAdapterIndex() const;
    void ReadDesktopSize();
    // The client area's size from the drawable; true when it changed.
    bool ReadDrawableSize();
    VideoDevice& GetVideoDevice() const;

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool videoStarted = false;
    int adapterIndex = 0;
    // In screen coordinates; the window rectangle adds the frame.
    Rect clientRect;
    Rect windowRect;
    int desktopWidth = 0;
    int desktopHeight = 0;
    bool fullScreen = false;
};

} // namespace Velk::Sdl
