// The application on the tests' Xvfb: one real application per process (it
// is a singleton), started once and driven frame step by frame step with a
// hand-moved clock.
#include "app/Application.hpp"
#include "app/ApplicationListener.hpp"
#include "app/CursorManager.hpp"
#include "controls/RootScene.hpp"
#include "core/Exception.hpp"
#include "core/MemoryManager.hpp"
#include "graphics/Graphic.hpp"
#include "platform/gl/ReferenceImage.hpp"
#include "platform/sdl/SdlApplication.hpp"
#include "platform/sdl/SdlMessagePump.hpp"
#include "render/GameRenderWindow.hpp"
#include "runner/EngineServices.hpp"
#include "scene/Marker.hpp"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{

using namespace Velk;
using testing::HasSubstr;

uint64_t ticks = 0;
uint64_t Counter()
{
    return ticks;
}
uint64_t Frequency()
{
    return 1000000;
}
void Advance(double milliseconds)
{
    ticks += uint64_t(milliseconds * 1000.0 + 0.5);
}

struct CountingListener : ApplicationListener
{
    void OnUpdate(int timeDelta) override
    {
        updates.push_back(timeDelta);
        // The frame's own work, on the hand-moved clock.
        Advance(frameWork);
    }
    void OnClose() override { ++closes; }
    void OnInputDeviceListChange() override { ++deviceChanges; }
    void OnException(std::string report) override { reports.push_back(report); }

    std::vector<int> updates;
    int closes = 0;
    int deviceChanges = 0;
    std::vector<std::string> reports;
    double frameWork = 0.0;
};

// The steps of the platform's main loop: one frame, and the rest before it.
struct LoopSteps : Application
{
    static void Frame(Application& app) { (app.*&LoopSteps::RunFrame)(); }
    static void Rest(Application& app) { (app.*&LoopSteps::RestBeforeFrame)(); }
    static uint32_t RestWanted(const Application& app)
    {
        return (app.*&LoopSteps::GetRestBeforeFrame)();
    }
};

std::string PanicOf(const std::function<void()>& call)
{
    testing::internal::CaptureStderr();
    std::string report = "no failure";
    try
    {
        call();
    }
    catch (const Exception::Generic& failure)
    {
        report = failure.what();
    }
    testing::internal::GetCapturedStderr();
    return report;
}

// Takes the window's pending messages the way the main loop does.
void PumpMessages(Application* app)
{
    auto& sdl = static_cast<Sdl::Application&>(*app);
    while (Sdl::PumpMessage(sdl) != Sdl::PUMP_EMPTY)
    {
    }
}

// Moves the X server's pointer to a point of the window and runs input steps
// until the first player's pointer is there.
void PointAt(Application* app, int x, int y)
{
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(gGameRenderWindow->GetHandle()), x, y);
    for (int attempt = 0; attempt < 400; ++attempt)
    {
        PumpMessages(app);
        app->ProcessInput();
        if (app->GetPointerPosition(0) == Vector2(float(x), float(y)))
            return;
        SDL_Delay(5);
    }
    ADD_FAILURE() << "the pointer never reached " << x << ", " << y;
}

class ApplicationTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The services the runner makes before any script runs.
        CreateEngineServices();
        Application* application = Application::GetInstance();
        EXPECT_THAT(PanicOf([&] { application->Update(); }),
                    HasSubstr("Application is not initialized"));
        application->Startup();
    }

    void SetUp() override
    {
        app = Application::GetInstance();
        app->SetClock(&Counter, &Frequency);
        app->SetListener(&listener);
        app->OnActivate();
    }

    void TearDown() override
    {
        app->SetListener(nullptr);
        app->CleanupRootScene();
        app->CleanupCursorManager();
    }

    Application* app = nullptr;
    CountingListener listener;
};

