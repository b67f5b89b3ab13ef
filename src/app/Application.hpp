// The frame driver. A game's script gets the one application with
// GetInstance(), brings the window, renderer and scenes up with Startup()
// and runs MainLoop(): while the window is active and no window message
// waits, every pass runs one frame (input, update, render) after a rest
// (RestBeforeFrame). Frames last at most 49 ms of scene time: a long frame
// is not made up later.
//
// The application owns the root scene (drawn every frame), the skin scene
// (where skinned controls find their visuals), the input router (which
// hands each frame's events to the controls of the root scene), the cursor
// manager and the dictionary; the input system, made after the window,
// gives each frame its events and the players' pointers. The script's listener (not owned) hears
// every update, the close request, device-list changes and failure reports.
//
// The platform's subclass (Velk::Sdl::Application) pumps the window's
// messages and sets the system cursor.
#pragma once

#include "app/FrameTimer.hpp"
#include "core/IntVector2.hpp"
#include "core/Platform.hpp"
#include "core/ThreadSync.hpp"
#include "core/Vector2.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Velk
{

class ApplicationListener;
class CursorManager;
class Dictionary;
class InputRouter;
class RootScene;

class Application
{
public:
    // The frame's time delta never exceeds this.
    static constexpr int maxTimeDelta = 49;
    static constexpr int playerCount = 4;

    static Application* GetInstance();
    // Whether the application exists (it is made on first GetInstance()).
    static bool IsAlive();

    virtual ~Application();

    void Startup();
    virtual int MainLoop() = 0;
    void Terminate() { terminate = true; }
    bool IsTerminating() const { return terminate; }
    bool IsInitialized() const { return initialized; }

    // Not owned; null removes the listener.
    void SetListener(ApplicationListener* value) { listener = value; }
    ApplicationListener* GetListener() const { return listener; }

    void SetBaseResolution(const IntVector2& resolution);
    IntVector2 GetBaseResolution() const { return baseResolution; }
    // Resizes the window, then scales the root scene to keep the base height:
    // its width follows the window's aspect. The scene is fitted to the size
    // the window really took, which a full-screen mode or a window manager
    // may make another than the one asked for.
    void SetWindowResolution(const IntVector2& resolution);
    // The resolution last asked for (full screen switches keep it).
    IntVector2 GetWindowResolution() const { return windowResolution; }
    // The size the window's drawing area really has, which frames are drawn
    // for.
    IntVector2 GetWindowSize() const { return windowSize; }

    // Replaces the skin scene with the one read from the file; its base path
    // is the file's directory (the given directory in the second form).
    void LoadSkin(const std::string& path);
    void LoadSkin(const std::string& directory, const std::string& fileName);
    void CleanupRootScene();
    void CleanupCursorManager();
    // The size of the monitor the window is on.
    virtual IntVector2 GetDesktopSize() = 0;

    RootScene* GetRootScene() const { return rootScene.get(); }
    RootScene* GetSkin() const { return skin.get(); }
    CursorManager* GetCursorManager() const { return cursorManager.get(); }
    // Null before Startup.
    InputRouter* GetInputRouter() const { return inputRouter.get(); }
    // Null before Startup.
    const Dictionary* GetDictionary() const { return dictionary.get(); }

    bool GetFullScreen() const { return fullScreen; }
    void SetFullScreen(bool value);
    bool GetShowStatistics() const { return showStatistics; }
    void SetShowStatistics(bool value) { showStatistics = value; }
    bool GetHideLocalizedTexts() const { return hideLocalizedTexts; }
    void SetHideLocalizedTexts(bool value) { hideLocalizedTexts = value; }
    bool GetSystemCursorsEnabled() const;
    void SetSystemCursorsEnabled(bool value);

    // The current frame's milliseconds (0..49).
    int GetTimeDelta() const { return timeDelta; }
    int GetFramesPerSecond() const { return frameTimer.GetFramesPerSecond(); }

    // The frame, step by step (MainLoop runs them in this order). Each
    // panics before Startup.
    void ProcessInput();
    void Update();
    void Render();

    // The window became active or stopped being it; frames run only while
    // it is.
    virtual void OnActivate();
    virtual void OnDeactivate();
    bool IsActive() const { return active; }
    // The input system found devices plugged in or out; the listener hears
    // it at the next update (if there is a listener then).
    void OnInputDeviceListChanged() { deviceListChanged = true; }
    // The window's close request: the listener decides.
    void OnCloseRequest();
    // The file system's media callback: the media check, until the first
    // frame is drawn (frames check for themselves).
    void CheckMediaErrorFromCallback();
    // A failure report, before the process ends: the listener hears it.
    // Scripts run on the main thread only, so a report raised on another
    // thread is held for the main loop, which raises it again at its next
    // pass (the listener hears it there) and so ends the process; the
    // reporting thread waits meanwhile. With no main loop running, or one
    // that does not come by within a few seconds, the reporting thread ends
    // the process itself and no script hears the report.
    void OnException(const std::string& report);

    // While a debugger holds the script still: the window's messages are
    // taken so that it keeps answering; a close request waits until the
    // script runs again.
    virtual void PumpMessagesWhileStopped() {}

    // The operating-system cursor from a texture file (RGBA8) with its hot
    // spot; "" hides it (the engine draws its own cursors).
    virtual void SetSystemCursor(const std::string& textureFile, int x, int y) = 0;

    // Where each player's pointer is, in window pixels, and whether
    // the player's device is plugged in and enabled: the players' virtual
    // input devices.
    Vector2 GetPointerPosition(int player) const;
    bool IsPlayerEnabled(int player) const;

    // Releases everything scripts may have bound (scenes, cursors, the
    // listener) while the script state still exists.
    void ReleaseScriptObjects();

    // Runs that end by themselves (the runner's --frames and --screenshot):
    // after `frames` frames MainLoop ends, saving the last frame's image as
    // PNG when a path is given. 0 frames means no limit.
    static void SetFrameLimit(int frames, const std::string& screenshotPath);
    // The runner's --frame-times: the frame timer's time of every frame is
    // kept and written to the file, one line of milliseconds per frame, when
    // the application is destroyed at exit.
    static void SetFrameTimesFile(const std::string& path);

    // Replaces the frame timer's clock (tests).
    void SetClock(FrameTimer::Clock counter, FrameTimer::Clock frequency);

    // The text of the statistics display.
    std::string FormatStatistics() const;

protected:
    Application();

    virtual void OnBeforeStartup() {}
    virtual void OnAfterStartup() {}
    // Process input, update and render, then the frame limit.
    void RunFrame();
    // The main loop's rest before each frame it may run: a 1 ms sleep when
    // no frame ran since the last rest (the window is inactive) or the last
    // one took less than a millisecond, so that a quick or idle loop leaves
    // the processor alone. After a longer frame the loop only gives up its
    // time slice: sleeping on would only delay the next frame, while the
    // rasterizer's threads draw the last one either way.
    void RestBeforeFrame();
    // What RestBeforeFrame sleeps now: 1 or 0 milliseconds.
    uint32_t GetRestBeforeFrame() const;
    // When the loop ended before the runner's screenshot was taken (the game
    // ended between frames), one more frame is drawn for it.
    void FinishScreenshot();
    // The main loop takes reports of other threads from its start until it
    // ends; each pass raises the first one held (which does not return).
    void SetTakingForeignReports(bool value);
    // The window's size changed (asked for or not): the root scene is fitted
    // to the size it has now.
    void FollowWindowSize();
    void RaiseForeignReport();

    bool active = true;

private:
    // The frame ends here when the media is unreadable (a text is shown
    // instead). True when there is an error.
    bool CheckMediaError();
    void DrawStatistics();
    void RequireInitialized() const;
    void SaveScreenshot();
    void HoldForeignReport(const std::string& report);

    std::unique_ptr<CursorManager> cursorManager;
    std::unique_ptr<RootScene> skin;
    std::unique_ptr<RootScene> rootScene;
    std::unique_ptr<Dictionary> dictionary;
    std::unique_ptr<InputRouter> inputRouter;
    FrameTimer frameTimer;
    // The frame timer's ticks the last frame took; 0 once the loop rested.
    uint64_t lastFrameTicks = 0;
    int timeDelta = 0;
    bool fullScreen = false;
    bool showStatistics = false;
    bool hideLocalizedTexts = false;
    IntVector2 baseResolution;
    IntVector2 windowResolution;
    IntVector2 windowSize;
    bool renderStarted = false;
    bool deviceListChanged = false;
    bool initialized = false;
    bool terminate = false;
    ApplicationListener* listener = nullptr;
    int framesRun = 0;
    bool screenshotSaved = false;
    // The thread that made the application runs the scripts.
    uint32_t mainThread = Platform::GetCurrentThreadId();
    std::unique_ptr<Mutex> foreignReportsLock = Mutex::CreateFast();
    struct ForeignReport
    {
        uint64_t ticket;
        std::string text;
    };
    std::vector<ForeignReport> foreignReports;
    uint64_t foreignReportTickets = 0;
    bool takingForeignReports = false;
};

} // namespace Velk
