// What the message pump makes of SDL's events. The events are pushed into
// SDL's queue by hand (SDL's dummy video driver: no display needed); the
// window tests show real events from the X server arriving the same way.
#include "platform/sdl/SdlMessagePump.hpp"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using namespace Velk::Sdl;

// Records every message it is offered and takes none of them; the pump counts a dispatch whether
// or not the policy takes the message.
class RecordingPolicy : public WindowMessagePolicy
{
public:
    bool HandleWindowMessage(const WindowMessage& message) override
    {
        messages.push_back(message);
        return false;
    }
    // The messages in the order the pump delivered them.
    std::vector<WindowMessage> messages;
};

class MessagePump : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Clears anything SDL queued during initialisation, so each pump here sees only the events
        // this test pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    // Pushes the event and pumps until the queue is empty.
    std::vector<WindowMessage> Pump(SDL_Event event)
    {
        // Each pushed event must make exactly one dispatch. That holds when it produces no message
        // at all, and also when it produces several, as text input does.
        EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        RecordingPolicy policy;
        int dispatched = 0;
        while (PumpMessage(policy) == PUMP_DISPATCHED)
            ++dispatched;
        EXPECT_EQ(dispatched, 1);
        return policy.messages;
    }
};

// Zero-initialises the event, so fields the test does not set read as 0.
SDL_Event WindowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

TEST_F(MessagePump, WindowEventsBecomeWindowMessages)
{
    struct Case
    {
        Uint8 kind;
        int data1;
        int data2;
        WindowMessageType type;
        bool active;
        int x;
        int y;
    } cases[] = {
        {SDL_WINDOWEVENT_CLOSE, 0, 0, WINDOW_MESSAGE_CLOSE, false, 0, 0},
        {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, WINDOW_MESSAGE_ACTIVATE, true, 0, 0},
        {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, WINDOW_MESSAGE_ACTIVATE, false, 0, 0},
        {SDL_WINDOWEVENT_MOVED, -120, 35, WINDOW_MESSAGE_MOVE, false, -120, 35},
        {SDL_WINDOWEVENT_DISPLAY_CHANGED, 1, 0, WINDOW_MESSAGE_MOVE_SIZE_END, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<WindowMessage> messages = Pump(WindowEvent(c.kind, c.data1, c.data2));
        ASSERT_EQ(messages.size(), 1u) << int(c.kind);
        EXPECT_EQ(messages[0].type, c.type) << int(c.kind);
        EXPECT_EQ(messages[0].active, c.active) << int(c.kind);
        EXPECT_EQ(messages[0].x, c.x) << int(c.kind);
        EXPECT_EQ(messages[0].y, c.y) << int(c.kind);
    }
}

TEST_F(MessagePump, WindowEventsOfNoInterestAreTakenAndDropped)
{
    // Exposure, resizing and clipboard changes are consumed and dispatched, but none reaches the
    // policy.
    EXPECT_TRUE(Pump(WindowEvent(SDL_WINDOWEVENT_EXPOSED)).empty());
    EXPECT_TRUE(Pump(WindowEvent(SDL_WINDOWEVENT_RESIZED, 640, 480)).empty());
    SDL_Event clipboard{};
    clipboard.type = SDL_CLIPBOARDUPDATE;
    EXPECT_TRUE(Pump(clipboard).empty());
}

TEST_F(MessagePump, KeysCarrySdlCodesModifiersAndRepeat)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_F4;
    event.key.keysym.scancode = SDL_SCANCODE_F4;
    event.key.keysym.mod = KMOD_LALT;
    // The SDL key code, scan code and modifier mask pass through unchanged, and a nonzero repeat
    // count becomes a true repeat flag.
    event.key.repeat = 1;
    std::vector<WindowMessage> down = Pump(event);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].type, WINDOW_MESSAGE_KEY_DOWN);
    EXPECT_EQ(down[0].keyCode, SDLK_F4);
    EXPECT_EQ(down[0].scanCode, SDL_SCANCODE_F4);
    EXPECT_EQ(down[0].modifiers, KMOD_LALT);
    EXPECT_TRUE(down[0].repeat);

    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.mod = KMOD_NONE;
    event.key.repeat = 0;
    std::vector<WindowMessage> up = Pump(event);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, WINDOW_MESSAGE_KEY_UP);
    EXPECT_EQ(up[0].keyCode, SDLK_RETURN);
    EXPECT_FALSE(up[0].repeat);
}

