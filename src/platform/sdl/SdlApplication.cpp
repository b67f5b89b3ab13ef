/*
 * Runs the SDL application's main loop, answers window messages and sets the system cursor.
 * MainLoop pumps one message per pass through this object's own policy, delivers a close held over
 * from a stopped pass, and runs a frame only when the queue is empty. PumpMessagesWhileStopped
 * drains the same queue while the script stands still, but it only records close requests in
 * closeHeld, which MainLoop answers on its next pass. Cursors are made on first use, cached by
 * file name and freed in the destructor.
 */
#include "platform/sdl/SdlApplication.hpp"

#include "core/CoreUtils.hpp"
#include "core/Failure.hpp"
#include "platform/sdl/SdlGameRenderWindow.hpp"
#include "platform/sdl/SdlInputSystem.hpp"
#include "platform/sdl/SdlMessagePump.hpp"
#include "render/GameRenderWindow.hpp"
#include "core/Debug.hpp"
#include "core/StringUtils.hpp"
#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"

#include <SDL.h>

namespace Velk
{

namespace Sdl
{

Application::Application() = default;

Application::~Application()
{
    // The blank cursor never enters the cache, because an empty name does not reach it, so it is
    // freed separately.
    for (auto& [name, cursor] : cursorCache)
        SDL_FreeCursor(cursor);
    if (blankCursor)
        SDL_FreeCursor(blankCursor);
}

int Application::MainLoop()
{
    // An empty name selects the blank cursor, hiding the system pointer before the first frame.
    SetSystemCursor(std::string(), 0, 0);
    SetTakingForeignReports(true);
    while (!IsTerminating())
    {
        RaiseForeignReport();
        if (closeHeld)
        {
            // The flag is cleared before OnCloseRequest runs, so each held close is delivered
            // once.
            closeHeld = false;
            OnCloseRequest();
        }
        // PUMP_QUIT ends the loop at the next IsTerminating check; frames run only on an empty
        // queue and only while active.
        switch (PumpMessage(*this))
        {
        case PUMP_QUIT:
            Terminate();
            break;
        case PUMP_DISPATCHED:
            break;
        case PUMP_EMPTY:
            RestBeforeFrame();
            if (active)
                RunFrame();
            break;
        }
    }
    // Taking foreign reports stops first, then one last report is raised before the screenshot is
    // finished.
    SetTakingForeignReports(false);
    RaiseForeignReport();
    FinishScreenshot();
    return 0;
}

IntVector2 Application::GetDesktopSize()
{
    auto* window = static_cast<SDL_Window*>(CheckedService(gGameRenderWindow).GetHandle());
    int display = SDL_GetWindowDisplayIndex(window);
    // An unknown display index falls back to display 0; a failed mode query gives a default
    // IntVector2.
    if (display < 0)
        display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0)
        return IntVector2();
    return IntVector2(mode.w, mode.h);
}

SDL_Cursor* Application::MakeCursor(const std::string& textureFile, int x, int y)
{
    // A texture key (no extension) is looked up the way textures are.
    std::string fileName = textureFile;
    // A name with a recognised image extension is used as given; a failed key lookup returns null,
    // and SetSystemCursor caches that null.
    if (GetImageKind(fileName) == 0 && !FindImageFile(textureFile, fileName))
    {
        DebugWarning(Sprintf("System cursor image \"%s\" not found\n", textureFile.c_str()));
        return nullptr;
    }
    MemoryTexture texture;
    LoadFromFile(texture, fileName);
    // The surface is built directly over the texture's memory with a stride of width × 4, so any
    // other format or pitch is refused.
    if (texture.GetFormat() != TEXTURE_FORMAT_ARGB8888)
        VELK_PANIC("System cursor texture must be in RGBA8 format");
    if (texture.GetRowStride() != texture.GetWidth() * 4)
        VELK_PANIC("Invalid system cursor texture pitch");
    // The texture's words are B, G, R, A bytes: SDL's ARGB8888 on a
    // little-endian machine.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        texture.GetLevelData(0), texture.GetWidth(), texture.GetHeight(), 32,
        texture.GetRowStride(), SDL_PIXELFORMAT_ARGB8888);
    VELK_ASSERT_MSG(surface != nullptr, "CreateBitmap() failed");
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, x, y);
    SDL_FreeSurface(surface);
    VELK_ASSERT_MSG(cursor != nullptr, "BitmapToCursor() failed");
    return cursor;
}

