// The display services a drawing benchmark needs, without the application:
// the video system, the GL renderer and a window of the given size whose
// drawing target is the renderer's default. Presenting does not wait for a
// display refresh. Needs a display (run under Xvfb on a server) and the
// platforms installed (InstallPlatforms).
#pragma once

#include "core/VarManager.hpp"
#include "platform/gl/GLPlatform.hpp"
#include "platform/posix/PosixPlatform.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "render/GameRenderWindow.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/PlatformVideoSystem.hpp"
#include "render/RenderContext.hpp"

#include <SDL.h>

namespace Velk::Bench
{

// The platforms, as the runner installs them: first thing in main.
inline void InstallPlatforms()
{
    Posix::InstallPlatform();
    Sdl::InstallPlatform();
    GL::InstallPlatform();
}

inline void OpenDisplay(int width, int height, const char* productName)
{
    VarManager& settings = *VarManager::GetInstance();
    settings.SetInteger("RenderWidth", width);
    settings.SetInteger("RenderHeight", height);
    settings.SetInteger("RenderFullscreen", 0);
    settings.SetString("ProductName", productName);
    gVideoSystem = gVideoSubsystem.Create();
    gVideoSystem->Start();
    gRenderer = gRendererSubsystem.Create();
    gRenderer->Initialize();
    gGameRenderWindow = gGameRenderWindowSubsystem.Create();
    gGameRenderWindow->Create();
    ::RenderContext* context =
        gRenderer->CreateRenderContext(gGameRenderWindow->GetHandle(), false);
    gGameRenderWindow->SetRenderContext(context);
    gRenderer->SetDefaultRenderContext(context);
    SDL_GL_SetSwapInterval(0);
}

// Everything OpenDisplay made, renderer first.
inline void CloseDisplay()
{
    gRenderer->Shutdown();
    delete gRenderer;
    gRenderer = nullptr;
    delete gGameRenderWindow;
    gGameRenderWindow = nullptr;
    delete gVideoSystem;
    gVideoSystem = nullptr;
}

} // namespace Velk::Bench
