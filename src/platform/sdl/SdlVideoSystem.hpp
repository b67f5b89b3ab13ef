// The video system over SDL: every display SDL reports, in SDL's order, so
// that SDL's display index is the video device's index. Starting it brings
// SDL's video subsystem up; destroying it lets go of it.
#pragma once

#include "render/PlatformVideoSystem.hpp"

namespace Velk::Sdl
{

class SdlVideoSystem : public PlatformVideoSystem
{
public:
    SdlVideoSystem() = default;
    ~SdlVideoSystem() override;

    void Start() override;
    // The devices stay until the system is destroyed.
    void Stop() override {}

private:
    bool videoStarted = false;
};

} // namespace Velk::Sdl
