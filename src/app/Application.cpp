#include "app/Application.hpp"

#include "app/ApplicationListener.hpp"
#include "app/CursorManager.hpp"
#include "app/Dictionary.hpp"
#include "app/PngWriter.hpp"
#include "app/VarManager.hpp"
#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/Thread.hpp"
#include "core/StringUtils.hpp"
#include "files/FileConstants.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"
#include "graphics/Sticker.hpp"
#include "input/RootScene.hpp"
#include "objects/ITextFileArchive.hpp"
#include "render/GameRenderWindow.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/PlatformVideoSystem.hpp"
#include "render/RenderContext.hpp"
#include "render/TextAlignment.hpp"
#include "render/TextureManager.hpp"
#include "render/VelkRenderContext.hpp"
#include "scene/Actor.hpp"
#include "text/Font.hpp"
#include "text/FontSystem.hpp"
#include "text/TextLocalization.hpp"

namespace Velk
{

namespace
{

const char* const kDictionaryFile = "Dictionary.txt";

// The runner's frame limit and screenshot.
int frameLimit = 0;
std::string screenshotPath;

void MediaCallback(void* argument)
{
    static_cast<Application*>(argument)->CheckMediaErrorFromCallback();
}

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
        static const std::string none;
        const Dictionary* dictionary = application.GetDictionary();
        return dictionary ? dictionary->Lookup(key) : none;
    }

    bool HidesLocalizedTexts() const override { return application.GetHideLocalizedTexts(); }

private:
    const Application& application;
};

std::unique_ptr<DictionaryLocalization> textLocalization;

} // namespace

Application::Application()
{
    SetExceptionCallback(&ForwardException);
}

Application::~Application()
{
    SetExceptionCallback(nullptr);
    if (FileSystem* fileSystem = FileSystem::GetInstance();
        fileSystem->GetMediaCallback() == &MediaCallback)
        fileSystem->SetMediaCallback(nullptr, nullptr);
    CleanupCursorManager();
    CleanupRootScene();
    listener = nullptr;
    rootScene.reset();
    cursorManager.reset();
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
        gRenderer->SetCurrentTexture(nullptr, 0);
        gRenderer->SetCurrentTexture(nullptr, 1);
        gRenderer->SetRenderTargetTexture(nullptr);
    }
    if (TextureManager::IsAlive())
        TextureManager::DestroyInstance();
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
    dictionary.reset();
}

void Application::Startup()
{
    OnBeforeStartup();

    dictionary = std::make_unique<Dictionary>();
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
        gGameRenderWindow->SetRenderContext(target);
        gRenderer->SetDefaultRenderContext(target);
    }
    gFontSystem = gFontSubsystem.Create();
    gFontSystem->Initialize();
    textLocalization = std::make_unique<DictionaryLocalization>(*this);
    SetTextLocalization(textLocalization.get());
    Sticker::SetLabelFont(gFontSystem->GetDefaultFont());
    // The texture manager (made on first use, so that runs without a window
    // start no preloading thread) is ready before anything loads a texture.
    TextureManager::GetInstance();

    FileSystem::GetInstance()->SetMediaCallback(&MediaCallback, this);

    rootScene = std::make_unique<RootScene>();
    skin = std::make_unique<RootScene>();
    // The input router joins here once it exists.
    cursorManager = std::make_unique<CursorManager>(*this);

    baseResolution = IntVector2(gGameRenderWindow->GetWidth(), gGameRenderWindow->GetHeight());
    fullScreen = gGameRenderWindow->IsFullScreen();
    SetWindowResolution(baseResolution);

    OnAfterStartup();
    initialized = true;
}

void Application::RequireInitialized() const
{
    if (!initialized)
        VELK_PANIC("Application is not initialized");
}

void Application::SetBaseResolution(const IntVector2& resolution)
{
    baseResolution = resolution;
}

void Application::SetWindowResolution(const IntVector2& resolution)
{
    CheckedService(gGameRenderWindow).SetResolution(resolution.x, resolution.y, fullScreen);
    windowResolution = resolution;
    const float scale = float(resolution.y) / float(baseResolution.y);
    rootScene->SetScale(Vector2(scale, scale));
    rootScene->SetSize(Vector2(float(resolution.x) / scale, float(baseResolution.y)));
}

void Application::SetFullScreen(bool value)
{
    fullScreen = value;
    SetWindowResolution(windowResolution);
}

bool Application::GetSystemCursorsEnabled() const
{
    return cursorManager ? cursorManager->GetSystemCursorsEnabled() : true;
}

void Application::SetSystemCursorsEnabled(bool value)
{
    CheckedService(cursorManager.get()).SetSystemCursorsEnabled(value);
}

void Application::LoadSkin(const std::string& path)
{
    LoadSkin(ExtractBranch(path), ExtractFileName(path));
}

