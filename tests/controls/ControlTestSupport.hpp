// What the controls tests share: the engine's input system with the four
// players' virtual devices (no platform devices: a test moves a player's
// pointer by setting the virtual axes and hands the router the frame's
// events, as the main loop does), a router over a root scene, the skin
// scene read from tests/data/controls, and controls that write down what
// they hear.
#pragma once

#include "controls/Button.hpp"
#include "controls/Edit.hpp"
#include "controls/InputRouter.hpp"
#include "controls/RootScene.hpp"
#include "files/BundleSystem.hpp"
#include "input/InputSystem.hpp"
#include "scene/SceneFiles.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace ControlTests
{

using namespace Velk;

class TestInputSystem : public InputSystem
{
public:
    TestInputSystem() { CreateVirtualDevices(); }
    void SetEvents(std::vector<InputEvent> frameEvents) { events = std::move(frameEvents); }
};

// Every call of the router's channels and focus notifications, as
// "name operation" lines in one shared log.
using Log = std::vector<std::string>;

class RecordingControl : public Control
{
public:
    explicit RecordingControl(Log& log) : log(log) {}
    void DoFocusedInput(const InputEvent&) override { Write("focused"); }
    void DoModalInput(const InputEvent&) override { Write("modal"); }
    void DoOtherInput(const InputEvent&) override { Write("other"); }
    void OnSetFocus() override { Write("set focus"); }
    void OnKillFocus() override { Write("kill focus"); }

private:
    void Write(const char* operation) { log.push_back(GetName() + " " + operation); }
    Log& log;
};

// A scene that writes down the notifications it hears, then passes them on
// as any scene does.
class RecordingScene : public Scene
{
public:
    explicit RecordingScene(Log& log) : log(log) {}
    void OnButtonClick(Button* button) override
    {
        log.push_back(GetName() + " click " + button->GetName());
        Scene::OnButtonClick(button);
    }
    void OnEditChange(Edit* edit) override
    {
        log.push_back(GetName() + " edit " + edit->GetText());
        Scene::OnEditChange(edit);
    }
    void OnSliderChange(Slider* slider) override
    {
        log.push_back(GetName() + " slider");
        Scene::OnSliderChange(slider);
    }

private:
    Log& log;
};

inline std::string ControlDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/controls";
}

class ControlTest : public testing::Test
{
protected:
    static constexpr int frameTime = 20;

    void SetUp() override
    {
        BundleSystem::GetInstance()->MountDirectory(ControlDataPath());
        skin.reset(CreateSceneFromFile("Skin.scene"));
        ASSERT_NE(skin, nullptr);
        Graphic::SetSkinActor(skin.get());
        root.SetSize(Vector2(640.0f, 480.0f));
        router.SetRoot(&root);
        router.SetInputSystem(&input);
    }

    void TearDown() override
    {
        root.actors.Clear();
        Graphic::SetSkinActor(nullptr);
        skin.reset();
        BundleSystem::GetInstance()->Unmount(ControlDataPath());
    }

    // A new control of kind T under the parent (at the back of its
    // children), shown from the next frame on.
    template <class T, class... Arguments>
    T& Add(Actor& parent, const std::string& name, Vector2 position,
           Vector2 size = Vector2(80.0f, 30.0f), Arguments&&... arguments)
    {
        T* actor = new T(std::forward<Arguments>(arguments)...);
        actor->SetName(name);
        if (auto* graphic = dynamic_cast<Graphic*>(static_cast<Actor*>(actor)))
        {
            graphic->SetPosition(position);
            graphic->SetSize(size);
        }
        parent.actors.Append(actor);
        return *actor;
    }

    RecordingControl& AddRecording(Actor& parent, const std::string& name, Vector2 position,
                                   bool focusable = true)
    {
        RecordingControl& control =
            Add<RecordingControl>(parent, name, position, Vector2(80.0f, 30.0f), log);
        control.SetFocusable(focusable);
        return control;
    }

    // One frame as the main loop runs it: the events are dispatched, then
    // the router and the scene are updated.
    void Frame(std::vector<InputEvent> events = {}, int timeDelta = frameTime)
    {
        input.SetEvents(std::move(events));
        router.Dispatch(input);
        router.Update(timeDelta);
        root.Update(timeDelta);
    }

    // The player's pointer moves to (x, y): the virtual axes change.
    void MovePointer(float x, float y, int player = 0)
    {
        VirtualInputDevice* device = input.GetVirtualDevice(player);
        device->GetAxis("X")->Change(x);
        device->GetAxis("Y")->Change(y);
        Frame({InputEvent(INPUT_AXIS_CHANGE, kVirtualDeviceType, player, "X", 0, x),
               InputEvent(INPUT_AXIS_CHANGE, kVirtualDeviceType, player, "Y", 0, y)});
    }

    static InputEvent Virtual(InputEventType type, const std::string& component, int player = 0)
    {
        return InputEvent(type, kVirtualDeviceType, player, component);
    }

    void Press(const std::string& component, int player = 0)
    {
        Frame({Virtual(INPUT_BUTTON_DOWN, component, player)});
    }

    // A click of the pointer where it is: BUTTON_A down and up in one frame.
    void Click(int player = 0)
    {
        Frame({Virtual(INPUT_BUTTON_DOWN, "BUTTON_A", player),
               Virtual(INPUT_BUTTON_UP, "BUTTON_A", player)});
    }

    std::string FocusName() const
    {
        return router.GetFocus() ? router.GetFocus()->GetName() : std::string();
    }

    // The log since the last call.
    Log TakeLog()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    TestInputSystem input;
    InputRouter router;
    Log log;
    std::unique_ptr<Actor> skin;
    RootScene root;
};

} // namespace ControlTests
