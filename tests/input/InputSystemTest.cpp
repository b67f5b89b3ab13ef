// The input system and the players' virtual devices, fed by devices that
// queue what the tests press and move, the way the platform's devices queue
// window messages.
#include "input/InputSystem.hpp"

#include "core/Exception.hpp"
#include "render/ReportSupport.hpp"

#include <gtest/gtest.h>

using namespace Velk;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// Makes the inherited CreateVirtualDevices public so each test can build the players' virtual
// devices right after adding its physical ones.
class TestInputSystem : public InputSystem
{
public:
    using InputSystem::CreateVirtualDevices;
};

// A physical device whose events are queued by the test and published by
// the next update.
class TestDevice : public InputDevice
{
public:
    // Every test device has the mouse and keyboard buttons, whatever its type, and a gamepad adds
    // its own. The axes start at 0; their last two arguments are the ranges 0 to 639 and 0 to 479
    // that virtual axes copy.
    TestDevice(const std::string& type, int index) : InputDevice(type, index)
    {
        for (const char* name : {"LEFT_BUTTON", "RIGHT_BUTTON", "WHEEL_UP", "WHEEL_DOWN", "SPACE"})
            AddButton(name);
        if (type == "GAMEPAD")
            for (const char* name : {"BUTTON_A", "BUTTON_B", "START", "BACK", "DPAD_UP",
                                     "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT"})
                AddButton(name);
        AddAxis("X", 0.0f, 0.0f, 639.0f);
        AddAxis("Y", 0.0f, 0.0f, 479.0f);
    }

    // Last frame's events are always dropped, and the queued ones are dropped even when not
    // published. So an unpublished frame's events never show up later, while the button and axis
    // state already changed when the test pressed or moved.
    void Update(bool publish) override
    {
        events.clear();
        if (publish)
            events = pending;
        pending.clear();
    }

    // The state changes at once; the event waits in pending for the next Update.
    void Press(const std::string& name) { SetButton(name, true, INPUT_BUTTON_DOWN); }
    void Release(const std::string& name) { SetButton(name, false, INPUT_BUTTON_UP); }
    void Move(const std::string& name, float value)
    {
        GetAxis(name)->Change(value);
        pending.emplace_back(INPUT_AXIS_CHANGE, deviceType, deviceIndex, name, 0, value);
    }
    // Adds a component name twice so the device's duplicate-name report can be checked.
    void AddTwice(const std::string& name)
    {
        AddButton(name);
        AddButton(name);
    }

private:
    void SetButton(const std::string& name, bool pressed, InputEventType type)
    {
        GetButton(name)->Change(pressed);
        pending.emplace_back(type, deviceType, deviceIndex, name);
    }

    std::vector<InputEvent> pending;
};

// The size check comes first so the compare offset never wraps below zero. Reports are matched by
// their ending only.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "MOUSE 0 LEFT_BUTTON down" and so on, for comparing whole event lists.
std::vector<std::string> Describe(const std::vector<InputEvent>& events)
{
    // Indexed by the event type, so this table must follow the enum's order from unknown to axis.
    // Axis values are cut to whole numbers: 20.0 prints as 20.
    static const char* const kinds[] = {"unknown", "down", "up", "repeat", "char", "axis"};
    std::vector<std::string> lines;
    for (const InputEvent& event : events)
    {
        std::string line = event.deviceType + " " + std::to_string(event.deviceIndex) + " " +
                           event.componentId + " " + kinds[event.type];
        if (event.type == INPUT_AXIS_CHANGE)
            line += " " + std::to_string(int(event.axisValue));
        lines.push_back(line);
    }
    return lines;
}

class InputSystemTest : public testing::Test
{
protected:
    TestDevice* Add(const std::string& type, int index)
    {
        auto* device = new TestDevice(type, index);
        system.AddDevice(device);
        return device;
    }

    TestInputSystem system;
};

} // namespace

