/*
 * Wires the SDL implementations into the core's installable hooks: the message box function, the
 * application and input system singletons, and factories for the audio device, video system and
 * render window. The factories register only constructors, so each object is created when the core
 * asks for it.
 */
#include "platform/sdl/SdlPlatform.hpp"

#include "core/CoreUtils.hpp"
#include "platform/sdl/SdlApplication.hpp"
#include "platform/sdl/SdlAudioDevice.hpp"
#include "platform/sdl/SdlGameRenderWindow.hpp"
#include "platform/sdl/SdlInputSystem.hpp"
#include "platform/sdl/SdlVideoSystem.hpp"

namespace Velk::Sdl
{

void InstallPlatform()
{
    Platform::Functions functions;
    functions.showMessageBox = &ShowMessageBox;
    Platform::Install(functions);

    PlatformSingleton<Velk::Application>::Install<Application>();
    PlatformSingleton<Velk::InputSystem>::Install<InputSystem>();
    Velk::AudioDevice::InstallFactory([]() -> Velk::AudioDevice* { return new AudioDevice(); });
    gVideoSubsystem.Install([]() -> PlatformVideoSystem* { return new SdlVideoSystem(); });
    gGameRenderWindowSubsystem.Install([]() -> GameRenderWindow*
                                       { return new SdlGameRenderWindow(); });
}

} // namespace Velk::Sdl
