// The SDL input system without a display: the window's messages are made
// here the way the message pump makes them from SDL's events, and game
// controllers are SDL's virtual joysticks, plugged in, pressed, moved and
// pulled out through SDL's own event queue. Real X input is shown by the
// script test that types into a game's window.
#include "platform/sdl/SdlInputSystem.hpp"

#include "core/Exception.hpp"
#include "platform/sdl/SdlKeyboard.hpp"
#include "platform/sdl/SdlMessagePump.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace Velk;
using Sdl::WindowMessage;

// Adds nothing to Sdl::InputSystem, so every test here exercises the base class's own handling of
// messages, devices and players.
class TestInputSystem : public Sdl::InputSystem
{
};

// Sets only the type, key code and repeat flag; every other field keeps what WindowMessage's
// default construction gives it.
WindowMessage Key(Sdl::WindowMessageType type, int32_t keyCode, bool repeat = false)
{
    WindowMessage message;
    message.type = type;
    message.keyCode = keyCode;
    message.repeat = repeat;
    return message;
}

// Carries one byte, not a whole character, because the pump sends text one UTF-8 byte per message;
// "é" arrives as 0xC3 and then 0xA9.
WindowMessage Character(uint8_t byte)
{
    WindowMessage message;
    message.type = Sdl::WINDOW_MESSAGE_CHARACTER;
    message.character = byte;
    return message;
}

WindowMessage Button(Sdl::WindowMessageType type, uint8_t button)
{
    WindowMessage message;
    message.type = type;
    message.button = button;
    return message;
}

// Steps go in y. In the mouse test, 1 yields a WHEEL_UP press and release, -2 yields a WHEEL_DOWN
// press and release, and 0 is not taken.
WindowMessage Wheel(int steps)
{
    WindowMessage message;
    message.type = Sdl::WINDOW_MESSAGE_WHEEL;
    message.y = steps;
    return message;
}

WindowMessage Activation(bool active)
{
    WindowMessage message;
    message.type = Sdl::WINDOW_MESSAGE_ACTIVATE;
    message.active = active;
    return message;
}

// "KEYBOARD 0 A down", "MOUSE 0 WHEEL_UP up", "KEYBOARD 0 char 195", ...
std::vector<std::string> Describe(const std::vector<InputEvent>& events)
{
    // Indexed directly by event.type, so the order of this table must follow the numbering of the
    // input event types.
    static const char* const kinds[] = {"unknown", "down", "up", "repeat", "char", "axis"};
    std::vector<std::string> lines;
    for (const InputEvent& event : events)
    {
        std::string line = event.deviceType + " " + std::to_string(event.deviceIndex) + " ";
        // Character events have no component, so the byte is printed in decimal instead; 0xC3
        // becomes "char 195".
        if (event.type == INPUT_CHARACTER)
            line += "char " + std::to_string(event.character);
        else
            line += event.componentId + " " + kinds[event.type];
        lines.push_back(line);
    }
    return lines;
}

class SdlInputSystem : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts and stops SDL's video subsystem, so no SDL state is meant to outlive a
        // test.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        system = std::make_unique<TestInputSystem>();
        // Drops events left in SDL's queue by initialisation or an earlier test. Updating once
        // before any input means a test's first Frame reports only what that test sent, and the
        // device-list flag starts cleared.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        system->Update(true);
    }
    void TearDown() override
    {
        // The input system goes before SDL's video subsystem is shut down.
        system.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Offers each message to the system; returns which were taken.
    std::vector<bool> Send(const std::vector<WindowMessage>& messages)
    {
        // Holds one flag per message, in the order sent: true where HandleWindowMessage took the
        // message.
        std::vector<bool> taken;
        for (const WindowMessage& message : messages)
            taken.push_back(system->HandleWindowMessage(message));
        return taken;
    }

    std::vector<std::string> Frame()
    {
        // Update turns the messages sent since the last frame into events, and GetEvents returns
        // the events of that update alone, as the repeat-only frames below show.
        system->Update(true);
        return Describe(system->GetEvents());
    }

    std::unique_ptr<TestInputSystem> system;
};