TEST_F(ApplicationTest, TimeDeltaIsClampedAndShortFramesAddUp)
{
    Advance(120);
    app->Update();
    EXPECT_EQ(app->GetTimeDelta(), 49);
    EXPECT_EQ(listener.updates.back(), 49);

    int total = 0;
    for (int i = 0; i < 10; ++i)
    {
        Advance(0.6);
        app->Update();
        total += app->GetTimeDelta();
    }
    EXPECT_EQ(total, 6);
}

TEST_F(ApplicationTest, DeviceListChangeWithoutListenerIsForgotten)
{
    app->SetListener(nullptr);
    app->OnInputDeviceListChanged();
    app->Update();
    app->SetListener(&listener);
    app->Update();
    EXPECT_EQ(listener.deviceChanges, 0);

    app->OnInputDeviceListChanged();
    app->Update();
    EXPECT_EQ(listener.deviceChanges, 1);
    EXPECT_EQ(listener.updates.size(), 2u);
}

TEST_F(ApplicationTest, CloseRequestOnlyTellsTheListener)
{
    auto& sdl = static_cast<Sdl::Application&>(*app);
    Sdl::WindowMessage close;
    close.type = Sdl::WINDOW_MESSAGE_CLOSE;
    EXPECT_TRUE(sdl.HandleWindowMessage(close));
    EXPECT_EQ(listener.closes, 1);
    EXPECT_FALSE(app->IsTerminating());
    EXPECT_TRUE(listener.updates.empty());
}

TEST_F(ApplicationTest, WindowResolutionScalesTheRootScene)
{
    const IntVector2 base = app->GetBaseResolution();
    app->SetBaseResolution(IntVector2(1024, 768));
    app->SetWindowResolution(IntVector2(1280, 720));
    RootScene* root = app->GetRootScene();
    EXPECT_FLOAT_EQ(root->GetScale().x, 0.9375f);
    EXPECT_FLOAT_EQ(root->GetScale().y, 0.9375f);
    EXPECT_NEAR(root->GetSize().x, 1365.33f, 0.01f);
    EXPECT_FLOAT_EQ(root->GetSize().y, 768.0f);
    EXPECT_EQ(app->GetWindowResolution(), IntVector2(1280, 720));

    app->SetBaseResolution(base);
    app->SetWindowResolution(base);
}

TEST_F(ApplicationTest, ExceptionReportsReachTheListener)
{
    PanicOf([] { VELK_PANIC("the boiler burst"); });
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_THAT(listener.reports[0], HasSubstr("the boiler burst"));
}

TEST_F(ApplicationTest, StatisticsText)
{
    const std::string text = app->FormatStatistics();
    EXPECT_THAT(text, testing::MatchesRegex("Actors: [0-9]+ / [0-9]+\n"
                                            "Threads: [0-9]+\n"
                                            "Memory: [0-9]+\\.[0-9][0-9] of [0-9]+\\.[0-9] Mb\n"
                                            "Textures: [0-9]+\\.[0-9][0-9] of [0-9]+\\.[0-9] Mb\n"
                                            "Sounds: [0-9]+\\.[0-9] of [0-9]+\\.[0-9] Mb\n"
                                            "Draw calls: [0-9]+\n"
                                            "FPS: [0-9]+, ms: [0-9]+\n"
                                            "CPU: [0-9]+%\n"));
    // The heap line carries the main heap's real figures.
    double used = 0, total = 0;
    ASSERT_EQ(
        std::sscanf(text.c_str() + text.find("Memory: "), "Memory: %lf of %lf", &used, &total), 2);
    const double heapSize = double(MemoryManager::GetHeapAllocateSize(nullptr) +
                                   MemoryManager::GetHeapFreeSize(nullptr)) /
                            1048576.0;
    EXPECT_NEAR(total, heapSize, 0.1);
    EXPECT_LE(used, total);
}

