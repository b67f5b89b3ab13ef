// The render window's reports when no window can open. These run without a
// display: SDL's dummy driver starts but draws no OpenGL, and a driver that
// does not exist does not even start.
#include "core/Exception.hpp"
#include "platform/sdl/SdlGameRenderWindow.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

bool Contains(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// The panic's report and everything written on the way.
std::string CreateAndCatchPanic(std::string& written)
{
    std::unique_ptr<GameRenderWindow> window(gGameRenderWindowSubsystem.Create());
    CaptureStderr();
    std::string report = "no panic";
    try
    {
        window->Create();
    }
    catch (const Velk::Exception::Panic& panic)
    {
        report = panic.what();
    }
    written = GetCapturedStderr();
    return report;
}

TEST(SdlGameRenderWindowFailure, NoWindowWithoutOpenGl)
{
    std::string written;
    std::string report = CreateAndCatchPanic(written);
    EXPECT_TRUE(Contains(report, "\n   GameRenderWindowSubsystem: CreateRenderingWindow : "
                                 "CreateWindowEx() failed!"))
        << report;
    EXPECT_TRUE(Contains(written, "GameRenderWindowSubsystem: Creating a rendering window at "
                                  "resolution (800x600)\n"))
        << written;
}

TEST(SdlGameRenderWindowFailure, NoWindowWithoutVideo)
{
    const std::string driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string written;
    std::string report = CreateAndCatchPanic(written);
    setenv("SDL_VIDEODRIVER", driver.c_str(), 1);

    EXPECT_TRUE(Contains(report, "\n  GameRenderWindowSubsystem : RegisterClass() failed!"))
        << report;
    // The box (here only its text: there is no display) comes before the panic.
    const size_t box = written.find("[Error] Failed with error ");
    EXPECT_NE(box, std::string::npos) << written;
    EXPECT_LT(box, written.find("RegisterClass() failed!")) << written;
    EXPECT_TRUE(Contains(written, "no-such-driver")) << written;
}

} // namespace
