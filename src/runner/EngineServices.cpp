#include "runner/EngineServices.hpp"

#include "app/Application.hpp"
#include "core/VarManager.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/ProfileSystem.hpp"
#include "platform/gl/GLPlatform.hpp"
#include "platform/posix/PosixPlatform.hpp"
#include "platform/sdl/SdlPlatform.hpp"
#include "sound/SoundSystem.hpp"

namespace Velk
{

void InstallPlatform()
{
    Posix::InstallPlatform();
    Sdl::InstallPlatform();
    GL::InstallPlatform();
}

void CreateEngineServices()
{
    // The order is fixed: each service may use the ones created before it, and
    // exit destroys them in reverse. Services join the list as they are built:
    //   FileSystem, BundleSystem, ProfileSystem, VarManager, TextureManager,
    //   SoundSystem.
    // InputSystem and Application are created later, on first use.
    FileSystem::GetInstance();
    BundleSystem::GetInstance();
    ProfileSystem::GetInstance();
    VarManager::GetInstance();
    SoundSystem::GetInstance();
}

void FinishEngineRun()
{
    Application::GetInstance()->Terminate();
}

} // namespace Velk