void Application::SetSystemCursor(const std::string& textureFile, int x, int y)
{
    SDL_Cursor* cursor = nullptr;
    if (textureFile.empty())
    {
        // The 1 × 1 transparent cursor is created once, with its hot spot at 0,0.
        if (!blankCursor)
        {
            // One transparent pixel.
            uint32_t pixel = 0;
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(&pixel, 1, 1, 32, 4,
                                                                      SDL_PIXELFORMAT_ARGB8888);
            VELK_ASSERT_MSG(surface != nullptr, "CreateBitmap() failed");
            blankCursor = SDL_CreateColorCursor(surface, 0, 0);
            SDL_FreeSurface(surface);
        }
        cursor = blankCursor;
    }
    else
    {
        // Keyed by name only: the first hot spot asked for a file stays.
        auto found = cursorCache.find(textureFile);
        if (found == cursorCache.end())
            found = cursorCache.emplace(textureFile, MakeCursor(textureFile, x, y)).first;
        // A missing image leaves the engine's cursors alone on screen.
        cursor = found->second ? found->second : blankCursor;
    }
    // If the blank cursor could not be made, cursor is null and SDL's cursor is left unchanged.
    currentCursor = cursor;
    if (cursor)
        SDL_SetCursor(cursor);
}

void Application::PumpMessagesWhileStopped()
{
    // Every message goes where it always goes, except the close request:
    // the script that decides about it is the one standing still.
    struct HoldingClose : WindowMessagePolicy
    {
        Application& application;
        explicit HoldingClose(Application& application) : application(application) {}
        bool HandleWindowMessage(const WindowMessage& message) override
        {
            if (message.type != WINDOW_MESSAGE_CLOSE)
                return application.HandleWindowMessage(message);
            application.closeHeld = true;
            return true;
        }
    } policy(*this);
    // Draining continues after PUMP_QUIT; from then on HandleWindowMessage returns false for every
    // message.
    for (;;)
    {
        switch (PumpMessage(policy))
        {
        case PUMP_EMPTY:
            return;
        case PUMP_QUIT:
            Terminate();
            break;
        case PUMP_DISPATCHED:
            break;
        }
    }
}

bool Application::HandleWindowMessage(const WindowMessage& message)
{
    if (IsTerminating())
        return false;
    // The input system sees each message first; true means it consumed the message.
    if (Sdl::InputSystem* input = Sdl::InputSystem::GetIfAlive();
        input && input->HandleWindowMessage(message))
        return true;
    switch (message.type)
    {
    case WINDOW_MESSAGE_MOVE:
        CheckedService(gGameRenderWindow).OnMove(message.x, message.y);
        return false;
    case WINDOW_MESSAGE_ACTIVATE:
        if (message.active)
            OnActivate();
        else
            OnDeactivate();
        return false;
    case WINDOW_MESSAGE_CLOSE:
        // Close is the only case answered as handled here.
        OnCloseRequest();
        return true;
    case WINDOW_MESSAGE_MOVE_SIZE_END:
        CheckedService(gGameRenderWindow).OnMoveSizeEnd();
        return false;
    case WINDOW_MESSAGE_SIZE:
        // The window takes its drawable's size before FollowWindowSize runs.
        static_cast<SdlGameRenderWindow&>(CheckedService(gGameRenderWindow)).OnSizeChanged();
        FollowWindowSize();
        return false;
    default:
        return false;
    }
}

} // namespace Sdl

} // namespace Velk
