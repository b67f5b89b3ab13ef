#include "platform/sdl/SdlGameRenderWindow.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/IntVector2.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "core/Studio.hpp"
#include "core/VarManager.hpp"
#include "platform/sdl/SdlDrawableSize.hpp"
#include "platform/sdl/SdlVideoMode.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/PlatformVideoSystem.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>

namespace Velk::Sdl
{

namespace
{

// Where the user last left the window while it was not full screen; leaving
// full screen puts it back there. Shared by every window of the process.
IntVector2 lastWindowedPosition{-1, -1};

float DistanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const float abx = bx - ax;
    const float aby = by - ay;
    float t = ((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby);
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (ax + t * abx), py - (ay + t * aby));
}

// The window's icon, drawn here instead of shipped as a file: a bright "V" on
// a rounded dark-blue square, 32 x 32.
SDL_Surface* CreateIcon()
{
    constexpr int SIZE = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return nullptr;
    for (int y = 0; y < SIZE; ++y)
    {
        uint8_t* row = static_cast<uint8_t*>(icon->pixels) + y * icon->pitch;
        for (int x = 0; x < SIZE; ++x)
        {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float cornerX = std::max(std::fabs(px - 16.0f) - 10.0f, 0.0f);
            const float cornerY = std::max(std::fabs(py - 16.0f) - 10.0f, 0.0f);
            uint8_t* pixel = row + x * 4;
            if (cornerX * cornerX + cornerY * cornerY > 36.0f)
            {
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                continue;
            }
            const float stroke = std::min(DistanceToSegment(px, py, 8.5f, 8.0f, 16.0f, 25.0f),
                                          DistanceToSegment(px, py, 23.5f, 8.0f, 16.0f, 25.0f));
            const bool onV = stroke < 2.5f;
            pixel[0] = onV ? 255 : 24;
            pixel[1] = onV ? 196 : static_cast<uint8_t>(40 + y * 2);
            pixel[2] = onV ? 64 : static_cast<uint8_t>(80 + y * 3);
            pixel[3] = 255;
        }
    }
    return icon;
}

} // namespace