void Application::LoadSkin(const std::string& directory, const std::string& fileName)
{
    RequireInitialized();
    skin.reset();
    skin = std::make_unique<RootScene>();
    ITextFileArchive archive(ConcatPaths(directory, fileName));
    skin->ReadFromArchive(archive);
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
    VELK_ASSERT(player >= 0 && player < playerCount);
    return pointerPositions[player];
}

void Application::SetPointerPosition(int player, const Vector2& position)
{
    VELK_ASSERT(player >= 0 && player < playerCount);
    pointerPositions[player] = position;
}

bool Application::IsPlayerEnabled(int player) const
{
    // Until the input system exists, the mouse is the first player's device
    // and the only one.
    return player == 0;
}

void Application::ProcessInput()
{
    RequireInitialized();
    // The input system polls its devices and the router dispatches the
    // frame's events here once they exist.
}

void Application::Update()
{
    RequireInitialized();
    timeDelta = std::min(frameTimer.GetElapsedMilliseconds(), maxTimeDelta);

    const Velk::RenderContext identity;
    for (int player = 0; player < playerCount; ++player)
    {
        if (!IsPlayerEnabled(player))
            continue;
        const uint32_t id =
            rootScene->FindCursorInContext(identity, player, pointerPositions[player]);
        cursorManager->SetCursor(player, int(id));
    }

    FileSystem* fileSystem = FileSystem::GetInstance();
    if (fileSystem->PollStatus(0) != 0)
        return;
    rootScene->SafeUpdate(timeDelta);
    rootScene->Sweep();
    if (fileSystem->PollStatus(0) != 0)
        return;
    if (listener && deviceListChanged)
        listener->OnInputDeviceListChange();
    deviceListChanged = false;
    if (listener)
        listener->OnUpdate(timeDelta);
    if (fileSystem->PollStatus(0) != 0)
        return;
    // The sound system is updated here once it exists.
    TextureManager::GetInstance()->UpdatePreloading(timeDelta);
    cursorManager->UpdateCursors(timeDelta);
}

void Application::Render()
{
    RequireInitialized();
    renderStarted = true;
    if (CheckMediaError())
        return;
    PlatformRenderer& renderer = CheckedService(gRenderer);

    // Textures are taken before the frame begins (nothing loads inside one)
    // and dropped after it is shown.
    cursorManager->AcquireResources();
    rootScene->AcquireResources();
    renderer.SetProjection2D(0, 0, float(windowResolution.x), float(windowResolution.y));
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
    ProcessInput();
    Update();
    Render();
    ++framesRun;
    if (frameLimit > 0 && framesRun >= frameLimit)
        terminate = true;
}

void Application::FinishScreenshot()
{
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
    Platform::Sleep(25);
    return true;
}

void Application::CheckMediaErrorFromCallback()
{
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
    // The heap's figures come with the memory manager's heaps.
    text += Sprintf("Memory: %.2f of %.1f Mb\n", 0.0, 0.0);
    const TextureManager* textures = TextureManager::GetInstance();
    text += Sprintf("Textures: %.2f of %.1f Mb\n", textures->CalcMemoryUsage() / megabyte,
                    textures->GetMemoryLimit() / megabyte);
    text += Sprintf("Sounds: %.1f of %.1f Mb\n", 0.0, 0.0);
    text += Sprintf("Draw calls: %d\n", gRenderer ? gRenderer->GetDrawCallCount() : 0);
    text += Sprintf("FPS: %d, ms: %d\n", frameTimer.GetFramesPerSecond(), timeDelta);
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
    screenshotSaved = true;
    ::RenderContext* target = CheckedService(gRenderer).GetCurrentRenderContext();
    if (!target)
        return;
    const ::RenderContext::Image image = target->CaptureBackBuffer();
    std::string error;
    if (!SavePng(screenshotPath, image.width, image.height,
                 reinterpret_cast<const uint32_t*>(image.pixels.data()), error))
        DebugWarning(Sprintf("Cannot save the screenshot \"%s\": %s\n", screenshotPath.c_str(),
                             error.c_str()));
}

void Application::OnActivate()
{
    active = true;
}

void Application::OnDeactivate()
{
    active = false;
}

void Application::OnCloseRequest()
{
    if (listener)
        listener->OnClose();
}

void Application::OnException(const std::string& report)
{
    if (listener)
        listener->OnException(report);
}

void Application::SetFrameLimit(int frames, const std::string& screenshot)
{
    frameLimit = frames;
    screenshotPath = screenshot;
}

void Application::SetClock(FrameTimer::Clock counter, FrameTimer::Clock frequency)
{
    frameTimer = FrameTimer(counter, frequency);
}

std::string Localize(const std::string& text)
{
    const std::string key = !text.empty() && text[0] == '$' ? text.substr(1) : text;
    Application* application = Application::GetInstance();
    const Dictionary* dictionary = application->GetDictionary();
    if (!dictionary)
        return text;
    const std::string& found = dictionary->Lookup(key);
    if (found.empty())
        return text;
    return application->GetHideLocalizedTexts() ? std::string() : found;
}

} // namespace Velk
