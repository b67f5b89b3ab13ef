/*
 * Drives the engine's frames. Startup builds everything in dependency order: the dictionary, video
 * system, renderer, window and its render context, input, fonts, localization, texture manager,
 * then the scenes, input router and cursor manager, and finally fits the root scene to the window.
 * RunFrame calls ProcessInput, Update and Render in that order and counts frames toward the
 * runner's limit. The destructor tears things down so that textures go before the renderer that
 * owns their device. Reports raised on other threads are queued under a lock, each with a ticket,
 * until the main loop raises them.
 */
#include "app/Application.hpp"

#include "app/ApplicationListener.hpp"
#include "app/CursorManager.hpp"
#include "app/Dictionary.hpp"
#include "app/PngWriter.hpp"
#include "controls/InputRouter.hpp"
#include "controls/RootScene.hpp"
#include "core/CoreUtils.hpp"
#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "core/Thread.hpp"
#include "core/VarManager.hpp"
#include "files/FileConstants.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"
#include "graphics/Graphic.hpp"
#include "graphics/Particles.hpp"
#include "graphics/Sticker.hpp"
#include "input/InputSystem.hpp"
#include "objects/ITextFileArchive.hpp"
#include "render/GameRenderWindow.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/PlatformVideoSystem.hpp"
#include "render/RenderContext.hpp"
#include "render/TextAlignment.hpp"
#include "render/TextureManager.hpp"
#include "render/VelkRenderContext.hpp"
#include "scene/Actor.hpp"
#include "sound/SoundSystem.hpp"
#include "text/Font.hpp"
#include "text/FontSystem.hpp"
#include "text/TextLocalization.hpp"

#include <cstdio>
#include <vector>

namespace Velk
{

// The platform library (platform/sdl) installs its application at start-up.
Application* Application::GetInstance()
{
    return PlatformSingleton<Application>::GetInstance();
}

bool Application::IsAlive()
{
    return PlatformSingleton<Application>::IsAlive();
}

namespace
{

// Startup reads this into the dictionary that Localize and DictionaryLocalization consult.
const char* const kDictionaryFile = "Dictionary.txt";

// The runner's frame limit and screenshot.
int frameLimit = 0;
// These runner settings are file-scope statics, so the static setters can fill them before any
// application exists.
std::string screenshotPath;
std::string frameTimesPath;
// While frameTimesPath is set, each Update appends the frame timer's last-frame milliseconds;
// SetFrameTimesFile empties it.
std::vector<double> frameTimes;

void WriteFrameTimes()
{
    // Mode "w" replaces any existing file. Because this runs from the destructor at exit, a
    // failure only warns.
    std::FILE* file = std::fopen(frameTimesPath.c_str(), "w");
    if (!file)
    {
        DebugWarning(Sprintf("Cannot write the frame times \"%s\"\n", frameTimesPath.c_str()));
        return;
    }
    for (double milliseconds : frameTimes)
        std::fprintf(file, "%.4f\n", milliseconds);
    std::fclose(file);
}

// The file system's callback carries a void* context, which Startup sets to the application.
void MediaCallback(void* argument)
{
    static_cast<Application*>(argument)->CheckMediaErrorFromCallback();
}

// A side below one pixel would make the root scene's scale zero or
// infinite; such a side becomes 1, with a warning.
IntVector2 AtLeastOnePixel(const IntVector2& resolution, const char* operation)
{
    // For example, 0x720 comes back as 1x720 with a warning, while 1280x720 is returned unchanged.
    if (resolution.x >= 1 && resolution.y >= 1)
        return resolution;
    const IntVector2 clamped(std::max(resolution.x, 1), std::max(resolution.y, 1));
    DebugWarning(Sprintf("Application::%s(): %dx%d has no area; %dx%d is used instead\n", operation,
                         resolution.x, resolution.y, clamped.x, clamped.y));
    return clamped;
}

// Installed by the constructor. It checks IsAlive first so that a report never brings an
// application into being through GetInstance.
void ForwardException(const std::string& report)
{
    if (Application::IsAlive())
        Application::GetInstance()->OnException(report);
}

// "$" texts of the text actors are looked up in the application's dictionary.
class DictionaryLocalization : public TextLocalization
{
public:
    explicit DictionaryLocalization(const Application& application) : application(application) {}

