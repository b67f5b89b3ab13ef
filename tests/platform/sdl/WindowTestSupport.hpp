// What the window tests share: the video system and the render window made
// as the application's Startup makes them, from the settings, and a message
// policy that passes moves to the window as the application's policy does.
//
// CTest runs every test in a process of its own, so the process-wide last
// windowed position starts unset in each.
#pragma once

#include "core/VarManager.hpp"
#include "platform/sdl/SdlGameRenderWindow.hpp"
#include "platform/sdl/SdlMessagePump.hpp"
#include "render/PlatformVideoSystem.hpp"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

class ForwardingPolicy : public Velk::Sdl::WindowMessagePolicy
{
public:
    explicit ForwardingPolicy(GameRenderWindow& window) : window(window) {}

    bool HandleWindowMessage(const Velk::Sdl::WindowMessage& message) override
    {
        messages.push_back(message);
        if (message.type == Velk::Sdl::WINDOW_MESSAGE_MOVE)
            window.OnMove(message.x, message.y);
        else if (message.type == Velk::Sdl::WINDOW_MESSAGE_MOVE_SIZE_END)
            window.OnMoveSizeEnd();
        return false;
    }

    // Pumps SDL's events until `done` holds, for at most `timeout` ms; true
    // when it held. `quit` records whether SDL asked the process to quit.
    template <class Condition>
    bool PumpUntil(Condition done, Uint32 timeout = 2000)
    {
        const Uint32 start = SDL_GetTicks();
        while (!done())
        {
            Velk::Sdl::PumpResult result;
            while ((result = Velk::Sdl::PumpMessage(*this)) != Velk::Sdl::PUMP_EMPTY)
                quit = quit || result == Velk::Sdl::PUMP_QUIT;
            if (done())
                break;
            if (SDL_GetTicks() - start > timeout)
                return false;
            SDL_Delay(5);
        }
        return true;
    }

    bool Received(Velk::Sdl::WindowMessageType type) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [type](const Velk::Sdl::WindowMessage& m) { return m.type == type; });
    }

    std::vector<Velk::Sdl::WindowMessage> messages;
    bool quit = false;

private:
    GameRenderWindow& window;
};

class WindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CaptureStderr();
        gVideoSystem = gVideoSubsystem.Create();
        gVideoSystem->Start();
        GetCapturedStderr();
        ASSERT_GT(gVideoSystem->GetDeviceCount(), 0);
    }

    void TearDown() override
    {
        delete gGameRenderWindow;
        gGameRenderWindow = nullptr;
        delete gVideoSystem;
        gVideoSystem = nullptr;
    }

    // Sets the settings and creates the window through its holder; what the
    // window wrote goes to `written`.
    Velk::Sdl::SdlGameRenderWindow& OpenWindow(int width, int height, int fullScreen,
                                               const std::string& productName = "VelkBox")
    {
        Velk::VarManager& settings = *Velk::VarManager::GetInstance();
        settings.SetInteger("RenderWidth", width);
        settings.SetInteger("RenderHeight", height);
        settings.SetInteger("RenderFullscreen", fullScreen);
        settings.SetString("ProductName", productName);
        gGameRenderWindow = gGameRenderWindowSubsystem.Create();
        CaptureStderr();
        gGameRenderWindow->Create();
        written = GetCapturedStderr();
        return static_cast<Velk::Sdl::SdlGameRenderWindow&>(*gGameRenderWindow);
    }

    SDL_Window* Handle() const { return static_cast<SDL_Window*>(gGameRenderWindow->GetHandle()); }

    SDL_Point Position() const
    {
        SDL_Point position{};
        SDL_GetWindowPosition(Handle(), &position.x, &position.y);
        return position;
    }

    SDL_Point Size() const
    {
        SDL_Point size{};
        SDL_GetWindowSize(Handle(), &size.x, &size.y);
        return size;
    }

    bool SdlFullScreen() const
    {
        return (SDL_GetWindowFlags(Handle()) & SDL_WINDOW_FULLSCREEN) != 0;
    }

    // Output of the last window creation.
    std::string written;
};

inline bool Contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}