TEST_F(ApplicationTest, StatisticsOverlayIsDrawnInWhiteAtTheTopLeft)
{
    // The frame is read back from the screenshot its last frame writes.
    const std::string shot = testing::TempDir() + "statistics.png";
    const auto litPixels = [&](bool show)
    {
        app->SetShowStatistics(show);
        Application::SetFrameLimit(1, shot);
        app->Render();
        Application::SetFrameLimit(0, "");
        app->SetShowStatistics(false);
        Image image;
        EXPECT_TRUE(ReadPng(shot, image));
        int lit = 0;
        for (int y = 0; y < std::min(image.height, 110); ++y)
            for (int x = 0; x < std::min(image.width, 120); ++x)
                lit += ColorDistance(PixelAt(image, x, y), 0xFFFFFFFF) < 64;
        return lit;
    };
    EXPECT_EQ(litPixels(false), 0);
    EXPECT_GT(litPixels(true), 100);
}

// Cursor templates: an actor whose timeline has "Loop" and "FadeOut".
Graphic* MakeCursor(const char* name, bool loop = true, bool fadeOut = true)
{
    auto* cursor = new Graphic;
    cursor->SetName(name);
    int frame = 0;
    for (auto [present, marker] : {std::pair{loop, "Loop"}, std::pair{fadeOut, "FadeOut"}})
        if (present)
        {
            auto* added = new Marker;
            added->SetName(marker);
            added->SetFrame(frame += 10);
            cursor->markers.Append(added);
        }
    return cursor;
}

TEST_F(ApplicationTest, CursorTemplatesNeedBothMarkers)
{
    CursorManager& cursors = *app->GetCursorManager();
    EXPECT_THAT(PanicOf([&] { cursors.RegisterCursor(MakeCursor("a", false, true)); }),
                HasSubstr("Marker 'Loop' not found in cursor"));
    EXPECT_THAT(PanicOf([&] { cursors.RegisterCursor(MakeCursor("b", true, false)); }),
                HasSubstr("Marker 'FadeOut' not found in cursor"));
    const int first = cursors.RegisterCursor(MakeCursor("c"));
    EXPECT_EQ(cursors.RegisterCursor(MakeCursor("d")), first + 1);
}

TEST_F(ApplicationTest, PointingAtAGraphicShowsItsCursorOnce)
{
    CursorManager& cursors = *app->GetCursorManager();
    auto* target = new Graphic;
    target->SetPosition(Vector2(10, 10));
    target->SetSize(Vector2(50, 50));
    app->GetRootScene()->actors.Append(target);
    target->SetCursor(0, MakeCursor("hand"));
    const int id = target->GetCursorId(0);
    ASSERT_NE(id, 0);

    const Vector2 scale = app->GetRootScene()->GetScale();
    PointAt(app, int(30 * scale.x), int(30 * scale.y));
    Advance(10);
    app->Update();
    Advance(10);
    app->Update();
    EXPECT_EQ(cursors.GetCurrentCursor(0), id);
    ASSERT_EQ(cursors.GetInstances(0).size(), 1u);
    const int time = cursors.GetInstances(0)[0]->GetCurrentTime();
    EXPECT_GT(time, 0);

    // Off the graphic: the instance fades out (it has no end of its own, so
    // it stays); back on it, a new instance starts from "Loop".
    PointAt(app, int(500 * scale.x), int(500 * scale.y));
    Advance(10);
    app->Update();
    EXPECT_EQ(cursors.GetCurrentCursor(0), 0);
    EXPECT_EQ(cursors.GetInstances(0).back()->GetCurrentFrame(), 20);
}

