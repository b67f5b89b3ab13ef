/*
 * Implements Button's click cycle and registers its Text property. DoFocusedInput starts the
 * skin's Press animation and locks the router's input. Update waits until the skin has stopped,
 * then notifies the parent scene and restores the state animation.
 */
#include "controls/Button.hpp"

#include "controls/InputRouter.hpp"
#include "controls/Scene.hpp"
#include "input/InputEvent.hpp"
#include "scene/TypedAnimator.hpp"
#include "text/TextPresenter.hpp"

VELK_DEFINE_CLASS(Velk::Button, "Velk::Button", &Velk::Button::RegisterMembers);

namespace Velk
{

Button::Button()
{
    focusable = true;
}

void Button::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Text", &Button::GetText, &Button::SetText);
    info.DeclareAnimatable("Text", &StringAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'Text' Localizable true }\t]}");
}

void Button::Update(int timeDelta)
{
    if (Visual* visual = GetSkin())
        if (auto* presenter = dynamic_cast<TextPresenter*>(visual->FindTextPresenter()))
            presenter->SetText(text);
    SkinnedControl::Update(timeDelta);
    if (pendingClick && skin && skin->GetStopped())
    {
        pendingClick = false;
        NotifyChange();
        // The scene may have taken the skin away meanwhile.
        PlaySkinAnimation(GetSkinStateMarker());
    }
}

int Button::CalcPressTime()
{
    if (!skin)
        return 0;
    const MarkerCollection& markers = skin->markers;
    const Marker* press = markers.FindByName("Press");
    if (!press)
        return 0;
    const int index = markers.IndexOf(press);
    if (index < 0 || index + 1 >= markers.GetCount())
        return 0;
    const Marker* end = markers.GetItem(index + 1);
    if (!end || (end->GetCommand() != MARKER_STOP && end->GetCommand() != MARKER_DESTROY))
        return 0;
    // Example: Press at frame 10 and a stop marker at frame 25 give FrameToTime(15).
    return FrameToTime(end->GetFrame() - press->GetFrame());
}

void Button::DoFocusedInput(const InputEvent& event)
{
    // With no skin, or with a click still playing, input is ignored, so a click cannot restart its
    // own Press.
    if (!GetSkin() || pendingClick)
        return;
    const bool click = event.IsVirtualButtonDown("OK") ||
                       (event.IsVirtualButtonDown("BUTTON_A") && IsHovered(event.deviceIndex));
    if (!click)
        return;
    skin->PlayAnimation("Press");
    // The lock lasts as long as the press animation, or 0 when its length cannot be measured.
    if (InputRouter* router = GetRouter())
        router->SetLockTime(CalcPressTime());
    clickPlayer = event.deviceIndex;
    pendingClick = true;
}

void Button::NotifyChange()
{
    if (Scene* scene = dynamic_cast<Scene*>(GetParent()))
        scene->OnButtonClick(this);
}

void Button::OnSetFocus()
{
    PlaySkinAnimation("Focus");
}

void Button::OnKillFocus()
{
    // Losing focus returns to the enabled or disabled look.
    PlaySkinAnimation(enabled ? "Normal" : "Disable");
}

void Button::UpdateSkinState()
{
    PlaySkinAnimation(GetSkinStateMarker());
}

} // namespace Velk