// One expected name for one SDL key code; an empty name means the key has none.
struct KeyCase
{
    int32_t keyCode;
    const char* name;
};

// Lets gtest name a failing parameter by its key code and expected name rather than by raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << "key " << c.keyCode << " \"" << c.name << "\"";
}

class SdlKeyNames : public testing::TestWithParam<KeyCase>
{
};

TEST_P(SdlKeyNames, SdlKeysTakeTheClassicKeyNames)
{
    const KeyCase& c = GetParam();
    // The SDL key code is first mapped to a classic virtual key, then named. Left and right
    // variants share a name (both shifts give "SHIFT"), as do keypad Enter and Return. Negative,
    // huge and unlisted codes all give "".
    EXPECT_STREQ(Sdl::Keyboard::KeyName(Sdl::Keyboard::VirtualKeyOf(c.keyCode)), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeyNames,
    testing::Values(
        KeyCase{SDLK_a, "A"}, KeyCase{SDLK_z, "Z"}, KeyCase{SDLK_0, "0"}, KeyCase{SDLK_9, "9"},
        KeyCase{SDLK_KP_0, "NUMPAD_0"}, KeyCase{SDLK_KP_1, "NUMPAD_1"},
        KeyCase{SDLK_KP_9, "NUMPAD_9"}, KeyCase{SDLK_KP_PERIOD, "NUMPAD_DECIMAL"},
        KeyCase{SDLK_KP_DIVIDE, "NUMPAD_DIVIDE"}, KeyCase{SDLK_KP_ENTER, "RETURN"},
        KeyCase{SDLK_RETURN, "RETURN"}, KeyCase{SDLK_LSHIFT, "SHIFT"},
        KeyCase{SDLK_RSHIFT, "SHIFT"}, KeyCase{SDLK_RCTRL, "CONTROL"}, KeyCase{SDLK_LALT, "ALT"},
        KeyCase{SDLK_RALT, "ALT"}, KeyCase{SDLK_CAPSLOCK, "CAPITAL"}, KeyCase{SDLK_F1, "F1"},
        KeyCase{SDLK_F12, "F12"}, KeyCase{SDLK_UP, "UP_ARROW"}, KeyCase{SDLK_PAGEDOWN, "PAGE_DOWN"},
        KeyCase{SDLK_EQUALS, "PLUS"}, KeyCase{SDLK_COMMA, "COMMA"}, KeyCase{SDLK_PRINTSCREEN, ","},
        KeyCase{SDLK_BACKSLASH, "\\"}, KeyCase{SDLK_BACKQUOTE, "`"}, KeyCase{SDLK_SLASH, "/"},
        KeyCase{SDLK_NUMLOCKCLEAR, "NUM_LOCK"},
        // Keys the classic table has no name for.
        KeyCase{SDLK_LGUI, ""}, KeyCase{SDLK_SEMICOLON, ""}, KeyCase{SDLK_QUOTE, ""},
        KeyCase{SDLK_F13, ""}, KeyCase{SDLK_AUDIOPLAY, ""}, KeyCase{0x00E9, ""}, KeyCase{-7, ""},
        KeyCase{0x7FFFFFFF, ""}));

TEST_F(SdlInputSystem, HeldKeyGoesDownRepeatsAndComesUp)
{
    const auto taken = Send({Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, SDLK_a),
                             Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, SDLK_a, true)});
    EXPECT_EQ(taken, (std::vector<bool>{true, true}));
    // The first press and its auto-repeat land in the same frame, as separate down and repeat
    // events.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"KEYBOARD 0 A down", "KEYBOARD 0 A repeat"}));
    InputDevice* keyboard = system->FindDevice("KEYBOARD", 0);
    EXPECT_TRUE(keyboard->IsButtonPressed("A"));
    Send({Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, SDLK_a, true)});
    EXPECT_EQ(Frame(), (std::vector<std::string>{"KEYBOARD 0 A repeat"}));
    // After a frame with only a repeat the key still counts as held in the previous frame, because
    // nothing released it.
    EXPECT_TRUE(keyboard->GetButton("A")->prevPressed);
    Send({Key(Sdl::WINDOW_MESSAGE_KEY_UP, SDLK_a)});
    EXPECT_EQ(Frame(), (std::vector<std::string>{"KEYBOARD 0 A up"}));
    EXPECT_FALSE(keyboard->IsButtonPressed("A"));
}