TEST_F(MessagePump, TextBecomesOneCharacterMessagePerUtf8Byte)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // "A", e acute (2 bytes), the euro sign (3 bytes).
    std::strcpy(event.text.text, "A\xC3\xA9\xE2\x82\xAC");
    std::vector<WindowMessage> messages = Pump(event);

    const uint8_t expected[] = {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    ASSERT_EQ(messages.size(), sizeof(expected));
    for (size_t i = 0; i < sizeof(expected); ++i)
    {
        EXPECT_EQ(messages[i].type, WINDOW_MESSAGE_CHARACTER);
        EXPECT_EQ(messages[i].character, expected[i]) << i;
    }
}

TEST_F(MessagePump, MouseButtonsMotionAndWheel)
{
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    // The click count and the position travel with a button message.
    button.button.clicks = 2;
    button.button.x = 17;
    button.button.y = 230;
    std::vector<WindowMessage> down = Pump(button);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].type, WINDOW_MESSAGE_BUTTON_DOWN);
    EXPECT_EQ(down[0].button, SDL_BUTTON_RIGHT);
    EXPECT_EQ(down[0].clicks, 2);
    EXPECT_EQ(down[0].x, 17);
    EXPECT_EQ(down[0].y, 230);

    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_LEFT;
    std::vector<WindowMessage> up = Pump(button);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, WINDOW_MESSAGE_BUTTON_UP);
    EXPECT_EQ(up[0].button, SDL_BUTTON_LEFT);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 400;
    motion.motion.y = 3;
    std::vector<WindowMessage> moved = Pump(motion);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].type, WINDOW_MESSAGE_MOUSE_MOVE);
    EXPECT_EQ(moved[0].x, 400);
    EXPECT_EQ(moved[0].y, 3);

    // A flipped wheel reports its steps the other way round.
    struct Case
    {
        Uint32 direction;
        int x;
        int y;
        int expectedX;
        int expectedY;
    } wheels[] = {
        {SDL_MOUSEWHEEL_NORMAL, 0, 2, 0, 2},
        {SDL_MOUSEWHEEL_NORMAL, -1, 0, -1, 0},
        {SDL_MOUSEWHEEL_FLIPPED, 1, -3, -1, 3},
    };
    for (const Case& c : wheels)
    {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.direction = c.direction;
        wheel.wheel.x = c.x;
        wheel.wheel.y = c.y;
        std::vector<WindowMessage> messages = Pump(wheel);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, WINDOW_MESSAGE_WHEEL);
        EXPECT_EQ(messages[0].x, c.expectedX);
        EXPECT_EQ(messages[0].y, c.expectedY);
    }
}

TEST_F(MessagePump, QuitIsReportedToTheCallerNotThePolicy)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    RecordingPolicy policy;
    // Quit is returned to the caller and never becomes a message; the call after it finds the
    // queue empty.
    EXPECT_EQ(PumpMessage(policy), PUMP_QUIT);
    EXPECT_TRUE(policy.messages.empty());
    EXPECT_EQ(PumpMessage(policy), PUMP_EMPTY);
}

TEST_F(MessagePump, EventsArriveInQueueOrder)
{
    SDL_Event gained = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event moved = WindowEvent(SDL_WINDOWEVENT_MOVED, 5, 6);
    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    for (SDL_Event* event : {&gained, &moved, &close})
        ASSERT_EQ(SDL_PushEvent(event), 1);
    RecordingPolicy policy;
    // Draining until empty delivers the three messages in the order their events were pushed.
    while (PumpMessage(policy) != PUMP_EMPTY)
    {
    }
    ASSERT_EQ(policy.messages.size(), 3u);
    EXPECT_EQ(policy.messages[0].type, WINDOW_MESSAGE_ACTIVATE);
    EXPECT_EQ(policy.messages[1].type, WINDOW_MESSAGE_MOVE);
    EXPECT_EQ(policy.messages[2].type, WINDOW_MESSAGE_CLOSE);
}

} // namespace