void SdlGameRenderWindow::Rect::Offset(int dx, int dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

SdlGameRenderWindow::~SdlGameRenderWindow()
{
    if (window && SdlVideoMode::GetModeWindow() == window)
        SdlVideoMode::SetModeWindow(nullptr);
    if (glContext)
        SDL_GL_DeleteContext(glContext);
    if (window)
        SDL_DestroyWindow(window);
    if (videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlGameRenderWindow::Create()
{
    VarManager& settings = *VarManager::GetInstance();
    int width = settings.GetAsInteger("RenderWidth");
    int height = settings.GetAsInteger("RenderHeight");
    // A window has at least one pixel each way.
    if (width < 1 || height < 1)
    {
        DebugWarning(Sprintf("GameRenderWindowSubsystem: RenderWidth and RenderHeight (%ix%i) "
                             "have no area; %ix%i is used instead\n",
                             width, height, std::max(width, 1), std::max(height, 1)));
        width = std::max(width, 1);
        height = std::max(height, 1);
    }
    const bool wantFullScreen = settings.GetAsInteger("RenderFullscreen") == 1;
    OpenWindow(width, height);
    SetResolution(width, height, wantFullScreen);
}

void SdlGameRenderWindow::OpenWindow(int width, int height)
{
    DebugPrint(
        Sprintf("GameRenderWindowSubsystem: Creating a rendering window at resolution (%ix%i)\n",
                width, height));
    StartVideo();
    Place(width, height);

    std::string title = VarManager::GetInstance()->GetAsString("ProductName");
    if (title.empty())
        title = "VelkBox";

    // A close request only asks the game; SDL must not turn it into a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The context's version is chosen before the window, whose visual must
    // suit it.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow(title.c_str(), clientRect.left, clientRect.top, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
    {
        DebugError(Sprintf("SDL_CreateWindow: %s\n", SDL_GetError()));
        VELK_PANIC(Sprintf(" %s: CreateRenderingWindow : CreateWindowEx() failed!",
                           "GameRenderWindowSubsystem"));
    }
    if (SDL_Surface* icon = CreateIcon())
    {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    CreateGLContext();
    SdlVideoMode::SetModeWindow(window);

    if (!IsStudio())
    {
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
    }
    OnMove(clientRect.left, clientRect.top);
    adapterIndex = FindAdapterIndex();
    ReadDesktopSize();
}

// SDL's video subsystem stands where a window class is registered: without
// it no window can open.
void SdlGameRenderWindow::StartVideo()
{
    if (videoStarted)
        return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        const int error = errno;
        Platform::ShowMessageBox(Sprintf("Failed with error %d: %s", error, SDL_GetError()).c_str(),
                                 "Error", Platform::MessageIcon::Error);
        VELK_PANIC(Sprintf("%s : RegisterClass() failed!", "GameRenderWindowSubsystem"));
    }
    videoStarted = true;
}

void SdlGameRenderWindow::CreateGLContext()
{
    glContext = SDL_GL_CreateContext(window);
    if (!glContext)
        VELK_PANIC(Sprintf("Velk::Sdl::SdlGameRenderWindow.Create(): failed to create an OpenGL "
                           "3.3 core context: %s",
                           SDL_GetError()));
}

void SdlGameRenderWindow::Place(int width, int height)
{
    int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect monitor{0, 0, width, height};
    if (display < 0 || SDL_GetDisplayBounds(display, &monitor) != 0)
        SDL_GetDisplayBounds(0, &monitor);

    int left = monitor.x + (monitor.w - width) / 2;
    int top = monitor.y + (monitor.h - height) / 2;
    if (lastWindowedPosition.x != -1 && !fullScreen)
    {
        left = lastWindowedPosition.x;
        top = lastWindowedPosition.y;
    }
    clientRect = {left, top, left + width, top + height};

    // The frame is known once a window manager has framed the window.
    int frameTop = 0, frameLeft = 0, frameBottom = 0, frameRight = 0;
    if (window && !fullScreen &&
        SDL_GetWindowBordersSize(window, &frameTop, &frameLeft, &frameBottom, &frameRight) != 0)
        frameTop = frameLeft = frameBottom = frameRight = 0;
    windowRect = {left - frameLeft, top - frameTop, clientRect.right + frameRight,
                  clientRect.bottom + frameBottom};

    // Keep the window on its monitor; when it is larger, its top-left corner
    // stays on it.
    int dx = 0;
    int dy = 0;
    if (windowRect.right > monitor.x + monitor.w)
        dx = monitor.x + monitor.w - windowRect.right;
    if (windowRect.bottom > monitor.y + monitor.h)
        dy = monitor.y + monitor.h - windowRect.bottom;
    if (windowRect.left + dx < monitor.x)
        dx = monitor.x - windowRect.left;
    if (windowRect.top + dy < monitor.y)
        dy = monitor.y - windowRect.top;
    windowRect.Offset(dx, dy);
    clientRect.Offset(dx, dy);
}

void SdlGameRenderWindow::SetResolution(int width, int height, bool wantFullScreen)
{
    if (width == GetWidth() && height == GetHeight() && wantFullScreen == fullScreen)
        return;

    if (wantFullScreen)
    {
        VideoDevice& device = GetVideoDevice();
        device.SetMode(device.FindMode(width, height, 32, 60));
        width = device.GetCurrentMode().width;
        height = device.GetCurrentMode().height;
    }
    else if (fullScreen)
    {
        VideoDevice& device = GetVideoDevice();
        device.SetMode(device.FindMode(desktopWidth, desktopHeight, 32, 60));
        PlatformVideoSystem& videoSystem = CheckedService(gVideoSystem);
        for (int i = 0; i < videoSystem.GetDeviceCount(); ++i)
            videoSystem.GetDevice(i).RestoreDisplayMode();
    }
    fullScreen = wantFullScreen;

    // The editor keeps its window as it is.
    if (!IsStudio())
    {
        Adjust(width, height);
        // Asking is not getting: without a window manager, or with one that
        // decides for itself, the window may keep another size.
        ReadDrawableSize();
    }

    // The back buffer follows the window.
    if (gRenderer)
        gRenderer->OnWindowResize(GetWidth(), GetHeight(), fullScreen);
}

void SdlGameRenderWindow::OnSizeChanged()
{
    if (ReadDrawableSize() && gRenderer)
        gRenderer->OnWindowResize(GetWidth(), GetHeight(), fullScreen);
}

bool SdlGameRenderWindow::ReadDrawableSize()
{
    int width = 0;
    int height = 0;
    GetDrawableSize(window, width, height);
    if (width < 1 || height < 1 || (width == GetWidth() && height == GetHeight()))
        return false;
    const int dx = width - GetWidth();
    const int dy = height - GetHeight();
    clientRect.right += dx;
    clientRect.bottom += dy;
    windowRect.right += dx;
    windowRect.bottom += dy;
    return true;
}

void SdlGameRenderWindow::Adjust(int width, int height)
{
    DebugPrint(
        Sprintf("GameRenderWindowSubsystem: Adjusting a rendering window for mode: (%ix%i)\n",
                width, height));
    if (fullScreen)
    {
        // SDL switches the display to the window's full-screen mode; make
        // that the device's current mode even when it was current already.
        GetVideoDevice().GetCurrentMode().Apply();
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        Place(width, height);
    }
    else
    {
        SDL_SetWindowFullscreen(window, 0);
        Place(width, height);
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, clientRect.left, clientRect.top);
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    // SDL reports no move that it was asked for; the move is recorded here
    // as the user's own moves are.
    OnMove(clientRect.left, clientRect.top);
}

void SdlGameRenderWindow::OnMove(int x, int y)
{
    if (fullScreen)
        return;
    const int dx = x - clientRect.left;
    const int dy = y - clientRect.top;
    clientRect.Offset(dx, dy);
    windowRect.Offset(dx, dy);
    lastWindowedPosition = {x, y};
}

void SdlGameRenderWindow::OnMoveSizeEnd()
{
    const int index = FindAdapterIndex();
    if (index == adapterIndex)
        return;
    adapterIndex = index;
    // The window's render context belongs to the display it was made on.
    if (gRenderer && renderContext && gRenderer->HasAdapterChanged(renderContext))
    {
        gRenderer->DestroyRenderContext(renderContext);
        renderContext = gRenderer->CreateRenderContext(window, fullScreen);
        gRenderer->SetDefaultRenderContext(renderContext);
    }
    ReadDesktopSize();
}

int SdlGameRenderWindow::FindAdapterIndex() const
{
    // The renderer knows which display drives the window; before there is
    // one, SDL says.
    const int display =
        gRenderer ? gRenderer->GetAdapterIndex(window) : SDL_GetWindowDisplayIndex(window);
    VELK_ASSERT_MSG(display >= 0 && display < CheckedService(gVideoSystem).GetDeviceCount(),
                    "Could not find device for the given hMonitor, this technically should not "
                    "happen");
    return display;
}

void SdlGameRenderWindow::ReadDesktopSize()
{
    // The desktop's mode, not the one switched to for full screen: it is the
    // size to return to.
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(adapterIndex, &desktop);
    desktopWidth = desktop.w;
    desktopHeight = desktop.h;
}

VideoDevice& SdlGameRenderWindow::GetVideoDevice() const
{
    return CheckedService(gVideoSystem).GetDevice(adapterIndex);
}

float SdlGameRenderWindow::GetPixelAspect() const
{
    return GetVideoDevice().GetCurrentMode().pixelAspect;
}

void SdlGameRenderWindow::ScreenToClient(int x, int y, int* clientX, int* clientY) const
{
    VELK_ASSERT(clientX != nullptr && clientY != nullptr);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    *clientX = x - left;
    *clientY = y - top;
}

void SdlGameRenderWindow::ClientToScreen(int x, int y, int* screenX, int* screenY) const
{
    VELK_ASSERT(screenX != nullptr && screenY != nullptr);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    *screenX = x + left;
    *screenY = y + top;
}

void SdlGameRenderWindow::BringToForeground()
{
    SDL_RaiseWindow(window);
}

std::vector<std::string> SdlGameRenderWindow::GetAvailableResolutions() const
{
    return GetVideoDevice().GetAvailableResolutions();
}

bool SdlGameRenderWindow::IsActive() const
{
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlGameRenderWindow::Hide()
{
    SDL_HideWindow(window);
}

} // namespace Velk::Sdl