// A key with no classic name is not taken and makes no key event, yet the character messages it
// produces are still taken and reported.
TEST_F(SdlInputSystem, KeysWithoutANameStillTypeTheirText)
{
    // The Windows key types nothing; a key of a foreign layout types "é",
    // two bytes of UTF-8.
    const auto taken = Send({Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, SDLK_LGUI),
                             Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, 0x00E9), Character(0xC3),
                             Character(0xA9), Key(Sdl::WINDOW_MESSAGE_KEY_UP, 0x00E9),
                             Key(Sdl::WINDOW_MESSAGE_KEY_UP, 0x7FFFFFFF)});
    EXPECT_EQ(taken, (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"KEYBOARD 0 char 195", "KEYBOARD 0 char 169"}));
    // Character events leave the component id empty; Describe relies on this and prints the byte
    // instead.
    EXPECT_TRUE(system->GetEvents()[0].componentId.empty());
}

TEST_F(SdlInputSystem, MouseButtonsAndWheelNotches)
{
    const auto taken =
        Send({Button(Sdl::WINDOW_MESSAGE_BUTTON_DOWN, SDL_BUTTON_LEFT),
              Button(Sdl::WINDOW_MESSAGE_BUTTON_DOWN, SDL_BUTTON_MIDDLE),
              Button(Sdl::WINDOW_MESSAGE_BUTTON_DOWN, SDL_BUTTON_X1), Wheel(1), Wheel(0),
              Button(Sdl::WINDOW_MESSAGE_BUTTON_UP, SDL_BUTTON_LEFT), Wheel(-2)});
    // X1 has no mouse button here and a zero wheel step is no notch, so neither is taken.
    EXPECT_EQ(taken, (std::vector<bool>{true, true, false, true, false, true, true}));
    // A wheel notch is pressed and released within one frame. -2 still yields a single WHEEL_DOWN
    // pair. The first player's events follow all device events: LEFT_BUTTON drives BUTTON_A,
    // WHEEL_UP drives INCREASE and WHEEL_DOWN drives DECREASE, while MIDDLE_BUTTON drives nothing.
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           "MOUSE 0 LEFT_BUTTON down",
                           "MOUSE 0 MIDDLE_BUTTON down",
                           "MOUSE 0 WHEEL_UP down",
                           "MOUSE 0 WHEEL_UP up",
                           "MOUSE 0 LEFT_BUTTON up",
                           "MOUSE 0 WHEEL_DOWN down",
                           "MOUSE 0 WHEEL_DOWN up",
                           "VIRTUAL 0 BUTTON_A down",
                           "VIRTUAL 0 INCREASE down",
                           "VIRTUAL 0 INCREASE up",
                           "VIRTUAL 0 BUTTON_A up",
                           "VIRTUAL 0 DECREASE down",
                           "VIRTUAL 0 DECREASE up",
                       }));
    InputDevice* mouse = system->FindDevice("MOUSE", 0);
    EXPECT_TRUE(mouse->IsButtonPressed("MIDDLE_BUTTON"));
    // The notch was already released within the frame, so the wheel never reads as held.
    EXPECT_FALSE(mouse->IsButtonPressed("WHEEL_UP"));
}

