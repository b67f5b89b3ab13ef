// The video system against what SDL reports for the tests' Xvfb.
#include "platform/sdl/SdlVideoDevice.hpp"
#include "render/PlatformVideoSystem.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// Creates the system through the subsystem's factory and starts it. Everything Start writes to
// stderr goes into `written`, and the caller owns the returned system.
std::unique_ptr<PlatformVideoSystem> StartVideoSystem(std::string& written)
{
    std::unique_ptr<PlatformVideoSystem> system(gVideoSubsystem.Create());
    CaptureStderr();
    system->Start();
    written = GetCapturedStderr();
    return system;
}

TEST(SdlVideoSystem, ListsSdlsDisplaysWithTheirModesInSdlsOrder)
{
    std::string written;
    std::unique_ptr<PlatformVideoSystem> system = StartVideoSystem(written);
    const int displays = SDL_GetNumVideoDisplays();
    ASSERT_EQ(system->GetDeviceCount(), displays);
    ASSERT_GE(displays, 1);

    std::string expectedOutput;
    // The expected mode list is rebuilt from SDL's own queries with the same rule as the device:
    // keep a mode only when it has more than 14 bits per pixel, in SDL's order.
    for (int d = 0; d < displays; ++d)
    {
        const auto& device = static_cast<const Velk::Sdl::SdlVideoDevice&>(system->GetDevice(d));
        EXPECT_EQ(device.GetName(), SDL_GetDisplayName(d));
        EXPECT_EQ(device.GetDisplayIndex(), d);
        expectedOutput += "Found video device " + device.GetName() + "\n";

        std::vector<SDL_DisplayMode> kept;
        for (int i = 0; i < SDL_GetNumDisplayModes(d); ++i)
        {
            SDL_DisplayMode mode{};
            SDL_GetDisplayMode(d, i, &mode);
            if (SDL_BITSPERPIXEL(mode.format) > 14)
                kept.push_back(mode);
        }
        ASSERT_EQ(device.GetModeCount(), static_cast<int>(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i)
        {
            EXPECT_EQ(device.GetMode(i).width, kept[i].w);
            EXPECT_EQ(device.GetMode(i).height, kept[i].h);
            EXPECT_EQ(device.GetMode(i).refreshRate, kept[i].refresh_rate);
            EXPECT_EQ(device.GetMode(i).bitsPerPixel, int(SDL_BITSPERPIXEL(kept[i].format)));
        }
        SDL_DisplayMode current{};
        SDL_GetCurrentDisplayMode(d, &current);
        // The current mode is compared on size only.
        EXPECT_EQ(device.GetCurrentMode().width, current.w);
        EXPECT_EQ(device.GetCurrentMode().height, current.h);
    }
    // Start writes exactly one "Found video device" line per display, in display order, and
    // nothing else.
    EXPECT_EQ(written, expectedOutput);

    // Xvfb's screen as the fixture starts it: one mode, no physical size.
    const VideoDevice& first = system->GetDevice(0);
    ASSERT_EQ(first.GetModeCount(), 1);
    EXPECT_EQ(first.GetMode(0).width, 1280);
    EXPECT_EQ(first.GetMode(0).height, 1024);
    EXPECT_EQ(first.GetMode(0).bitsPerPixel, 24);
    EXPECT_FLOAT_EQ(first.GetMode(0).pixelAspect, 1.0f);
    // A physical aspect of 0 is why the single mode above has a pixel aspect of 1.
    EXPECT_EQ(static_cast<const Velk::Sdl::SdlVideoDevice&>(first).GetPhysicalAspect(), 0.0f);
}

// Setting mode 0 writes one line. Restoring afterwards is expected to write nothing and to leave
// the current index at 0.
TEST(SdlVideoSystem, RestoringFindsTheDesktopModeCurrentAlready)
{
    std::string written;
    std::unique_ptr<PlatformVideoSystem> system = StartVideoSystem(written);
    VideoDevice& device = system->GetDevice(0);

    CaptureStderr();
    device.SetMode(0, true);
    EXPECT_EQ(GetCapturedStderr(), "Video System: Setting current display mode #0: 1280 x 1024\n");

    CaptureStderr();
    device.RestoreDisplayMode();
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(device.GetCurrentModeIndex(), 0);
}

} // namespace
