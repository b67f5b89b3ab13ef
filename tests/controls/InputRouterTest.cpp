// The input router on plain actor trees: which controls it reaches, how
// NEXT and PREVIOUS, clicks and the pointer move the focus, which channel
// each control hears an event on, the input lock, and controls that change
// or go away under it.
#include "ControlTestSupport.hpp"

#include "core/StringUtils.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"

#include <sstream>

namespace ControlTests
{
namespace
{

// A button of 80 x 30 at (x, y), with extra fields.
std::string B(const std::string& name, int x, int y, const std::string& fields = "")
{
    return Sprintf("\"Velk::Button\" { Name \"%s\" Position [ %d %d ] Size [ 80 30 ] %s }",
                   name.c_str(), x, y, fields.c_str());
}

// A scene over the whole screen holding the controls.
std::string S(const std::string& name, const std::string& fields,
              const std::vector<std::string>& children)
{
    std::string text = Sprintf("\"Velk::Scene\" { Name \"%s\" Size [ 640 480 ] %s Actors [ ",
                               name.c_str(), fields.c_str());
    for (const std::string& child : children)
        text += child + " ";
    return text + "] }";
}

// A graphic that holds others and is no control.
std::string Plain(const std::vector<std::string>& children)
{
    std::string text = "\"Velk::Visual\" { Name \"picture\" Size [ 640 480 ] Actors [ ";
    for (const std::string& child : children)
        text += child + " ";
    return text + "] }";
}

struct RouterCase
{
    const char* description;
    std::vector<std::string> tree;
    // The collected controls, front-most first.
    const char* collected;
    // Steps, each "action => focus after it" (an empty focus: none):
    // "next", "previous", "move X Y", "click", "focus NAME", "kill",
    // "hover stays" (the pointer stops moving the focus).
    std::vector<std::string> steps;
};

// Test names carry the description.
void PrintTo(const RouterCase& test, std::ostream* out)
{
    *out << test.description;
}

const RouterCase routerCases[] = {
    {"a button under a graphic that is no control is never reached",
     {Plain({B("hidden", 10, 10)}), B("seen", 200, 10)},
     "seen",
     {"next => seen", "next => seen", "move 20 20 => seen", "click => seen", "focus hidden => "}},
    {"a transparent panel hides its buttons from input",
     {S("panel", "Transparent true", {B("a", 10, 10), B("b", 10, 50)}), B("c", 200, 10)},
     "c",
     {"next => c", "next => c", "move 20 20 => c", "click => c", "move 210 20 => c",
      "move 20 60 => "}},
    {"an invisible panel hides its buttons",
     {S("panel", "Visible false", {B("a", 10, 10)}), B("b", 200, 10)},
     "b",
     {"previous => b", "previous => b"}},
    {"nested controls come before their scene, the front-most first",
     {S("panel", "", {B("a", 10, 10), B("b", 10, 50)}), B("c", 200, 10)},
     "a b panel c",
     {"next => a", "next => b", "next => c", "next => a", "previous => c", "previous => b"}},
    {"NEXT cycles only through the controls in front of and including a modal dialog",
     {S("dialog", "Modal true", {B("yes", 10, 10), B("no", 10, 50)}), B("behind", 200, 10)},
     "yes no dialog behind",
     {"next => yes", "next => no", "next => yes", "previous => no", "previous => yes",
      "focus behind => ", "move 210 20 => ", "click => ", "move 20 60 => no"}},
    {"disabled buttons and the buttons of a disabled scene are passed over",
     {B("off", 10, 10, "Enabled false"), S("panel", "Enabled false", {B("inner", 10, 50)}),
      B("on", 200, 10)},
     "off inner panel on",
     {"next => on", "next => on", "move 210 20 => on", "move 20 20 => ", "focus inner => "}},
    {"the default focus prefers a defaultFocus control",
     {B("first", 10, 10), B("preferred", 200, 10, "DefaultFocus true")},
     "first preferred",
     {"next => preferred", "next => first"}},
    {"the first control ever focused scores no more than the never-focused ones",
     {B("first", 10, 10), B("preferred", 200, 10, "DefaultFocus true")},
     "first preferred",
     {"focus first => first", "kill => ", "next => preferred"}},
    {"a later focus outweighs the defaultFocus preference, ties go to the front",
     {B("first", 10, 10, "DefaultFocus true"), B("second", 200, 10), B("third", 400, 10)},
     "first second third",
     {"focus second => second", "focus third => third", "kill => ", "next => first",
      "focus second => second", "focus third => third", "kill => ", "previous => third"}},
    {"the pointer moves the focus and takes it away over empty space",
     {B("a", 10, 10), B("b", 200, 10)},
     "a b",
     {"move 20 20 => a", "move 30 25 => a", "move 210 20 => b", "move 300 300 => ", "next => b",
      "move 300 310 => b", "move 20 20 => a", "move 300 300 => "}},
    // (Skins without a press: a click holds no input back.)
    {"without hover moving the focus, only clicks take it",
     {B("a", 10, 10, "VisualName \"NoPress\""), B("b", 200, 10, "VisualName \"NoPress\"")},
     "a b",
     {"hover stays => ", "move 20 20 => ", "click => a", "move 210 20 => a", "click => b",
      "move 300 300 => b", "click => b"}},
};

class RouterRules : public ControlTest, public testing::WithParamInterface<RouterCase>
{
protected:
    void Load(const std::vector<std::string>& tree)
    {
        std::string text = "\"Velk::RootScene\" { Size [ 640 480 ] Actors [ ";
        for (const std::string& child : tree)
            text += child + " ";
        text += "] }";
        MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
        ITextArchive archive(stream, "tree");
        root.ReadFromArchive(archive);
        root.Update(0);
    }