// With the mouse held and SPACE released, the virtual button reads not pressed: the later binding
// decides the state. In the last frame the mouse release makes the up event and the SPACE press
// makes the down event, in that order.
TEST_F(InputSystemTest, LaterBindingGivesTheStateWhileEveryBoundDeviceIsHeard)
{
    system.SetDeviceInputStatus("MOUSE", true);
    system.SetDeviceInputStatus("KEYBOARD", true);
    TestDevice* mouse = Add("MOUSE", 0);
    TestDevice* keyboard = Add("KEYBOARD", 0);
    system.CreateVirtualDevices();
    VirtualInputDevice* player = system.GetVirtualDevice(0);
    // The standard bindings put the left button on BUTTON_A; the space bar
    // comes later in the list.
    player->Bind("BUTTON_A", "KEYBOARD", "SPACE");

    mouse->Press("LEFT_BUTTON");
    keyboard->Press("SPACE");
    system.Update(true);
    EXPECT_TRUE(player->IsButtonPressed("BUTTON_A"));

    keyboard->Release("SPACE");
    system.Update(true);
    EXPECT_FALSE(player->IsButtonPressed("BUTTON_A"));
    EXPECT_TRUE(player->GetButton("BUTTON_A")->prevPressed);
    EXPECT_TRUE(mouse->IsButtonPressed("LEFT_BUTTON"));

    mouse->Release("LEFT_BUTTON");
    keyboard->Press("SPACE");
    system.Update(true);
    EXPECT_TRUE(player->IsButtonPressed("BUTTON_A"));
    EXPECT_EQ(Describe(player->GetEvents()),
              (std::vector<std::string>{"VIRTUAL 0 BUTTON_A up", "VIRTUAL 0 BUTTON_A down"}));
}

// Mouse 1 is added before mouse 0, and its event comes first. So physical events follow device
// order, not index order. Virtual events follow player order; mouse 1's right button reaches
// player 1 as BUTTON_B.
TEST_F(InputSystemTest, FrameListHoldsPhysicalEventsFirstThenVirtualOnesByPlayer)
{
    system.SetDeviceInputStatus("MOUSE", true);
    TestDevice* second = Add("MOUSE", 1);
    TestDevice* first = Add("MOUSE", 0);
    system.CreateVirtualDevices();
    system.GetVirtualDevice(1)->SetEnabled(true);

    second->Press("RIGHT_BUTTON");
    first->Move("X", 20.0f);
    first->Press("LEFT_BUTTON");
    system.Update(true);

    EXPECT_EQ(Describe(system.GetEvents()), (std::vector<std::string>{
                                                "MOUSE 1 RIGHT_BUTTON down",
                                                "MOUSE 0 X axis 20",
                                                "MOUSE 0 LEFT_BUTTON down",
                                                "VIRTUAL 0 X axis 20",
                                                "VIRTUAL 0 BUTTON_A down",
                                                "VIRTUAL 1 BUTTON_B down",
                                            }));
    EXPECT_EQ(system.GetActivePlayerCount(), 2);
}

// The virtual cursor takes the mouse axes' values and ranges. Moving X from 100 to 130 gives a
// delta of 30 and a single event, since Y did not move.
TEST_F(InputSystemTest, VirtualAxesTakeThePhysicalValueAndRange)
{
    system.SetDeviceInputStatus("MOUSE", true);
    TestDevice* mouse = Add("MOUSE", 0);
    system.CreateVirtualDevices();
    VirtualInputDevice* player = system.GetVirtualDevice(0);

    mouse->Move("X", 100.0f);
    mouse->Move("Y", 50.0f);
    system.Update(true);
    EXPECT_EQ(player->GetCursorPos(), Vector2(100.0f, 50.0f));
    EXPECT_EQ(player->GetAxisRange("X"), Vector2(0.0f, 639.0f));
    EXPECT_EQ(player->GetAxisRangeMax("Y"), 479.0f);

    mouse->Move("X", 130.0f);
    system.Update(true);
    EXPECT_EQ(player->GetAxis("X")->GetDelta(), 30.0f);
    ASSERT_EQ(player->GetEvents().size(), 1u);
    EXPECT_TRUE(player->GetEvents()[0].IsVirtualAnyOf2AxesChange("Y", "X"));
    EXPECT_EQ(player->GetEvents()[0].axisValue, 130.0f);
}

// The unpublished frame sets the virtual button but lists no event. The next published frame lists
// none either, because the test device dropped its pending events.
TEST_F(InputSystemTest, UnpublishedFramesFollowStateButDropEvents)
{
    system.SetDeviceInputStatus("MOUSE", true);
    TestDevice* mouse = Add("MOUSE", 0);
    system.CreateVirtualDevices();
    mouse->Press("LEFT_BUTTON");
    system.Update(false);
    EXPECT_TRUE(system.GetEvents().empty());
    EXPECT_TRUE(system.GetVirtualDevice(0)->IsButtonPressed("BUTTON_A"));
    system.Update(true);
    EXPECT_TRUE(system.GetEvents().empty());
}