TEST_F(SdlInputSystem, InputQueuedWhileInactiveIsDropped)
{
    Send({Button(Sdl::WINDOW_MESSAGE_BUTTON_DOWN, SDL_BUTTON_LEFT)});
    // Activation changes are not taken, whether the window loses or gains focus.
    EXPECT_EQ(Send({Activation(false)}), (std::vector<bool>{false}));
    Send({Button(Sdl::WINDOW_MESSAGE_BUTTON_UP, SDL_BUTTON_LEFT),
          Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, SDLK_SPACE)});
    // While the window is inactive no events come out, even for input sent before it lost focus.
    EXPECT_TRUE(Frame().empty());
    Send({Key(Sdl::WINDOW_MESSAGE_KEY_UP, SDLK_SPACE)});
    EXPECT_EQ(Send({Activation(true)}), (std::vector<bool>{false}));
    EXPECT_TRUE(Frame().empty());
    // The devices followed all along.
    EXPECT_FALSE(system->FindDevice("MOUSE", 0)->IsButtonPressed("LEFT_BUTTON"));
    // Only input arriving after reactivation is reported again; the SPACE press and release made
    // while inactive left no events.
    Send({Key(Sdl::WINDOW_MESSAGE_KEY_DOWN, SDLK_SPACE)});
    EXPECT_EQ(Frame(), (std::vector<std::string>{"KEYBOARD 0 SPACE down"}));
}

TEST_F(SdlInputSystem, StartsWithKeyboardMouseAndTheFirstPlayer)
{
    // Keyboard and mouse take input from the start; touch does not.
    EXPECT_TRUE(system->GetDeviceInputStatus("KEYBOARD"));
    EXPECT_TRUE(system->GetDeviceInputStatus("MOUSE"));
    EXPECT_FALSE(system->GetDeviceInputStatus("FINGER"));
    EXPECT_TRUE(system->FindDevice("KEYBOARD", 0)->GetEnabled());
    VirtualInputDevice* first = system->GetVirtualDevice(0);
    EXPECT_TRUE(first->GetPluggedAndEnabled());
    // The first player starts plugged, enabled and tied to the real mouse; the second player
    // starts unplugged, so one player is active.
    EXPECT_EQ(first->GetAssociatedDevice("MOUSE"), system->FindDevice("MOUSE", 0));
    EXPECT_FALSE(system->GetVirtualDevice(1)->GetPlugged());
    EXPECT_EQ(system->GetActivePlayerCount(), 1);
    EXPECT_FALSE(system->GetDeviceListChanged());
}

// Controllers: SDL's virtual joysticks with the standard controller layout.
class SdlGamepads : public SdlInputSystem
{
protected:
    // Plugs in a pad; returns SDL's device index.
    int Plug()
    {
        // Zero-initialised, then given the full controller axis and button counts so SDL can
        // present it as a game controller with the standard layout.
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        // SDL returns the new joystick's device index, or a negative value on failure, which the
        // check reports.
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    // Takes SDL's events through the message pump into the input system.
    void Pump()
    {
        // Updating joysticks turns the virtual joystick's changed values into queued SDL events,
        // and the loop then feeds every queued event to the system.
        SDL_JoystickUpdate();
        while (Sdl::PumpMessage(*system) != Sdl::PUMP_EMPTY)
        {
        }
    }
};

TEST_F(SdlGamepads, PlugPressMoveAndUnplug)
{
    const int sdlIndex = Plug();
    // Values can be set on a virtual joystick only through an open handle.
    SDL_Joystick* joystick = SDL_JoystickOpen(sdlIndex);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    Pump();
    // The pad becomes a device only on the update after its plug event has been pumped. The
    // device-list flag is raised for that one update and has cleared by the next.
    system->Update(true);
    EXPECT_TRUE(system->GetDeviceListChanged());
    InputDevice* pad = system->FindDevice("GAMEPAD", 0);
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->GetEnabled());
    EXPECT_EQ(pad->GetAxisRange("LEFT_X"), Vector2(-1.0f, 1.0f));
    system->Update(true);
    EXPECT_FALSE(system->GetDeviceListChanged());

