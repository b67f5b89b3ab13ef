// Sliders with skins from tests/data/controls: the value follows the
// pointer along the skin's curved rail while the player drags, the skin's
// time shows the value between the state's pair of markers, INCREASE and
// DECREASE step within the range; an empty range and a missing, foreign or
// pointless rail leave the value alone.
#include "ControlTestSupport.hpp"

#include "controls/Slider.hpp"
#include "graphics/Spline.hpp"

namespace ControlTests
{
namespace
{

class SliderTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        menu =
            &Add<RecordingScene>(root, "menu", Vector2(0.0f, 0.0f), Vector2(640.0f, 480.0f), log);
        slider = &Add<Slider>(*menu, "slider", origin, Vector2(200.0f, 100.0f));
        Frame();
    }

    // A point of the rail at a fraction of its length, on screen.
    Vector2 RailPoint(float fraction)
    {
        auto* rail = dynamic_cast<Spline*>(slider->GetSkin()->FindChild("Rail"));
        return rail->CalcPoint(fraction * rail->CalcLength()) + origin;
    }

    void Drag(const std::vector<float>& fractions)
    {
        const Vector2 first = RailPoint(fractions.front());
        MovePointer(first.x, first.y);
        Press("BUTTON_A");
        for (float fraction : fractions)
        {
            const Vector2 point = RailPoint(fraction);
            MovePointer(point.x, point.y);
            values.push_back(slider->GetValue());
        }
        Frame({Virtual(INPUT_BUTTON_UP, "BUTTON_A")});
    }

    int SkinTime() { return slider->GetSkin()->GetCurrentTime(); }

    const Vector2 origin{100.0f, 100.0f};
    RecordingScene* menu = nullptr;
    Slider* slider = nullptr;
    std::vector<float> values;
};

TEST_F(SliderTest, DraggingAlongTheCurvedRailSetsTheValue)
{
    Drag({0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f});
    ASSERT_EQ(values.size(), 9u);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], 12.5f * float(i), 1.5f) << "point " << i;
    EXPECT_FALSE(slider->GetDragging());
    EXPECT_EQ(FocusName(), "slider");
    // Every value written told the scene.
    Log heard = TakeLog();
    EXPECT_GE(heard.size(), values.size());
    for (const std::string& line : heard)
        EXPECT_EQ(line, "menu slider");

    // Released, the pointer moves on the slider without changing it.
    const float released = slider->GetValue();
    const Vector2 middle = RailPoint(0.5f);
    MovePointer(middle.x, middle.y);
    EXPECT_EQ(slider->GetValue(), released);
}

// The skin's time is the value's place between the markers of the state:
// "FocusLow" (frame 30) to "FocusHigh" (50) with the focus, "NormalLow"
// (10) to "NormalHigh" (20) without, "DisableLow" (60) to "DisableHigh"
// (70) when disabled. The thumb plays the state.
TEST_F(SliderTest, TheSkinsTimeShowsTheValue)
{
    Actor* thumb = slider->GetSkin()->FindChild("SliderThumb");
    ASSERT_NE(thumb, nullptr);
    slider->SetValue(25.0f);
    Frame();
    EXPECT_EQ(SkinTime(), 500 + 125);
    EXPECT_EQ(thumb->GetCurrentFrame(), 0);
    slider->SetFocus();
    Frame();
    EXPECT_EQ(SkinTime(), 1500 + 250);
    EXPECT_EQ(thumb->GetCurrentFrame(), 5);
    slider->SetValue(140.0f);
    Frame();
    EXPECT_EQ(SkinTime(), 2500);
    slider->SetEnabled(false);
    slider->SetValue(-3.0f);
    Frame();
    EXPECT_EQ(SkinTime(), 3000);
    EXPECT_EQ(thumb->GetCurrentFrame(), 10);
}

TEST_F(SliderTest, IncreaseAndDecreaseStepWithinTheRange)
{
    slider->SetValue(98.0f);
    slider->SetStep(1.5f);
    Press("NEXT");
    TakeLog();
    const struct
    {
        InputEventType type;
        const char* button;
        float value;
    } steps[] = {
        {INPUT_BUTTON_DOWN, "INCREASE", 99.5f},   {INPUT_BUTTON_REPEAT, "INCREASE", 100.0f},
        {INPUT_BUTTON_UP, "INCREASE", 100.0f},    {INPUT_BUTTON_DOWN, "DECREASE", 98.5f},
        {INPUT_BUTTON_REPEAT, "DECREASE", 97.0f},
    };
    for (const auto& step : steps)
    {
        Frame({Virtual(step.type, step.button)});
        EXPECT_FLOAT_EQ(slider->GetValue(), step.value) << step.button << " " << step.type;
    }
    EXPECT_EQ(TakeLog().size(), 4u);
    slider->SetValue(1.0f);
    Frame({Virtual(INPUT_BUTTON_DOWN, "DECREASE")});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.0f);
}

// A range without width takes no value from the pointer and leaves the
// skin's time where it was.
TEST_F(SliderTest, AnEmptyRangeIgnoresDragging)
{
    const struct
    {
        float rangeMin, rangeMax;
    } ranges[] = {{5.0f, 5.0f}, {60.0f, 40.0f}};
    for (const auto& range : ranges)
    {
        SCOPED_TRACE(testing::Message() << range.rangeMin << ".." << range.rangeMax);
        slider->SetRangeMin(range.rangeMin);
        slider->SetRangeMax(range.rangeMax);
        slider->SetValue(50.0f);
        Frame();
        const int time = SkinTime();
        values.clear();
        Drag({0.0f, 0.5f, 1.0f});
        for (float value : values)
            EXPECT_EQ(value, 50.0f);
        EXPECT_EQ(SkinTime(), time);
    }
}

// Without a rail of some length dragging does nothing; the skin is there,
// so INCREASE still steps.
TEST_F(SliderTest, AMissingForeignOrPointlessRailIgnoresDragging)
{
    for (const char* visual : {"NoRail", "RailNotASpline", "ShortRail"})
    {
        SCOPED_TRACE(visual);
        slider->SetVisualName(visual);
        slider->SetValue(10.0f);
        Frame();
        ASSERT_NE(slider->GetSkin(), nullptr);
        MovePointer(150.0f, 150.0f);
        Press("BUTTON_A");
        MovePointer(290.0f, 180.0f);
        EXPECT_EQ(slider->GetValue(), 10.0f);
        EXPECT_TRUE(slider->GetDragging());
        Frame({Virtual(INPUT_BUTTON_UP, "BUTTON_A"), Virtual(INPUT_BUTTON_DOWN, "INCREASE")});
        EXPECT_EQ(slider->GetValue(), 11.0f);
        MovePointer(500.0f, 400.0f);
    }
}

} // namespace
} // namespace ControlTests
