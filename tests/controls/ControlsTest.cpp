// Buttons, edit boxes and scenes with skins from tests/data/controls: the
// press that holds input back and reports the click once, edit boxes typed
// into byte by byte (UTF-8), notifications climbing the scenes, and
// controls whose skin is missing or wrong.
#include "ControlTestSupport.hpp"

#include "render/ReportSupport.hpp"

#include <algorithm>

namespace ControlTests
{
namespace
{

struct PressCase
{
    const char* visual;
    // What the press holds input back for, in milliseconds.
    int lockTime;
    // Frames of 20 ms after the click frame whose events are dropped.
    int droppedFrames;
    // The frame (the click's is 1) whose update reports the click.
    int clickFrame;
};

void PrintTo(const PressCase& test, std::ostream* out)
{
    *out << test.visual;
}

class ButtonPress : public ControlTest, public testing::WithParamInterface<PressCase>
{
};

// A click plays "Press" and holds input for the frames from "Press" to the
// stop (or destroy) marker after it; the scene hears the click once, when
// the press has played, before any input is routed again.
TEST_P(ButtonPress, HoldsInputWhileThePressPlaysThenReportsOnce)
{
    const PressCase& test = GetParam();
    RecordingScene& menu =
        Add<RecordingScene>(root, "menu", Vector2(0.0f, 0.0f), Vector2(640.0f, 480.0f), log);
    Button& ok = Add<Button>(menu, "ok", Vector2(100.0f, 100.0f));
    ok.SetVisualName(test.visual == std::string("Velk::Button") ? "" : test.visual);
    AddRecording(root, "watcher", Vector2(400.0f, 400.0f), false);
    Frame();
    MovePointer(120.0f, 110.0f);
    ASSERT_EQ(FocusName(), "ok");
    ASSERT_NE(ok.GetSkin(), nullptr);
    EXPECT_EQ(ok.GetPlayerIndex(), -1);
    TakeLog();

    int dropped = 0;
    int clickFrame = 0;
    int clicks = 0;
    for (int frame = 1; frame <= 40; ++frame)
    {
        if (frame == 1)
            input.SetEvents(
                {Virtual(INPUT_BUTTON_DOWN, "BUTTON_A"), Virtual(INPUT_BUTTON_UP, "BUTTON_A")});
        else
            input.SetEvents({Virtual(INPUT_BUTTON_DOWN, "CANCEL")});
        router.Dispatch(input);
        if (frame == 1)
        {
            EXPECT_EQ(router.GetLockTime(), test.lockTime);
            EXPECT_TRUE(ok.GetPendingClick());
            if (const Marker* press = ok.GetSkin()->markers.FindByName("Press"))
            {
                EXPECT_EQ(ok.GetSkin()->GetCurrentFrame(), press->GetFrame());
            }
        }
        const Log heard = TakeLog();
        if (frame > 1 && heard.empty())
            ++dropped;
        if (clicks > 0)
        {
            EXPECT_FALSE(heard.empty()) << "input held back after the click, frame " << frame;
        }
        router.Update(frameTime);
        root.Update(frameTime);
        for (const std::string& line : TakeLog())
            if (line == "menu click ok")
            {
                ++clicks;
                clickFrame = frame;
            }
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickFrame, test.clickFrame);
    EXPECT_EQ(dropped, test.droppedFrames);
    EXPECT_EQ(ok.GetPlayerIndex(), 0);
    EXPECT_FALSE(ok.GetPendingClick());
}

INSTANTIATE_TEST_SUITE_P(Skins, ButtonPress,
                         testing::Values(
                             // "Press" at frame 4, stop at 14: 500 ms; the skin stops in the
                             // 25th update, when the lock has run out too.
                             PressCase{"Velk::Button", 500, 24, 25},
                             // Destroyed 4 frames after "Press": 200 ms.
                             PressCase{"PressIntoDestroy", 200, 9, 10},
                             // The marker after "Press" plays on: no hold, the click comes when
                             // the skin stops.
                             PressCase{"PressIntoPlay", 0, 0, 10},
                             // No "Press": the skin is not playing, the click comes at once.
                             PressCase{"NoPress", 0, 0, 1}),
                         [](const testing::TestParamInfo<PressCase>& info)
                         {
                             std::string name = info.param.visual;
                             name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
                             return name;
                         });

// BUTTON_A clicks only while that player's pointer hovers the button; OK
// clicks the focused button wherever the pointer is.
TEST_F(ControlTest, ButtonAClicksUnderThePlayersPointerOkClicksTheFocus)
{
    Button& ok = Add<Button>(root, "ok", Vector2(100.0f, 100.0f));
    Frame();
    MovePointer(300.0f, 300.0f);
    Press("NEXT");
    ASSERT_EQ(FocusName(), "ok");
    Press("BUTTON_A");
    EXPECT_FALSE(ok.GetPendingClick());
    input.GetVirtualDevice(1)->GetAxis("X")->Change(120.0f);
    input.GetVirtualDevice(1)->GetAxis("Y")->Change(110.0f);
    Press("BUTTON_A", 1);
    EXPECT_EQ(FocusName(), "ok");
    EXPECT_FALSE(ok.GetPendingClick());
    Press("OK", 2);
    EXPECT_TRUE(ok.GetPendingClick());
    EXPECT_EQ(ok.GetPlayerIndex(), 2);
    // The skin is the one of the class's name; its size is the default.
    EXPECT_EQ(ok.GetDefaultSize(), Vector2(80.0f, 30.0f));
}

// Without its visual in the skin a control simply has no skin: it takes
// the focus, draws nothing of its own and cannot be clicked or typed into.
TEST_F(ControlTest, AControlWhoseVisualIsMissingHasNoSkin)
{
    RecordingScene& menu =
        Add<RecordingScene>(root, "menu", Vector2(0.0f, 0.0f), Vector2(640.0f, 480.0f), log);
    Button& button = Add<Button>(menu, "button", Vector2(100.0f, 100.0f));
    button.SetVisualName("Missing");
    Edit& edit = Add<Edit>(menu, "edit", Vector2(100.0f, 200.0f));
    edit.SetVisualName("Missing");
    Frame();
    MovePointer(120.0f, 110.0f);
    EXPECT_EQ(FocusName(), "button");
    Click();
    Press("OK");
    Frame({InputEvent(INPUT_CHARACTER, kKeyboardDeviceType, 0, "", 'a')});
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(button.GetSkin(), nullptr);
    EXPECT_FALSE(button.GetPendingClick());
    EXPECT_EQ(router.GetLockTime(), 0);
    EXPECT_EQ(edit.GetText(), "");
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(button.GetDefaultSize(), Vector2(100.0f, 100.0f));

    // A skin found again under another name is used from then on.
    button.SetVisualName("");
    EXPECT_NE(button.GetSkin(), nullptr);
}

TEST_F(ControlTest, ASkinThatIsNotAVisualIsReported)
{
    Button& button = Add<Button>(root, "button", Vector2(100.0f, 100.0f));
    button.SetVisualName("NotAVisual");
    EXPECT_EQ(Testing::AssertionMessageOf([&] { button.GetSkin(); }),
              "Velk::SkinnedControl.GetSkin(): skin \"NotAVisual\" is a Velk::Image, not a "
              "Velk::Visual");
}

// A scene hears its controls' notifications; a modal one keeps them, any
// other passes them on to its parent scene. A control under a plain
// graphic has no scene to tell.
TEST_F(ControlTest, NotificationsClimbTheScenesUpToAModalOne)
{
    struct Case
    {
        bool innerModal;
        bool underGraphic;
        Log expected;
    };
    const Case cases[] = {
        {false, false, {"inner click b", "outer click b", "inner edit x", "outer edit x"}},
        {true, false, {"inner click b", "inner edit x"}},
        {false, true, {}},
    };
    for (const Case& test : cases)
    {
        root.actors.Clear();
        RecordingScene& outer =
            Add<RecordingScene>(root, "outer", Vector2(0.0f, 0.0f), Vector2(640.0f, 480.0f), log);
        RecordingScene& inner =
            Add<RecordingScene>(outer, "inner", Vector2(0.0f, 0.0f), Vector2(640.0f, 480.0f), log);
        inner.SetModal(test.innerModal);
        Actor* parent = &inner;
        if (test.underGraphic)
            parent = &Add<Visual>(inner, "plain", Vector2(0.0f, 0.0f));
        Button& b = Add<Button>(*parent, "b", Vector2(0.0f, 0.0f));
        Edit& edit = Add<Edit>(*parent, "e", Vector2(0.0f, 100.0f));
        TakeLog();
        b.NotifyChange();
        edit.SetText("x");
        edit.SetText("x");
        EXPECT_EQ(TakeLog(), test.expected)
            << "modal " << test.innerModal << ", under a graphic " << test.underGraphic;
    }
}

struct TypingCase
{
    const char* description;
    int maxLength;
    // Bytes typed one character event each; '\b' stands for the BACKSPACE
    // key.
    const char* typed;
    const char* text;
    int changes;
};

void PrintTo(const TypingCase& test, std::ostream* out)
{
    *out << test.description;
}

class EditTyping : public ControlTest, public testing::WithParamInterface<TypingCase>
{
};

TEST_P(EditTyping, TakesWholeLettersAndRemovesThem)
{
    const TypingCase& test = GetParam();
    RecordingScene& form =
        Add<RecordingScene>(root, "form", Vector2(0.0f, 0.0f), Vector2(640.0f, 480.0f), log);
    Edit& edit = Add<Edit>(form, "name", Vector2(10.0f, 10.0f));
    edit.SetMaxLength(test.maxLength);
    Frame();
    for (const char* byte = test.typed; *byte; ++byte)
    {
        if (*byte == '\b')
            Frame({InputEvent(INPUT_BUTTON_DOWN, kKeyboardDeviceType, 0, "BACKSPACE"),
                   InputEvent(INPUT_BUTTON_UP, kKeyboardDeviceType, 0, "BACKSPACE")});
        else
            Frame({InputEvent(INPUT_CHARACTER, kKeyboardDeviceType, 0, "",
                              static_cast<uint8_t>(*byte))});
    }
    EXPECT_EQ(edit.GetText(), test.text);
    EXPECT_EQ(int(TakeLog().size()), test.changes);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, EditTyping,
    testing::Values(
        TypingCase{"TwoByteLetterThenBackspace", 50, "h\xC3\xA9llo\b", "h\xC3\xA9ll", 6},
        TypingCase{"BackspaceRemovesWholeLetters", 50, "a\xE2\x82\xAC\xF0\x9F\x98\x80\b\b", "a", 5},
        TypingCase{"BackspaceOnNothing", 50, "\b", "", 0},
        TypingCase{"ControlCharactersRefused", 50,
                   "a\x01\x09\x1B\x0D\x7F"
                   "b",
                   "a\x7F"
                   "b",
                   3},
        TypingCase{"MaxLengthCountsLetters", 3, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x",
                   "\xC3\xA9\xC3\xA9\xC3\xA9", 3},
        TypingCase{"AFullBoxStillTakesBackspace", 3, "abcd\xC3\xA9\b", "ab", 4},
        TypingCase{"BrokenSequencesRefused", 50,
                   "x\xA9\xC3"
                   "a\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xFF"
                   "y\xC2\x85",
                   "xay", 3},
        TypingCase{"BackspaceDropsAHalfTypedLetter", 50, "ab\xC3\b\xA9", "a", 3}),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.description; });

// In exclusive mode (the default) an edit box types whether or not it has
// the focus; otherwise only while it has it.
TEST_F(ControlTest, ExclusiveEditBoxesTypeWithoutTheFocus)
{
    Edit& exclusive = Add<Edit>(root, "exclusive", Vector2(10.0f, 10.0f));
    Edit& polite = Add<Edit>(root, "polite", Vector2(10.0f, 100.0f));
    polite.SetExclusiveMode(false);
    Frame();
    const auto type = [&](char c)
    { Frame({InputEvent(INPUT_CHARACTER, kKeyboardDeviceType, 0, "", uint8_t(c))}); };
    type('a');
    polite.SetFocus();
    type('b');
    EXPECT_EQ(exclusive.GetText(), "ab");
    EXPECT_EQ(polite.GetText(), "b");
}

} // namespace
} // namespace ControlTests