    Control* Find(const std::string& name) { return dynamic_cast<Control*>(root.FindChild(name)); }

    void Run(const std::string& action)
    {
        std::istringstream words(action);
        std::string verb;
        words >> verb;
        if (verb == "next" || verb == "previous")
            Press(ToUpper(verb));
        else if (verb == "click")
            Click();
        else if (verb == "kill")
            router.SetFocus(nullptr);
        else if (verb == "hover")
            router.SetHoverMovesFocus(false);
        else if (verb == "move")
        {
            float x = 0.0f;
            float y = 0.0f;
            words >> x >> y;
            MovePointer(x, y);
        }
        else if (verb == "focus")
        {
            std::string name;
            words >> name;
            Control* control = Find(name);
            ASSERT_NE(control, nullptr) << name;
            control->SetFocus();
            Frame();
        }
        else
            FAIL() << "unknown step " << action;
    }
};

TEST_P(RouterRules, CollectAndMoveTheFocus)
{
    const RouterCase& test = GetParam();
    Load(test.tree);
    std::string collected;
    for (Control* control : router.Collect())
        collected += (collected.empty() ? "" : " ") + control->GetName();
    EXPECT_EQ(collected, test.collected);

    for (const std::string& step : test.steps)
    {
        const size_t arrow = step.find(" => ");
        ASSERT_NE(arrow, std::string::npos) << step;
        Run(step.substr(0, arrow));
        EXPECT_EQ(FocusName(), step.substr(arrow + 4)) << "after " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, RouterRules, testing::ValuesIn(routerCases),
                         [](const testing::TestParamInfo<RouterCase>& info)
                         {
                             std::string name;
                             for (char c : std::string(info.param.description))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// The focused control hears an event first; then every control that wants
// input hears it as modal input up to the first modal control, and as
// other input all the way.
TEST_F(ControlTest, ChannelsFollowTheFocusAndTheFirstModalControl)
{
    Scene& dialog = Add<Scene>(root, "dialog", Vector2(0.0f, 0.0f), Vector2(300.0f, 300.0f));
    dialog.SetModal(true);
    AddRecording(dialog, "yes", Vector2(10.0f, 10.0f));
    RecordingControl& behind = AddRecording(root, "behind", Vector2(400.0f, 10.0f));
    AddRecording(root, "off", Vector2(400.0f, 100.0f)).SetEnabled(false);
    Frame();

    Press("NEXT");
    EXPECT_EQ(TakeLog(),
              (Log{"yes set focus", "yes focused", "yes modal", "yes other", "behind other"}));

    // A control behind the dialog that holds the focus keeps hearing it
    // first until the next update takes the focus away.
    behind.SetFocusable(true);
    router.SetFocus(&behind);
    EXPECT_EQ(FocusName(), "behind");
    TakeLog();
    input.SetEvents({Virtual(INPUT_BUTTON_DOWN, "CANCEL")});
    router.Dispatch(input);
    EXPECT_EQ(TakeLog(), (Log{"behind focused", "yes modal", "yes other", "behind other"}));
    router.Update(frameTime);
    EXPECT_EQ(FocusName(), "");
    EXPECT_EQ(TakeLog(), (Log{"behind kill focus"}));
}

// While the lock lasts, whole frames of events are dropped; the lock counts
// down in the router's updates.
TEST_F(ControlTest, TheLockDropsWholeFramesUntilItRunsOut)
{
    AddRecording(root, "a", Vector2(10.0f, 10.0f));
    Frame();
    router.SetLockTime(50);
    Press("NEXT");
    Press("NEXT");
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(router.GetLockTime(), 10);
    Press("NEXT");
    EXPECT_EQ(TakeLog(), Log{});
    Press("NEXT");
    EXPECT_EQ(FocusName(), "a");
    EXPECT_EQ(TakeLog(), (Log{"a set focus", "a focused", "a modal", "a other"}));
}

// Disabling, hiding or making transparent the focused control takes the
// focus away, with the notice; changing another control does not.
TEST_F(ControlTest, AControlThatStopsTakingInputLosesTheFocus)
{
    struct Change
    {
        const char* what;
        void (*apply)(Control&, bool);
    };
    const Change changes[] = {
        {"enabled", [](Control& c, bool on) { c.SetEnabled(!on); }},
        {"visible", [](Control& c, bool on) { c.SetVisible(!on); }},
        {"transparent", [](Control& c, bool on) { c.SetTransparent(on); }},
    };
    RecordingControl& a = AddRecording(root, "a", Vector2(10.0f, 10.0f));
    RecordingControl& b = AddRecording(root, "b", Vector2(200.0f, 10.0f));
    Frame();
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        a.SetFocus();
        TakeLog();
        change.apply(b, true);
        EXPECT_EQ(FocusName(), "a");
        change.apply(a, true);
        EXPECT_EQ(FocusName(), "");
        EXPECT_EQ(TakeLog(), Log{"a kill focus"});
        change.apply(a, false);
        change.apply(b, false);
        Frame();
    }
}

// A control deleted while the router points at it (focus, hover, or the
// list an event is being routed through) is forgotten, silently.
TEST_F(ControlTest, DeletedControlsAreForgotten)
{
    class Deleting : public Control
    {
    public:
        Control* victim = nullptr;
        int heard = 0;
        void DoModalInput(const InputEvent&) override
        {
            ++heard;
            delete victim;
            victim = nullptr;
        }
    };
    Deleting& deleting = Add<Deleting>(root, "deleting", Vector2(300.0f, 300.0f));
    RecordingControl& a = AddRecording(root, "a", Vector2(10.0f, 10.0f));
    deleting.victim = &a;
    Frame();
    MovePointer(20.0f, 20.0f);
    // The first axis event deleted "a" after it had taken focus and hover.
    EXPECT_EQ(deleting.heard, 2);
    EXPECT_EQ(router.GetFocus(), nullptr);
    EXPECT_EQ(router.GetHovered(0), nullptr);
    EXPECT_EQ(TakeLog(), (Log{"a set focus", "a focused"}));
    EXPECT_EQ(router.Collect().size(), 1u);

    router.SetRoot(&deleting);
    root.actors.Clear();
    EXPECT_EQ(router.GetRoot(), nullptr);
}

} // namespace
} // namespace ControlTests
