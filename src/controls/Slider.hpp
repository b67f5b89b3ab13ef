// Slider: a skinned control whose value runs from rangeMin to rangeMax.
// The skin shows the value as a time of its timeline between a pair of
// markers ("NormalLow"/"NormalHigh", "FocusLow"/"FocusHigh" or
// "DisableLow"/"DisableHigh", by state), so its animators place the thumb;
// the skin's "SliderThumb" plays the state animations. The player drags
// along the skin's "Rail", a spline: the value follows the nearest point of
// the rail to the pointer. INCREASE and DECREASE step the value. Every
// write of the value tells the parent scene (OnSliderChange).
#pragma once

#include "controls/Control.hpp"

namespace Velk
{

class Slider : public AnimableClass<Slider, SkinnedControl>
{
public:
    Slider();

    // SkinnedControl's; then the skin's time from the value, and the
    // thumb's update.
    void Update(int timeDelta) override;
    void DoFocusedInput(const InputEvent& event) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void UpdateSkinState() override;
    // The parent, when it is a scene, hears OnSliderChange.
    virtual void NotifyChange();

    // The value at the rail's point nearest to a point on screen; nothing
    // without a rail of some length or with an empty range.
    void SetValueFromPoint(const Vector2& point);
    // The value limited to the range.
    float Clamp(float value) const;

    float GetRangeMin() const { return rangeMin; }
    void SetRangeMin(float value) { rangeMin = value; }
    float GetRangeMax() const { return rangeMax; }
    void SetRangeMax(float value) { rangeMax = value; }
    float GetValue() const { return value; }
    // Stores the value (unclamped) and notifies.
    void SetValue(float newValue);
    float GetStep() const { return step; }
    void SetStep(float value) { step = value; }
    bool GetDragging() const { return dragging; }

    static void RegisterMembers(ClassInfo& info);

private:
    // The skin's "SliderThumb", or null.
    Actor* FindThumb() const;
    void PlayThumbAnimation(const char* markerName);

    float rangeMin = 0.0f;
    float rangeMax = 100.0f;
    float value = 0.0f;
    float step = 1.0f;
    bool dragging = false;
    int dragPlayer = -1;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Slider);