// Hover is asked of the scene every frame, not only when the pointer moves:
// a graphic that comes under a still pointer shows its cursor, and one that
// goes takes its cursor along.
TEST_F(ApplicationTest, GraphicsMovingUnderAStillPointerShowTheirCursor)
{
    CursorManager& cursors = *app->GetCursorManager();
    const Vector2 scale = app->GetRootScene()->GetScale();
    PointAt(app, int(30 * scale.x), int(30 * scale.y));
    auto* target = new Graphic;
    target->SetPosition(Vector2(200, 200));
    target->SetSize(Vector2(50, 50));
    app->GetRootScene()->actors.Append(target);
    const std::unique_ptr<Graphic> hand(MakeCursor("hand"));
    target->SetCursor(0, hand.get());
    const int id = target->GetCursorId(0);
    ASSERT_NE(id, 0);
    Advance(10);
    app->Update();
    Advance(10);
    app->Update();
    EXPECT_EQ(cursors.GetCurrentCursor(0), 0);

    target->SetPosition(Vector2(10, 10));
    Advance(10);
    app->Update();
    EXPECT_EQ(cursors.GetCurrentCursor(0), id);

    target->Kill();
    app->GetRootScene()->Sweep();
    Advance(10);
    app->Update();
    EXPECT_EQ(cursors.GetCurrentCursor(0), 0);
}

// The loop sleeps its millisecond before a frame when the last one was
// quicker than that, or when none ran (an inactive window), never spinning;
// after a longer frame it goes on at once.
TEST_F(ApplicationTest, TheLoopSleepsOnlyAfterAQuickFrameOrNone)
{
    LoopSteps::Rest(*app);
    EXPECT_EQ(LoopSteps::RestWanted(*app), 1u);
    listener.frameWork = 0.5;
    LoopSteps::Frame(*app);
    EXPECT_EQ(LoopSteps::RestWanted(*app), 1u);
    listener.frameWork = 5.0;
    LoopSteps::Frame(*app);
    EXPECT_EQ(LoopSteps::RestWanted(*app), 0u);
    LoopSteps::Rest(*app);
    EXPECT_EQ(LoopSteps::RestWanted(*app), 1u);
}

TEST_F(ApplicationTest, PluggingAControllerReachesTheListener)
{
    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&pad);
    ASSERT_GE(index, 0) << SDL_GetError();
    PumpMessages(app);
    app->ProcessInput();
    app->Update();
    EXPECT_EQ(listener.deviceChanges, 1);
    app->ProcessInput();
    app->Update();
    EXPECT_EQ(listener.deviceChanges, 1);

    SDL_JoystickDetachVirtual(index);
    PumpMessages(app);
    app->ProcessInput();
    app->Update();
    EXPECT_EQ(listener.deviceChanges, 2);
}

// Last: the loop it runs leaves the application terminated.
TEST_F(ApplicationTest, NoFramesWhileInactive)
{
    auto& sdl = static_cast<Sdl::Application&>(*app);
    Sdl::WindowMessage focus;
    focus.type = Sdl::WINDOW_MESSAGE_ACTIVATE;
    focus.active = false;
    sdl.HandleWindowMessage(focus);
    EXPECT_FALSE(app->IsActive());
    focus.active = true;
    sdl.HandleWindowMessage(focus);
    EXPECT_TRUE(app->IsActive());
    focus.active = false;
    sdl.HandleWindowMessage(focus);

    // The loop ends at the quit event it finds; no frame ran before it.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(app->MainLoop(), 0);
    EXPECT_TRUE(listener.updates.empty());
    EXPECT_TRUE(app->IsTerminating());
}

// After the game's main function returns, the runner sets the application's
// terminate flag, making the application when the script never did; its
// window then leaves messages alone. Last in the file: it ends the
// application of the process.
TEST(EngineRun, FinishingSetsTheTerminateFlagOfTheApplication)
{
    CreateEngineServices();
    FinishEngineRun();
    ASSERT_TRUE(Application::IsAlive());
    auto& sdl = static_cast<Sdl::Application&>(*Application::GetInstance());
    EXPECT_TRUE(sdl.IsTerminating());
    Sdl::WindowMessage close;
    close.type = Sdl::WINDOW_MESSAGE_CLOSE;
    EXPECT_FALSE(sdl.HandleWindowMessage(close));
}

} // namespace
