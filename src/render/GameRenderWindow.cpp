/*
 * Holds the window subsystem and global, and takes the pixel aspect from the first video device's
 * current mode.
 */
#include "render/GameRenderWindow.hpp"

#include "render/PlatformVideoSystem.hpp"

GameRenderWindowSubsystem gGameRenderWindowSubsystem;
GameRenderWindow* gGameRenderWindow = nullptr;

float GameRenderWindow::GetPixelAspect() const
{
    return Velk::CheckedService(gVideoSystem).GetDevice(0).GetCurrentMode().pixelAspect;
}
