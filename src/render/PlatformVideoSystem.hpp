// The monitors of the machine as video devices, listed by the platform when
// the application starts the system. The application creates the system
// through its holder before the render window and destroys it after the
// font system.
#pragma once

#include "core/CoreUtils.hpp"
#include "render/VideoDevice.hpp"

#include <memory>
#include <vector>

class PlatformVideoSystem
{
public:
    virtual ~PlatformVideoSystem() = default;

    // Lists the monitors, in the platform's order.
    virtual void Start() = 0;
    virtual void Stop() = 0;

    int GetDeviceCount() const { return static_cast<int>(devices.size()); }
    // An index outside the list is an assertion failure.
    VideoDevice& GetDevice(int index) const;

protected:
    PlatformVideoSystem() = default;

    // Devices are owned by the system.
    std::vector<std::unique_ptr<VideoDevice>> devices;
};

// Creates the platform's video system (platform/sdl installs it).
using VideoSubsystem = Velk::SubsystemBase<PlatformVideoSystem>;

extern VideoSubsystem gVideoSubsystem;
// The system the application created through gVideoSubsystem; null before
// Startup and after teardown. Reach it with Velk::CheckedService.
extern PlatformVideoSystem* gVideoSystem;
