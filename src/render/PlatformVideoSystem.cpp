/*
 * Bounds-checked access to the platform's listed video devices, plus the global subsystem holder
 * and system pointer.
 */
#include "render/PlatformVideoSystem.hpp"

#include "core/Failure.hpp"

VideoSubsystem gVideoSubsystem;
PlatformVideoSystem* gVideoSystem = nullptr;

VideoDevice& PlatformVideoSystem::GetDevice(int index) const
{
    VELK_ASSERT(index >= 0 && index < GetDeviceCount());
    return *devices[index];
}