// Only mouse 1 is plugged, so player 1 starts enabled and player 0 does not. Once player 1 is
// disabled, the physical event is still listed but no player hears it, and none counts as active.
TEST_F(InputSystemTest, DisabledPlayersHearNothing)
{
    system.SetDeviceInputStatus("MOUSE", true);
    TestDevice* second = Add("MOUSE", 1);
    system.CreateVirtualDevices();
    // No mouse 0: the first plugged player is enabled, not player 0.
    EXPECT_FALSE(system.GetVirtualDevice(0)->GetEnabled());
    EXPECT_TRUE(system.GetVirtualDevice(1)->GetPluggedAndEnabled());
    system.GetVirtualDevice(1)->SetEnabled(false);
    second->Press("LEFT_BUTTON");
    system.Update(true);
    EXPECT_EQ(Describe(system.GetEvents()), (std::vector<std::string>{"MOUSE 1 LEFT_BUTTON down"}));
    EXPECT_FALSE(system.GetVirtualDevice(1)->IsButtonPressed("BUTTON_A"));
    EXPECT_EQ(system.GetActivePlayerCount(), 0);
}

// After ClearBindings, only bindings to device types that are never plugged remain, so the
// player's OK and X stay at their defaults.
TEST_F(InputSystemTest, BindingToAnAbsentDeviceTypeDoesNothing)
{
    system.SetDeviceInputStatus("MOUSE", true);
    TestDevice* mouse = Add("MOUSE", 0);
    system.CreateVirtualDevices();
    VirtualInputDevice* player = system.GetVirtualDevice(0);
    player->ClearBindings();
    player->Bind("OK", "WII_REMOTE", "BUTTON_PLUS");
    player->Bind("X", "FINGER", "X");
    mouse->Press("LEFT_BUTTON");
    system.Update(true);
    EXPECT_EQ(Describe(system.GetEvents()), (std::vector<std::string>{"MOUSE 0 LEFT_BUTTON down"}));
    EXPECT_FALSE(player->IsButtonPressed("OK"));
    EXPECT_EQ(player->GetAxisValue("X"), 0.0f);
}

// JUMP is no virtual component, so Bind reports and adds nothing. RETURN binds as a button and Y
// as an axis, though no device here has those components.
TEST_F(InputSystemTest, BindingAnUnknownVirtualComponentPanics)
{
    system.CreateVirtualDevices();
    VirtualInputDevice* player = system.GetVirtualDevice(0);
    const size_t before = player->GetBindings().size();
    EXPECT_TRUE(EndsWith(Testing::ReportOf([&] { player->Bind("JUMP", "KEYBOARD", "SPACE"); }),
                         "Velk::VirtualInputDevice.Bind(): unrecognized input component type"));
    EXPECT_EQ(player->GetBindings().size(), before);
    player->Bind("OK", "KEYBOARD", "RETURN");
    EXPECT_EQ(player->GetBindings().back().isButton, 1);
    player->Bind("Y", "MOUSE", "Y");
    EXPECT_EQ(player->GetBindings().back().isButton, 0);
}

// Player 0 keeps only the mouse, so gamepad 0's START does not reach it. Player 1 takes gamepad 1:
// START gives OK, DPAD_UP gives PREVIOUS, and its X axis sets the cursor to 300.
TEST_F(InputSystemTest, PlayersWithoutAMouseGetTheGamepadsBindings)
{
    system.SetDeviceInputStatus("MOUSE", true);
    system.SetDeviceInputStatus("GAMEPAD", true);
    Add("MOUSE", 0);
    TestDevice* firstPad = Add("GAMEPAD", 0);
    TestDevice* secondPad = Add("GAMEPAD", 1);
    system.CreateVirtualDevices();
    system.GetVirtualDevice(1)->SetEnabled(true);

    firstPad->Press("START");
    secondPad->Press("START");
    secondPad->Press("DPAD_UP");
    secondPad->Move("X", 300.0f);
    system.Update(true);
    // The first player keeps the mouse alone.
    EXPECT_FALSE(system.GetVirtualDevice(0)->IsButtonPressed("OK"));
    VirtualInputDevice* second = system.GetVirtualDevice(1);
    EXPECT_TRUE(second->IsButtonPressed("OK"));
    EXPECT_TRUE(second->IsButtonPressed("PREVIOUS"));
    EXPECT_EQ(second->GetCursorPos().x, 300.0f);
    EXPECT_EQ(second->GetAssociatedDevice("GAMEPAD"), secondPad);
    EXPECT_EQ(Describe(second->GetEvents()),
              (std::vector<std::string>{"VIRTUAL 1 OK down", "VIRTUAL 1 PREVIOUS down",
                                        "VIRTUAL 1 X axis 300"}));
}

TEST_F(InputSystemTest, DeviceRefusesASecondComponentOfOneName)
{
    TestDevice device("KEYBOARD", 0);
    EXPECT_TRUE(EndsWith(Testing::ReportOf([&] { device.AddTwice("SHIFT"); }),
                         "Device \"KEYBOARD\" already contains component \"SHIFT\""));
}

