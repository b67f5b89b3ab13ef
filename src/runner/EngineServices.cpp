#include "runner/EngineServices.hpp"

#include "app/Application.hpp"
#include "app/VarManager.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/ProfileSystem.hpp"

namespace Velk
{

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
}

void FinishEngineRun()
{
    Application::GetInstance()->Terminate();
}

} // namespace Velk
