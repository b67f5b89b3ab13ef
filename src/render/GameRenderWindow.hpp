// The window the game draws into: a captioned window, or a borderless one
// over a monitor whose display mode was switched for it. The application
// creates it through its holder after the video system and the renderer,
// and lets it know when the user moves it. The platform's subclass owns the
// operating-system window; the renderer's drawing target for it is kept here.
#pragma once

#include "core/CoreUtils.hpp"

#include <string>
#include <vector>

class RenderContext;

class GameRenderWindow
{
public:
    static constexpr float ASPECT_16_9 = 1.7777778f;
    static constexpr float ASPECT_4_3 = 1.3333334f;

    virtual ~GameRenderWindow() = default;

    // Size of the client area.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // The pixel aspect of the current mode of the window's video device; here,
    // of the first device.
    virtual float GetPixelAspect() const;
    virtual bool IsFullScreen() const = 0;
    // Null outputs are an assertion failure.
    virtual void ScreenToClient(int x, int y, int* clientX, int* clientY) const = 0;
    virtual void ClientToScreen(int x, int y, int* screenX, int* screenY) const = 0;
    // The client area now starts at (x, y) on the screen.
    virtual void OnMove(int x, int y) = 0;
    // A move ended, possibly on another monitor.
    virtual void OnMoveSizeEnd() = 0;
    virtual void BringToForeground() = 0;
    // The operating-system window.
    virtual void* GetHandle() const = 0;
    virtual void SetResolution(int width, int height, bool fullScreen) = 0;
    // The sizes the window's monitor offers, as "%dx%d".
    virtual std::vector<std::string> GetAvailableResolutions() const = 0;
    // True while the window has the keyboard focus.
    virtual bool IsActive() const = 0;
    // Opens the window as the settings "RenderWidth", "RenderHeight" and
    // "RenderFullscreen" say.
    virtual void Create() = 0;
    virtual void Hide() = 0;

    RenderContext* GetRenderContext() const { return renderContext; }
    void SetRenderContext(RenderContext* context) { renderContext = context; }

protected:
    GameRenderWindow() = default;

    // The renderer's drawing target for this window; not owned.
    RenderContext* renderContext = nullptr;
};

// Creates the platform's render window (platform/sdl installs it).
using GameRenderWindowSubsystem = Velk::SubsystemBase<GameRenderWindow>;

extern GameRenderWindowSubsystem gGameRenderWindowSubsystem;
// The window the application created through gGameRenderWindowSubsystem;
// null before Startup and after teardown. Reach it with Velk::CheckedService.
extern GameRenderWindow* gGameRenderWindow;
