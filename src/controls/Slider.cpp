/*
 * Maps the slider's value onto its skin and back. Each Update picks a low/high marker pair by
 * focus and enabled state and sets the skin's time at the value's share of the way between them,
 * so the skin's animators place the thumb. Dragging turns the pointer into a fraction along the
 * skin's "Rail" spline, and INCREASE/DECREASE add or subtract step. In this file the value is
 * written only in SetValue, which calls NotifyChange for the parent scene.
 */
#include "controls/Slider.hpp"

#include "controls/InputRouter.hpp"
#include "controls/Scene.hpp"
#include "graphics/Spline.hpp"
#include "input/InputEvent.hpp"
#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Slider, "Velk::Slider", &Velk::Slider::RegisterMembers);

namespace Velk
{

Slider::Slider()
{
    // Without focus the slider gets no DoFocusedInput calls, so neither dragging nor stepping
    // would work.
    focusable = true;
}

void Slider::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("RangeMin", &Slider::GetRangeMin, &Slider::SetRangeMin);
    info.DeclareAnimatable("RangeMin", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("RangeMax", &Slider::GetRangeMax, &Slider::SetRangeMax);
    info.DeclareAnimatable("RangeMax", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Value", &Slider::GetValue, &Slider::SetValue);
    info.DeclareAnimatable("Value", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Step", &Slider::GetStep, &Slider::SetStep);
    info.DeclareAnimatable("Step", &FloatAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::FloatProperty' { Name 'RangeMin' }\t\t"
                     "'Metadata::FloatProperty' { Name 'RangeMax' }\t\t"
                     "'Metadata::FloatProperty' { Name 'Value' }\t\t"
                     "'Metadata::FloatProperty' { Name 'Step' }\t]}");
}

float Slider::Clamp(float v) const
{
    if (v < rangeMin)
        return rangeMin;
    if (v > rangeMax)
        return rangeMax;
    return v;
}

void Slider::SetValue(float newValue)
{
    // The value is not clamped here. Stepping clamps before calling; a drag passes the rail
    // fraction mapped onto the range.
    value = newValue;
    NotifyChange();
}

void Slider::NotifyChange()
{
    if (Scene* scene = dynamic_cast<Scene*>(GetParent()))
        scene->OnSliderChange(this);
}

Actor* Slider::FindThumb() const
{
    return skin ? skin->FindChild("SliderThumb") : nullptr;
}

void Slider::PlayThumbAnimation(const char* markerName)
{
    // FindThumb reads the skin field directly, so the skin is fetched through GetSkin first.
    GetSkin();
    if (Actor* thumb = FindThumb())
        thumb->PlayAnimation(std::string(markerName));
}

void Slider::Update(int timeDelta)
{
    SkinnedControl::Update(timeDelta);
    if (!skin)
        return;
    skin->SetSize(GetSize());
    const char* low = "NormalLow";
    const char* high = "NormalHigh";
    // Focus takes precedence over the disabled state.
    if (HasFocus())
    {
        low = "FocusLow";
        high = "FocusHigh";
    }
    else if (!enabled)
    {
        low = "DisableLow";
        high = "DisableHigh";
    }
    const Marker* lowMarker = skin->markers.FindByName(low);
    const Marker* highMarker = skin->markers.FindByName(high);
    // Both markers must exist, and rangeMin < rangeMax keeps the division below away from zero or
    // a negative span.
    if (lowMarker && highMarker && rangeMin < rangeMax)
    {
        const float lowTime = float(FrameToTime(lowMarker->GetFrame()));
        const float highTime = float(FrameToTime(highMarker->GetFrame()));
        // Example: range 0..100, value 25, low marker at time 1000 and high at 2000 give fraction
        // 0.25 and time 1250. A value of 150 is clamped to 100 first, giving fraction 1 and time
        // 2000.
        const float fraction = (Clamp(value) - rangeMin) / (rangeMax - rangeMin);
        skin->SetCurrentTime(int(lowTime + fraction * (highTime - lowTime)));
        // A zero delta applies the new time without advancing the timeline.
        skin->Update(0);
    }
    if (Actor* thumb = FindThumb())
        thumb->Update(timeDelta);
}

void Slider::SetValueFromPoint(const Vector2& point)
{
    if (!skin)
        return;
    auto* rail = dynamic_cast<Spline*>(skin->FindChild("Rail"));
    if (!rail)
        return;
    const float length = rail->CalcLength();
    if (!(length > 0.0f))
        return;
    // The rail's transform up to the skin, which lies on the slider
    // exactly, then the slider's own.
    RenderContext context;
    // The cursor point is brought into rail space through this combined transform, so the offset
    // below is measured along the rail itself.
    context.transform = rail->CalcFullTransformMatrix() * CalcFullTransformMatrix();
    Vector2 local;
    if (!CalcLocalPoint(context, point, local))
        return;
    // Example: an offset of 30 on a rail of length 120 gives 0.25, which with range 0..100 becomes
    // a value of 25.
    const float fraction = rail->CalcOffset(local) / length;
    if (rangeMin < rangeMax)
        SetValue(rangeMin + (rangeMax - rangeMin) * fraction);
}

void Slider::DoFocusedInput(const InputEvent& event)
{
    if (!GetSkin())
        return;
    // A drag starts only when the button goes down over the slider. A release anywhere ends it.
    // dragPlayer keeps the device, so its cursor is followed.
    if (event.IsVirtualButtonDown("BUTTON_A") && IsHovered(event.deviceIndex))
    {
        dragging = true;
        dragPlayer = event.deviceIndex;
    }
    else if (event.IsVirtualButtonUp("BUTTON_A"))
    {
        dragging = false;
    }
    // While dragging, every input event re-reads that device's cursor and sets the value from it.
    if (dragging)
        if (InputRouter* router = GetRouter())
            SetValueFromPoint(router->GetCursorPos(dragPlayer));
    if (event.IsVirtualButtonDownOrRepeat("INCREASE"))
        SetValue(Clamp(value + step));
    else if (event.IsVirtualButtonDownOrRepeat("DECREASE"))
        SetValue(Clamp(value - step));
}

void Slider::OnSetFocus()
{
    PlayThumbAnimation("Focus");
}

void Slider::OnKillFocus()
{
    PlayThumbAnimation("Normal");
    // Ending the drag here stops a drag from outliving focus.
    dragging = false;
}

void Slider::UpdateSkinState()
{
    // The same state marker drives both the skin and the thumb, so they stay in step.
    const char* marker = GetSkinStateMarker();
    PlaySkinAnimation(marker);
    PlayThumbAnimation(marker);
}

} // namespace Velk