// Input status set before a device is added enables it; GAMEPAD's status was never set. Type names
// are matched case by case, so "gamepad" finds nothing.
TEST_F(InputSystemTest, RegistrationAndInputStatus)
{
    system.SetDeviceInputStatus("KEYBOARD", true);
    TestDevice* keyboard = Add("KEYBOARD", 0);
    TestDevice* pad = Add("GAMEPAD", 0);
    EXPECT_TRUE(keyboard->GetEnabled());
    EXPECT_FALSE(pad->GetEnabled());
    EXPECT_FALSE(system.GetDeviceInputStatus("FINGER"));
    EXPECT_TRUE(system.IsDeviceOfTypePlugged("GAMEPAD"));
    EXPECT_FALSE(system.IsDeviceOfTypePlugged("gamepad"));
    EXPECT_EQ(system.FindDevice("GAMEPAD", 0), pad);
    EXPECT_EQ(system.FindDevice("GAMEPAD", 1), nullptr);

    // Turning the status off also disables the keyboard already registered.
    system.SetDeviceInputStatus("KEYBOARD", false);
    EXPECT_FALSE(keyboard->GetEnabled());
    EXPECT_TRUE(EndsWith(Testing::ReportOf([&] { Add("KEYBOARD", 0); }),
                         "Velk::InputSystem.AddDevice(): physical device of this type and with "
                         "this index is already registered"));

    // A device that went away is no longer found but stays readable.
    system.RemoveDevice(pad);
    EXPECT_FALSE(system.IsDeviceOfTypePlugged("GAMEPAD"));
    EXPECT_FALSE(pad->IsButtonPressed("SPACE"));
    Add("GAMEPAD", 0);
}

// Expected answer of each predicate for one event, each one asked about KEYBOARD A.
struct PredicateCase
{
    InputEventType type;
    const char* device;
    const char* component;
    bool down, repeat, downOrRepeat, up, axis, anyOf3, virtualDown;
};

// Lets googletest print a case readably when a parameterised test fails.
void PrintTo(const PredicateCase& c, std::ostream* out)
{
    *out << "type " << c.type << " " << c.device << " " << c.component;
}

class InputEventPredicateTest : public testing::TestWithParam<PredicateCase>
{
};

// A lower-case name fails every predicate. A VIRTUAL event matches only IsVirtualButtonDown. An
// axis change on A also matches IsAnyOf3AxesChange, since A is its third name. A character event
// matches only IsCharacter.
TEST_P(InputEventPredicateTest, ComparesTypeDeviceAndComponentExactly)
{
    const PredicateCase& c = GetParam();
    const InputEvent event(c.type, c.device, 0, c.component);
    EXPECT_EQ(event.IsButtonDown("KEYBOARD", "A"), c.down);
    EXPECT_EQ(event.IsButtonRepeat("KEYBOARD", "A"), c.repeat);
    EXPECT_EQ(event.IsButtonDownOrRepeat("KEYBOARD", "A"), c.downOrRepeat);
    EXPECT_EQ(event.IsButtonUp("KEYBOARD", "A"), c.up);
    EXPECT_EQ(event.IsAxisChange("KEYBOARD", "A"), c.axis);
    EXPECT_EQ(event.IsAnyOf3AxesChange("KEYBOARD", "X", "Y", "A"), c.anyOf3);
    EXPECT_EQ(event.IsVirtualButtonDown("A"), c.virtualDown);
    EXPECT_EQ(event.IsCharacter(), c.type == INPUT_CHARACTER);
}

INSTANTIATE_TEST_SUITE_P(Events, InputEventPredicateTest,
                         testing::Values(PredicateCase{INPUT_BUTTON_DOWN, "KEYBOARD", "A", true,
                                                       false, true, false, false, false, false},
                                         PredicateCase{INPUT_BUTTON_REPEAT, "KEYBOARD", "A", false,
                                                       true, true, false, false, false, false},
                                         PredicateCase{INPUT_BUTTON_UP, "KEYBOARD", "A", false,
                                                       false, false, true, false, false, false},
                                         PredicateCase{INPUT_AXIS_CHANGE, "KEYBOARD", "A", false,
                                                       false, false, false, true, true, false},
                                         PredicateCase{INPUT_BUTTON_DOWN, "KEYBOARD", "a", false,
                                                       false, false, false, false, false, false},
                                         PredicateCase{INPUT_BUTTON_DOWN, "keyboard", "A", false,
                                                       false, false, false, false, false, false},
                                         PredicateCase{INPUT_BUTTON_DOWN, "VIRTUAL", "A", false,
                                                       false, false, false, false, false, true},
                                         PredicateCase{INPUT_CHARACTER, "KEYBOARD", "", false,
                                                       false, false, false, false, false, false}));