    // The pad is the first player's only when a script binds it: the first
    // player keeps the mouse.
    system->GetVirtualDevice(0)->Bind("OK", "GAMEPAD", "START");
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    Pump();
    // The pad's own events come first, then the first player's OK, driven through the binding just
    // made.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"GAMEPAD 0 START down", "GAMEPAD 0 DPAD_UP down",
                                                 "VIRTUAL 0 OK down"}));
    EXPECT_TRUE(pad->IsButtonPressed("START"));

    // A stick inside its dead zone stays at rest; pushed over, it reads
    // the whole way.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 3000);
    Pump();
    Frame();
    EXPECT_EQ(pad->GetAxisValue("LEFT_X"), 0.0f);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    Pump();
    // The pad's X axis keeps growing while the stick is held, so the 20 ms wait lets the next
    // update move it past this reading.
    const float pointerBefore = pad->GetAxisValue("X");
    SDL_Delay(20);
    const auto moved = Frame();
    EXPECT_EQ(pad->GetAxisValue("LEFT_X"), 1.0f);
    EXPECT_EQ(pad->GetAxisValue("TRIGGER_RIGHT"), 1.0f);
    EXPECT_GT(pad->GetAxisValue("X"), pointerBefore);
    EXPECT_NE(std::find(moved.begin(), moved.end(), "GAMEPAD 0 LEFT_X axis"), moved.end());

    // The handle is closed before the joystick is detached; the removal then shows on the next
    // update after pumping.
    SDL_JoystickClose(joystick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(sdlIndex), 0) << SDL_GetError();
    Pump();
    system->Update(true);
    EXPECT_TRUE(system->GetDeviceListChanged());
    EXPECT_EQ(system->FindDevice("GAMEPAD", 0), nullptr);
    EXPECT_FALSE(system->IsDeviceOfTypePlugged("GAMEPAD"));
    // A script that kept the pad reads it at rest, not freed memory.
    EXPECT_FALSE(pad->GetEnabled());
    // The first player's binding to the absent pad does nothing.
    EXPECT_TRUE(Frame().empty());
}

TEST_F(SdlGamepads, PadsAreNumberedInPluggingOrderAndDriveTheirPlayers)
{
    // Pads get numbers in the order they are plugged: the first is GAMEPAD 0, the second GAMEPAD
    // 1.
    const int first = Plug();
    const int second = Plug();
    Pump();
    system->Update(true);
    ASSERT_NE(system->FindDevice("GAMEPAD", 1), nullptr);
    VirtualInputDevice* player = system->GetVirtualDevice(1);
    EXPECT_TRUE(player->GetPlugged());
    // Plugging a pad plugs the matching player, but that player counts as active only once
    // enabled.
    player->SetEnabled(true);
    EXPECT_EQ(system->GetActivePlayerCount(), 2);

    SDL_Joystick* joystick = SDL_JoystickOpen(second);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    Pump();
    // The second player reacts to its own pad with no binding made here: BACK drives CANCEL.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"GAMEPAD 1 BACK down", "VIRTUAL 1 CANCEL down"}));
    EXPECT_TRUE(player->IsButtonPressed("CANCEL"));

    // The first pad goes; the next one plugged takes its free number.
    SDL_JoystickClose(joystick);
    // With pad 0 gone, the next pad plugged takes number 0 again instead of 2, so both numbers are
    // in use afterwards.
    SDL_JoystickDetachVirtual(first);
    Pump();
    const int third = Plug();
    Pump();
    system->Update(true);
    EXPECT_NE(system->FindDevice("GAMEPAD", 0), nullptr);
    EXPECT_NE(system->FindDevice("GAMEPAD", 1), nullptr);
    // Detaches the pads still attached, so later tests find no leftover virtual joysticks.
    SDL_JoystickDetachVirtual(third);
    SDL_JoystickDetachVirtual(0);
    Pump();
}

} // namespace