    const std::string& Lookup(const std::string& key) const override
    {
        // Lookup returns a reference, so the empty fallback for a missing dictionary must outlive
        // the call.
        static const std::string none;
        const Dictionary* dictionary = application.GetDictionary();
        return dictionary ? dictionary->Lookup(key) : none;
    }

    bool HidesLocalizedTexts() const override { return application.GetHideLocalizedTexts(); }

private:
    const Application& application;
};

// Kept at file scope so SetTextLocalization can hold a plain pointer. The destructor unregisters
// it before resetting it.
std::unique_ptr<DictionaryLocalization> textLocalization;

} // namespace

Application::Application()
{
    SetExceptionCallback(&ForwardException);
}

Application::~Application()
{
    // Unregistered first, so a report raised during teardown never reaches a half-destroyed
    // application.
    SetExceptionCallback(nullptr);
    if (!frameTimesPath.empty())
        WriteFrameTimes();
    // Cleared only if the callback is still this file's own, so a callback installed by other code
    // is kept.
    if (FileSystem* fileSystem = FileSystem::GetInstance();
        fileSystem->GetMediaCallback() == &MediaCallback)
        fileSystem->SetMediaCallback(nullptr, nullptr);
    CleanupCursorManager();
    CleanupRootScene();
    listener = nullptr;
    inputRouter.reset();
    rootScene.reset();
    cursorManager.reset();
    // The skin is unset only if Graphic still points at this skin, and always before the skin is
    // destroyed.
    if (Graphic::GetSkinActor() == skin.get())
        Graphic::SetSkinActor(nullptr);
    skin.reset();
    // Textures live in the renderer's device: they go before it does (the
    // fonts' too, so the font system goes here rather than after the
    // window). The renderer's bound textures hold references until it lets
    // them go.
    Sticker::SetLabelFont(nullptr);
    SetTextLocalization(nullptr);
    textLocalization.reset();
    delete gFontSystem;
    gFontSystem = nullptr;
    if (gRenderer)
    {
        // Texture slots 0 and 1 and the render target are unbound, so the texture manager's
        // destruction can free them.
        gRenderer->SetCurrentTexture(nullptr, 0);
        gRenderer->SetCurrentTexture(nullptr, 1);
        gRenderer->SetRenderTargetTexture(nullptr);
    }
    if (TextureManager::IsAlive())
        TextureManager::DestroyInstance();
    // The renderer shuts down after the textures, the window goes after the renderer, and the
    // video system is stopped last.
    if (gRenderer)
    {
        gRenderer->Shutdown();
        delete gRenderer;
        gRenderer = nullptr;
    }
    delete gGameRenderWindow;
    gGameRenderWindow = nullptr;
    if (gVideoSystem)
    {
        gVideoSystem->Stop();
        delete gVideoSystem;
        gVideoSystem = nullptr;
    }
    // The dictionary goes last; the localization that read it is already gone.
    dictionary.reset();
}

void Application::Startup()
{
    OnBeforeStartup();

    dictionary = std::make_unique<Dictionary>();
    // The dictionary is loaded before the localization at 211 starts reading it.
    dictionary->Load(kDictionaryFile);

    gVideoSystem = gVideoSubsystem.Create();
    gVideoSystem->Start();
    gRenderer = gRendererSubsystem.Create();
    gRenderer->Initialize();
    gGameRenderWindow = gGameRenderWindowSubsystem.Create();
    gGameRenderWindow->Create();
    // The window's drawing target becomes the renderer's default one.
    if (!gGameRenderWindow->GetRenderContext())
    {
        ::RenderContext* target = gRenderer->CreateRenderContext(gGameRenderWindow->GetHandle(),
                                                                 gGameRenderWindow->IsFullScreen());
        // A context is made only when the window has none of its own. It becomes both the window's
        // context and the renderer's default.
        gGameRenderWindow->SetRenderContext(target);
        gRenderer->SetDefaultRenderContext(target);
        // The window may have another size than its drawable first told.
        gRenderer->OnWindowResize(gGameRenderWindow->GetWidth(), gGameRenderWindow->GetHeight(),
                                  gGameRenderWindow->IsFullScreen());
    }
    // The input system reads the pointer in the window's pixels: it starts
    // once the window is there.
    InputSystem::GetInstance();
    gFontSystem = gFontSubsystem.Create();
    gFontSystem->Initialize();
    // Captures this application by reference; the destructor resets it while the application is
    // still whole.
    textLocalization = std::make_unique<DictionaryLocalization>(*this);
    SetTextLocalization(textLocalization.get());
    Sticker::SetLabelFont(gFontSystem->GetDefaultFont());
    // The texture manager (made on first use, so that runs without a window
    // start no preloading thread) is ready before anything loads a texture.
    TextureManager::GetInstance();

    // From here on, file-system media events call CheckMediaErrorFromCallback, which stays quiet
    // once rendering has begun.
    FileSystem::GetInstance()->SetMediaCallback(&MediaCallback, this);

    rootScene = std::make_unique<RootScene>();
    skin = std::make_unique<RootScene>();
    // A blank skin is in place until LoadSkin replaces it, so Graphic never sees a null skin after
    // Startup.
    Graphic::SetSkinActor(skin.get());
    inputRouter = std::make_unique<InputRouter>();
    cursorManager = std::make_unique<CursorManager>(*this);

    // The base is the window's initial size, so the root scene starts at scale 1. For example, a
    // 1280x720 window gives base 1280x720, scale 1 and scene size 1280x720.
    baseResolution = IntVector2(gGameRenderWindow->GetWidth(), gGameRenderWindow->GetHeight());
    fullScreen = gGameRenderWindow->IsFullScreen();
    SetWindowResolution(baseResolution);

    OnAfterStartup();
    // Set last, so frame methods called from OnAfterStartup still panic through
    // RequireInitialized.
    initialized = true;
}

void Application::RequireInitialized() const
{
    if (!initialized)
        VELK_PANIC("Application is not initialized");
}

void Application::SetBaseResolution(const IntVector2& resolution)
{
    // Only stores the value; the root scene is refitted at the next SetWindowResolution or
    // FollowWindowSize.
    baseResolution = AtLeastOnePixel(resolution, "SetBaseResolution");
}

void Application::SetWindowResolution(const IntVector2& requested)
{
    const IntVector2 resolution = AtLeastOnePixel(requested, "SetWindowResolution");
    CheckedService(gGameRenderWindow).SetResolution(resolution.x, resolution.y, fullScreen);
    // Keeps the requested size, while FollowWindowSize reads the size the window actually took.
    windowResolution = resolution;
    FollowWindowSize();
}

void Application::FollowWindowSize()
{
    const GameRenderWindow& window = CheckedService(gGameRenderWindow);
    // Clamping to 1 keeps the scale nonzero, so the width division below stays finite.
    windowSize = IntVector2(std::max(window.GetWidth(), 1), std::max(window.GetHeight(), 1));
    // Before Startup makes the root scene, only windowSize is recorded.
    if (!rootScene)
        return;
    // Example with base height 720: a 1920x1080 window gives scale 1.5 and scene size 1280x720,
    // while a 1000x500 window gives scale about 0.694 and scene size 1440x720.
    const float scale = float(windowSize.y) / float(baseResolution.y);
    rootScene->SetScale(Vector2(scale, scale));
    rootScene->SetSize(Vector2(float(windowSize.x) / scale, float(baseResolution.y)));
}

void Application::SetFullScreen(bool value)
{
    fullScreen = value;
    // Reapplies the last requested resolution in the new mode.
    SetWindowResolution(windowResolution);
}

bool Application::GetSystemCursorsEnabled() const
{
    // Reports true before Startup has made a cursor manager.
    return cursorManager ? cursorManager->GetSystemCursorsEnabled() : true;
}

void Application::SetSystemCursorsEnabled(bool value)
{
    CheckedService(cursorManager.get()).SetSystemCursorsEnabled(value);
}

void Application::LoadSkin(const std::string& path)
{
    LoadSkin(ExtractBranch(path), ExtractFileFullName(path));
}

void Application::LoadSkin(const std::string& directory, const std::string& fileName)
{
    RequireInitialized();
    // The old skin is unset before it is destroyed, so Graphic never holds a dangling pointer in
    // between.
    Graphic::SetSkinActor(nullptr);
    skin.reset();
    skin = std::make_unique<RootScene>();
    // Graphics find their cursors in the skin even while it is being read.
    Graphic::SetSkinActor(skin.get());
    ITextFileArchive archive(ConcatPaths(directory, fileName));
    skin->ReadFromArchive(archive);
    // The base path is set only after the whole archive has been read.
    skin->SetBasePath(directory);
}

void Application::CleanupRootScene()
{
    if (rootScene)
        rootScene->actors.Clear();
}

void Application::CleanupCursorManager()
{
    if (cursorManager)
        cursorManager->Cleanup();
}

// Empties the scenes and cursors but keeps the objects themselves, so Update and Render still find
// them.
void Application::ReleaseScriptObjects()
{
    CleanupCursorManager();
    CleanupRootScene();
    if (skin)
        skin->actors.Clear();
    listener = nullptr;
}

Vector2 Application::GetPointerPosition(int player) const
{
    // Valid players run from 0 to playerCount - 1, that is 0..3.
    VELK_ASSERT(player >= 0 && player < playerCount);
    return InputSystem::GetInstance()->GetVirtualDevice(player)->GetCursorPos();
}

bool Application::IsPlayerEnabled(int player) const
{
    VELK_ASSERT(player >= 0 && player < playerCount);
    return InputSystem::GetInstance()->GetVirtualDevice(player)->GetPluggedAndEnabled();
}

void Application::ProcessInput()
{
    RequireInitialized();
    InputSystem* input = InputSystem::GetInstance();
    input->Update(true);
    // The flag latches here and is cleared only in Update, after the listener had its chance to
    // hear it.
    if (input->GetDeviceListChanged())
        deviceListChanged = true;
    // The router is rebound to the current root scene every frame.
    inputRouter->SetRoot(rootScene.get());
    inputRouter->Dispatch(*input);
}

void Application::Update()
{
    RequireInitialized();
    // A stall is capped, so a 120 ms gap yields a delta of 49.
    timeDelta = std::min(frameTimer.GetElapsedMilliseconds(), maxTimeDelta);
    if (!frameTimesPath.empty())
        frameTimes.push_back(frameTimer.GetLastFrameMilliseconds());

    // Only graphics hold cursors: while none does, the lookup (a walk over
    // the whole tree) can only answer 0.
    const bool cursorsHeld = Graphic::GetLiveCursorCount() > 0;
    // A default context serves as the identity starting transform for the cursor hit test.
    const Velk::RenderContext identity;
    for (int player = 0; player < playerCount; ++player)
    {
        if (!IsPlayerEnabled(player))
            continue;
        const uint32_t id =
            cursorsHeld
                ? rootScene->FindCursorInContext(identity, player, GetPointerPosition(player))
                : 0;
        // Gets 0 when no graphic holds a cursor.
        cursorManager->SetCursor(player, int(id));
    }
    inputRouter->Update(timeDelta);

    FileSystem* fileSystem = FileSystem::GetInstance();
    // A nonzero status means a media error. Update stops here and again after each later stage,
    // skipping the remaining work, and Render shows the error instead.
    if (fileSystem->PollStatus(0) != 0)
        return;
    ParticleEmitter::SetMeasuredFramesPerSecond(frameTimer.GetFramesPerSecond());
    rootScene->SafeUpdate(timeDelta);
    rootScene->Sweep();
    if (fileSystem->PollStatus(0) != 0)
        return;
    if (listener && deviceListChanged)
        listener->OnInputDeviceListChange();
    // Cleared even without a listener, so a change seen with no listener is dropped rather than
    // reported late.
    deviceListChanged = false;
    if (listener)
        listener->OnUpdate(timeDelta);
    if (fileSystem->PollStatus(0) != 0)
        return;
    // Converts milliseconds to seconds, so 16 becomes 0.016.
    SoundSystem::GetInstance()->Update(float(timeDelta) * 0.001f);
    TextureManager::GetInstance()->UpdatePreloading(timeDelta);
    cursorManager->UpdateCursors(timeDelta);
}

void Application::Render()
{
    RequireInitialized();
    // Set before the check, so the file-system callback stops checking once frames do it
    // themselves.
    renderStarted = true;
    // Returns before any resources are acquired or any frame begins, so nothing is left
    // unbalanced.
    if (CheckMediaError())
        return;
    PlatformRenderer& renderer = CheckedService(gRenderer);

    // Textures are taken before the frame begins (nothing loads inside one)
    // and dropped after it is shown.
    cursorManager->AcquireResources();
    rootScene->AcquireResources();
    // The projection is in window pixels; the root scene's scale maps base units onto it.
    renderer.SetProjection2D(0, 0, float(windowSize.x), float(windowSize.y));
    renderer.BeginFrame();
    renderer.ClearScreen(Color(0xFF000000));
    rootScene->RenderInContext(Velk::RenderContext());
    cursorManager->DrawCursors();
    if (showStatistics)
        DrawStatistics();
    // The runner's screenshot is the last frame: the one the frame limit
    // ends with, or the one drawn after the game asked to end.
    const bool lastFrame = terminate || (frameLimit > 0 && framesRun + 1 >= frameLimit);
    if (!screenshotPath.empty() && lastFrame)
        SaveScreenshot();
    renderer.EndFrame();
    cursorManager->ReleaseResources();
    rootScene->ReleaseResources();
}

void Application::RunFrame()
{
    const uint64_t start = frameTimer.GetTicks();
    ProcessInput();
    Update();
    Render();
    // The ticks span the whole frame, from input to render; GetRestBeforeFrame reads them.
    lastFrameTicks = frameTimer.GetTicks() - start;
    ++framesRun;
    if (frameLimit > 0 && framesRun >= frameLimit)
        terminate = true;
}

uint32_t Application::GetRestBeforeFrame() const
{
    // The check means at least one millisecond. With a 1 MHz clock, 1500 ticks × 1000 ≥ 1,000,000
    // gives 0. After a rest, 0 ticks gives 1.
    return lastFrameTicks * 1000 >= frameTimer.GetTicksPerSecond() ? 0 : 1;
}

void Application::RestBeforeFrame()
{
    Platform::Sleep(GetRestBeforeFrame());
    // Reset, so a loop that runs no frame before its next rest sleeps 1 ms.
    lastFrameTicks = 0;
}

void Application::FinishScreenshot()
{
    // SaveScreenshot sets screenshotSaved even when saving fails, so this draws at most one extra
    // frame.
    if (!screenshotPath.empty() && !screenshotSaved && initialized)
        Render();
}

bool Application::CheckMediaError()
{
    // The local file system never waits for a disc: its status is always
    // clear here, and so is the check.
    const int32_t status = FileSystem::GetInstance()->PollStatus(0);
    if (status == 0)
        return false;
    std::string text;
    if (status == FILE_ERROR_DATA)
        text = "The disc could not be read. Refer to the Wii Operations Manual for details.";
    else if (status == FILE_ERROR_WRONG_MEDIA || status == FILE_ERROR_MEDIA_REMOVED)
        text = Sprintf("Please insert the %s disc.",
                       VarManager::GetInstance()->GetAsString("ProductName").c_str());
    else
        text = "Unknown media error";
    // Shown on screen once the font system exists; until then the debug
    // output carries it.
    DebugPrint(text + "\n");
    // The sleep keeps a loop stuck on the error from spinning the processor.
    Platform::Sleep(25);
    return true;
}

void Application::CheckMediaErrorFromCallback()
{
    // Once the first Render has run, frames check the media themselves.
    if (!renderStarted)
        CheckMediaError();
}

std::string Application::FormatStatistics() const
{
    std::string text;
    text += Sprintf("Actors: %d / %d\n", rootScene ? rootScene->GetTotalActors() : 0,
                    Actor::GetLiveActorCount());
    constexpr double megabyte = 1048576.0;
    text += Sprintf("Threads: %d\n", Thread::GetThreadCount());
    // The main heap: what callers hold, and that plus what it can still give.
    const double heapUsed = double(MemoryManager::GetHeapAllocateSize(nullptr));
    const double heapFree = double(MemoryManager::GetHeapFreeSize(nullptr));
    text +=
        Sprintf("Memory: %.2f of %.1f Mb\n", heapUsed / megabyte, (heapUsed + heapFree) / megabyte);
    const TextureManager* textures = TextureManager::GetInstance();
    text += Sprintf("Textures: %.2f of %.1f Mb\n", textures->CalcMemoryUsage() / megabyte,
                    textures->GetMemoryLimit() / megabyte);
    SoundSystem* sound = SoundSystem::GetInstance();
    text += Sprintf("Sounds: %.1f of %.1f Mb\n", sound->GetMemoryUsage() / megabyte,
                    sound->GetMemoryLimit() / megabyte);
    text += Sprintf("Draw calls: %d\n", gRenderer ? gRenderer->GetDrawCallCount() : 0);
    text += Sprintf("FPS: %d, ms: %d\n", frameTimer.GetFramesPerSecond(), timeDelta);
    // Beyond the seven standard lines: the process's share of all
    // processors over the last second, from the thread monitor.
    text += Sprintf("CPU: %d%%\n", int(Thread::GetCpuUsage() * 100.0f + 0.5f));
    return text;
}

void Application::DrawStatistics()
{
    const Vector2 extent = rootScene->GetSize();
    CheckedService(gRenderer).DrawTextBox(Aabb2(Vector2(3.0f, 3.0f), extent),
                                          Widen(FormatStatistics()), Color(0xFFFFFFFF), 14.0f,
                                          *CheckedService(gFontSystem).GetDefaultFont(),
                                          ALIGN_HORIZONTAL_LEFT, ALIGN_VERTICAL_TOP, 0.0f);
}

void Application::SaveScreenshot()
{
    // Set first, so a missing context or a failed save still counts as saved.
    screenshotSaved = true;
    ::RenderContext* target = CheckedService(gRenderer).GetCurrentRenderContext();
    if (!target)
        return;
    const ::RenderContext::Image image = target->CaptureBackBuffer();
    std::string error;
    // The captured bytes are read as one 32-bit word per pixel, width × height words in all.
    if (!SavePng(screenshotPath, image.width, image.height,
                 reinterpret_cast<const uint32_t*>(image.pixels.data()), error))
        DebugWarning(Sprintf("Cannot save the screenshot \"%s\": %s\n", screenshotPath.c_str(),
                             error.c_str()));
}

void Application::OnActivate()
{
    active = true;
    SoundSystem::GetInstance()->ResumeGroup(SOUND_GROUP_MASTER, 0);
}

void Application::OnDeactivate()
{
    active = false;
    SoundSystem::GetInstance()->PauseGroup(SOUND_GROUP_MASTER, 0);
}

void Application::OnCloseRequest()
{
    if (listener)
        listener->OnClose();
}

void Application::OnException(const std::string& report)
{
    // Listeners are script code, so a report from another thread is not delivered here directly.
    if (Platform::GetCurrentThreadId() != mainThread)
    {
        HoldForeignReport(report);
        return;
    }
    if (listener)
        listener->OnException(report);
}

void Application::HoldForeignReport(const std::string& report)
{
    // The ticket identifies this report, so the waiting thread can tell when the main loop has
    // taken it.
    uint64_t ticket = 0;
    {
        ScopedLock lock(foreignReportsLock.get());
        // With no main loop taking reports, the call returns at once and the caller goes on with
        // the report itself.
        if (!takingForeignReports)
            return;
        ticket = ++foreignReportTickets;
        foreignReports.push_back(ForeignReport{ticket, report});
    }
    // The main loop passes every few milliseconds; one that does not come by
    // is stuck, perhaps on a lock this thread holds, or busy loading.
    constexpr uint32_t patience = 5000;
    const uint32_t start = Platform::GetMsecCount();
    for (;;)
    {
        {
            ScopedLock lock(foreignReportsLock.get());
            // RaiseForeignReport removes an entry when it takes it, so a missing ticket means the
            // report was taken.
            auto held = std::find_if(foreignReports.begin(), foreignReports.end(),
                                     [&](const ForeignReport& r) { return r.ticket == ticket; });
            if (held == foreignReports.end())
                break;
            // On timeout, the thread removes its own entry so the main loop never raises it later.
            if (Platform::GetMsecCount() - start >= patience)
            {
                foreignReports.erase(held);
                return;
            }
        }
        // Sleeps outside the lock, so the main loop can take the report meanwhile.
        Platform::Sleep(1);
    }
    // Taken: the main thread ends the process.
    for (;;)
        Platform::Sleep(1000);
}

void Application::SetTakingForeignReports(bool value)
{
    ScopedLock lock(foreignReportsLock.get());
    takingForeignReports = value;
}

void Application::RaiseForeignReport()
{
    std::string report;
    {
        ScopedLock lock(foreignReportsLock.get());
        if (foreignReports.empty())
            return;
        // The front entry holds the oldest ticket.
        report = foreignReports.front().text;
        // Removed under the lock before raising, which ends the reporting thread's wait loop.
        foreignReports.erase(foreignReports.begin());
    }
    // Raised again as it stands, here, where the listener may run.
    VELK_PANIC("<" + report);
}

void Application::SetFrameLimit(int frames, const std::string& screenshot)
{
    // Static, so it applies to every frame of the process whichever instance runs them.
    frameLimit = frames;
    screenshotPath = screenshot;
}

void Application::SetFrameTimesFile(const std::string& path)
{
    frameTimesPath = path;
    // Any previously recorded times are discarded.
    frameTimes.clear();
}

void Application::SetClock(FrameTimer::Clock counter, FrameTimer::Clock frequency)
{
    // A fresh timer replaces the old one, so the old timer's counts are lost.
    frameTimer = FrameTimer(counter, frequency);
}

ApplicationListener::~ApplicationListener()
{
    // A listener destroyed while still set unregisters itself, so the application never calls a
    // dead listener.
    if (Application::IsAlive() && Application::GetInstance()->GetListener() == this)
        Application::GetInstance()->SetListener(nullptr);
}

std::string Localize(const std::string& text)
{
    // "$Title" is looked up as "Title"; text without a leading '$' is used as the key as it is.
    const std::string key = !text.empty() && text[0] == '$' ? text.substr(1) : text;
    Application* application = Application::GetInstance();
    const Dictionary* dictionary = application->GetDictionary();
    if (!dictionary)
        return text;
    const std::string& found = dictionary->Lookup(key);
    // When the key is not found, the original text, '$' included, comes back.
    if (found.empty())
        return text;
    // Hiding blanks only texts the dictionary knows.
    return application->GetHideLocalizedTexts() ? std::string() : found;
}

} // namespace Velk
