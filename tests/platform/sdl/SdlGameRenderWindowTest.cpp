// The render window on a real X server (the tests' Xvfb, 1280 x 1024, one
// display mode, no window manager).
#include "WindowTestSupport.hpp"
#include "X11Requests.hpp"
#include "core/Exception.hpp"
#include "core/StringUtils.hpp"

#include <epoxy/gl.h>

namespace
{

using namespace Velk::Sdl;

// Bounds of display 0, or an all-zero rectangle if SDL cannot give them.
SDL_Rect DisplayBounds()
{
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(0, &bounds);
    return bounds;
}

// One window opened from the settings, with the title expected for its product name.
struct OpenCase
{
    int width;
    int height;
    const char* productName;
    const char* title;
};

// Lets GoogleTest print a case as its size and product name in failure messages.
void PrintTo(const OpenCase& c, std::ostream* stream)
{
    *stream << c.width << "x" << c.height << " '" << c.productName << "'";
}

class OpenedFromSettings : public WindowTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(OpenedFromSettings, AtTheSettingsSizeCentredWithTheProductName)
{
    const OpenCase& c = GetParam();
    SdlGameRenderWindow& window = OpenWindow(c.width, c.height, 0, c.productName);
    const SDL_Rect display = DisplayBounds();

    EXPECT_EQ(window.GetWidth(), c.width);
    EXPECT_EQ(window.GetHeight(), c.height);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_STREQ(SDL_GetWindowTitle(Handle()), c.title);
    EXPECT_EQ(Size().x, c.width);
    EXPECT_EQ(Size().y, c.height);
    // On the 1280 by 1024 display, 800 by 600 is placed at (240, 212) and 641 by 479 at (319,
    // 272), the halves rounded down.
    EXPECT_EQ(Position().x, (display.w - c.width) / 2);
    EXPECT_EQ(Position().y, (display.h - c.height) / 2);
    EXPECT_TRUE(SDL_GetWindowFlags(Handle()) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(window.GetAdapterIndex(), 0);
    EXPECT_EQ(window.GetDesktopWidth(), display.w);
    EXPECT_EQ(window.GetDesktopHeight(), display.h);
    // The settings' size is already the window's: no adjustment follows.
    EXPECT_EQ(written, Velk::Sprintf("GameRenderWindowSubsystem: Creating a rendering window at "
                                     "resolution (%ix%i)\n",
                                     c.width, c.height));
}

// Names the cases Size800x600 and Size641x479NoProductName; the second checks the title a window
// gets with an empty product name.
INSTANTIATE_TEST_SUITE_P(Windows, OpenedFromSettings,
                         testing::Values(OpenCase{800, 600, "Castle Quest", "Castle Quest"},
                                         OpenCase{641, 479, "", "VelkBox"}),
                         [](const testing::TestParamInfo<OpenCase>& info)
                         {
                             return Velk::Sprintf("Size%dx%d%s", info.param.width,
                                                  info.param.height,
                                                  *info.param.productName ? "" : "NoProductName");
                         });

TEST_F(WindowTest, LargerThanTheDisplayItIsPlacedWithItsCornerOnIt)
{
    const SDL_Rect display = DisplayBounds();
    // Centring would give (display.w - width) / 2 = -160 here; the window is placed at the
    // display's corner instead and keeps the asked size.
    SdlGameRenderWindow& window = OpenWindow(display.w + 320, display.h + 176, 0);
    EXPECT_EQ(window.GetWidth(), display.w + 320);
    EXPECT_EQ(Position().x, display.x);
    EXPECT_EQ(Position().y, display.y);
    EXPECT_EQ(Size().x, display.w + 320);
}

TEST_F(WindowTest, OnlyRenderFullscreen1MeansFullScreen)
{
    struct Case
    {
        int setting;
        bool fullScreen;
    } cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
    for (const Case& c : cases)
    {
        SdlGameRenderWindow& window = OpenWindow(800, 600, c.setting);
        EXPECT_EQ(window.IsFullScreen(), c.fullScreen) << c.setting;
        EXPECT_EQ(SdlFullScreen(), c.fullScreen) << c.setting;
        if (!c.fullScreen)
        {
            EXPECT_EQ(window.GetWidth(), 800) << c.setting;
            EXPECT_EQ(Size().x, 800) << c.setting;
        }
        // The window is deleted at the end of each case, so each OpenWindow starts with no window
        // open.
        delete gGameRenderWindow;
        gGameRenderWindow = nullptr;
    }
}

TEST_F(WindowTest, FullScreenTakesTheNearestModeAndLeavingReturnsWhereTheUserLeftIt)
{
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    ForwardingPolicy policy(window);

    // The user drags the window; the move arrives through the message pump.
    X11Requests::MoveWindow(Handle(), 100, 50);
    // The move reaches the window only when the message pump runs, so the test pumps until the
    // policy has seen it.
    ASSERT_TRUE(policy.PumpUntil([&] { return policy.Received(WINDOW_MESSAGE_MOVE); }));
    EXPECT_EQ(Position().x, 100);

    CaptureStderr();
    window.SetResolution(800, 600, true);
    std::string toFullScreen = GetCapturedStderr();
    VideoDevice& device = gVideoSystem->GetDevice(window.GetAdapterIndex());
    const VideoMode& mode = device.GetCurrentMode();
    // The mode chosen is the device's mode for 800 by 600 at 32 bits and 60, the values FindMode
    // is asked for here.
    EXPECT_EQ(device.GetCurrentModeIndex(), device.FindMode(800, 600, 32, 60));
    EXPECT_TRUE(window.IsFullScreen());
    EXPECT_TRUE(SdlFullScreen());
    // SDL asks for the size of the mode actually set; the window's size is
    // the one the X server gives it, which without a window manager (Xvfb
    // runs none) is the size it had.
    const SDL_Point given = X11Requests::GetWindowSize(Handle());
    EXPECT_EQ(given.x, 800);
    EXPECT_EQ(window.GetWidth(), given.x);
    EXPECT_EQ(window.GetHeight(), given.y);
    // SDL's size follows the mode, while the window's own size, checked above, follows what the X
    // server gave.
    EXPECT_EQ(Size().x, mode.width);
    EXPECT_EQ(Size().y, mode.height);
    EXPECT_EQ(Position().x, 0);
    EXPECT_EQ(Position().y, 0);
    SDL_DisplayMode fullScreenMode{};
    SDL_GetWindowDisplayMode(Handle(), &fullScreenMode);
    EXPECT_EQ(fullScreenMode.w, mode.width);
    EXPECT_EQ(fullScreenMode.h, mode.height);
    EXPECT_EQ(toFullScreen,
              Velk::Sprintf("GameRenderWindowSubsystem: Adjusting a rendering window for mode: "
                            "(%ix%i)\n",
                            mode.width, mode.height));

    // Moves while full screen are not the user's windowed position.
    policy.HandleWindowMessage({WINDOW_MESSAGE_MOVE, 7, 9});
    EXPECT_EQ(window.GetWidth(), given.x);

    CaptureStderr();
    window.SetResolution(800, 600, false);
    std::string toWindow = GetCapturedStderr();
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_FALSE(SdlFullScreen());
    EXPECT_EQ(window.GetWidth(), 800);
    EXPECT_EQ(window.GetHeight(), 600);
    EXPECT_EQ(Size().x, 800);
    EXPECT_EQ(Size().y, 600);
    // Leaving full screen puts the window back where the user moved it.
    EXPECT_EQ(Position().x, 100);
    EXPECT_EQ(Position().y, 50);
    EXPECT_TRUE(Contains(toWindow, "GameRenderWindowSubsystem: Adjusting a rendering window for "
                                   "mode: (800x600)\n"))
        << toWindow;
}

TEST_F(WindowTest, ALastPositionOffTheDisplayIsBroughtBackOntoIt)
{
    const SDL_Rect display = DisplayBounds();
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    ForwardingPolicy policy(window);
    // The 800-wide window now reaches 500 pixels past the display's right edge and 500 below its
    // bottom.
    X11Requests::MoveWindow(Handle(), display.w - 300, display.h - 100);
    ASSERT_TRUE(policy.PumpUntil([&] { return policy.Received(WINDOW_MESSAGE_MOVE); }));

    CaptureStderr();
    window.SetResolution(800, 600, true);
    window.SetResolution(800, 600, false);
    GetCapturedStderr();
    // Brought back so its far corner meets the display's: on 1280 by 1024 that is (480, 424).
    EXPECT_EQ(Position().x, display.w - 800);
    EXPECT_EQ(Position().y, display.h - 600);
}

TEST_F(WindowTest, TheSameSizeAndModeAgainDoesNothing)
{
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    // Moved behind the window's back: an adjustment would put it back.
    SDL_SetWindowPosition(Handle(), 30, 40);

    CaptureStderr();
    // Same size and windowed: no report and no move, so the position set behind its back stays.
    window.SetResolution(800, 600, false);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(Position().x, 30);

    CaptureStderr();
    window.SetResolution(800, 600, true);
    const int width = window.GetWidth();
    const int height = window.GetHeight();
    const int modeIndex = gVideoSystem->GetDevice(0).GetCurrentModeIndex();
    std::string first = GetCapturedStderr();
    EXPECT_TRUE(Contains(first, "Adjusting a rendering window")) << first;

    CaptureStderr();
    // The size the window now reports, full screen again: no report, and the mode is kept.
    window.SetResolution(width, height, true);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(gVideoSystem->GetDevice(0).GetCurrentModeIndex(), modeIndex);
    EXPECT_TRUE(SdlFullScreen());
}

TEST_F(WindowTest, AResizedWindowKeepsItsPlace)
{
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    const SDL_Point before = Position();
    CaptureStderr();
    // Resizing keeps the top-left corner where it was.
    window.SetResolution(1024, 768, false);
    EXPECT_EQ(GetCapturedStderr(),
              "GameRenderWindowSubsystem: Adjusting a rendering window for mode: (1024x768)\n");
    EXPECT_EQ(window.GetWidth(), 1024);
    EXPECT_EQ(window.GetHeight(), 768);
    EXPECT_EQ(Size().x, 1024);
    EXPECT_EQ(Size().y, 768);
    EXPECT_EQ(Position().x, before.x);
    EXPECT_EQ(Position().y, before.y);
}

TEST_F(WindowTest, ScreenAndClientCoordinates)
{
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    const SDL_Point origin = Position();
    int x = 0;
    int y = 0;
    // ScreenToClient subtracts the window's position and ClientToScreen adds it; neither clamps to
    // the client area, so (-5, 600) converts too.
    window.ScreenToClient(origin.x + 10, origin.y + 8, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 8);
    window.ClientToScreen(-5, 600, &x, &y);
    EXPECT_EQ(x, origin.x - 5);
    EXPECT_EQ(y, origin.y + 600);

    // A null output is an assertion failure; stderr is captured so its report stays out of the
    // test output.
    CaptureStderr();
    EXPECT_THROW(window.ScreenToClient(1, 2, nullptr, &y), Velk::Exception::Assertion);
    EXPECT_THROW(window.ClientToScreen(1, 2, &x, nullptr), Velk::Exception::Assertion);
    GetCapturedStderr();
}

TEST_F(WindowTest, ItHasTheFocusAndACloseRequestOnlyAsks)
{
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    ForwardingPolicy policy(window);
    ASSERT_TRUE(policy.PumpUntil([&] { return policy.Received(WINDOW_MESSAGE_ACTIVATE); }));
    for (const WindowMessage& message : policy.messages)
    {
        if (message.type == WINDOW_MESSAGE_ACTIVATE)
        {
            // Every activation seen so far says active.
            EXPECT_TRUE(message.active);
        }
    }
    EXPECT_TRUE(window.IsActive());

    X11Requests::RequestClose(Handle());
    ASSERT_TRUE(policy.PumpUntil([&] { return policy.Received(WINDOW_MESSAGE_CLOSE); }));
    // Let SDL post anything it would after a close.
    policy.PumpUntil([] { return false; }, 200);
    // A close request arrives as a message but neither quits nor hides the window.
    EXPECT_FALSE(policy.quit);
    EXPECT_TRUE(SDL_GetWindowFlags(Handle()) & SDL_WINDOW_SHOWN);
}

TEST_F(WindowTest, ModesAndAspectComeFromTheWindowsDevice)
{
    SdlGameRenderWindow& window = OpenWindow(800, 600, 0);
    const VideoDevice& device = gVideoSystem->GetDevice(0);
    EXPECT_EQ(window.GetAvailableResolutions(), device.GetAvailableResolutions());
    const SDL_Rect display = DisplayBounds();
    // Xvfb has one display mode, so the list is just the display's size as "WxH".
    EXPECT_EQ(window.GetAvailableResolutions(),
              std::vector<std::string>{Velk::Sprintf("%dx%d", display.w, display.h)});
    // Xvfb reports no physical size.
    EXPECT_FLOAT_EQ(window.GetPixelAspect(), 1.0f);
    // The base class's answer agrees with the SDL window's.
    EXPECT_FLOAT_EQ(window.GameRenderWindow::GetPixelAspect(), 1.0f);
}

TEST_F(WindowTest, ItHasAnIcon)
{
    OpenWindow(800, 600, 0);
    std::vector<unsigned long> icon = X11Requests::ReadIcon(Handle());
    // The icon property holds its width and height, then 32 by 32 pixels.
    ASSERT_EQ(icon.size(), 2u + 32 * 32);
    EXPECT_EQ(icon[0], 32u);
    EXPECT_EQ(icon[1], 32u);
    // Transparent corners, an opaque middle (32-bit values in longs).
    EXPECT_EQ((icon[2] >> 24) & 0xFF, 0u);
    // Pixel (16, 16) sits at index 2 + 16 * 32 + 16, with its alpha in bits 24 to 31.
    EXPECT_EQ((icon[2 + 16 * 32 + 16] >> 24) & 0xFF, 255u);
}

TEST_F(WindowTest, ItOwnsAnOpenGl33CoreContext)
{
    SdlGameRenderWindow& window = OpenWindow(64, 48, 0);
    ASSERT_NE(window.GetGLContext(), nullptr);
    ASSERT_EQ(SDL_GL_MakeCurrent(Handle(), window.GetGLContext()), 0) << SDL_GetError();
    // epoxy reports version 3.3 as 33.
    EXPECT_GE(epoxy_gl_version(), 33);
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // (10, 10) lies inside the 64 by 48 window, and for a buffer that was only cleared the
    // bottom-up row order of glReadPixels makes no difference.
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 of 255 is 127.5, so either 127 or 128 passes.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
}

} // namespace
