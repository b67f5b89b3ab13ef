/*
 * Implements the input side shared by controls and the skin handling of SkinnedControl. Control
 * asks the current InputRouter about focus and hover, and drops focus before changing its enabled,
 * visible or transparent state. SkinnedControl lazily clones a Visual, named after the control,
 * from the skin actor and keeps it sized to the control. It draws, hit-tests and loads resources
 * through that Visual.
 */
#include "controls/Control.hpp"

#include "controls/InputRouter.hpp"
#include "core/StringUtils.hpp"
#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Control, "Velk::Control", &Velk::Control::RegisterMembers);
VELK_DEFINE_CLASS(Velk::SkinnedControl, "Velk::SkinnedControl",
                  &Velk::SkinnedControl::RegisterMembers);

namespace Velk
{

Control::Control() = default;

Control::~Control()
{
    // Lets the router drop its references to this control before the control is destroyed.
    if (InputRouter* router = GetRouter())
        router->Forget(this);
}

InputRouter* Control::GetRouter()
{
    return InputRouter::GetCurrent();
}

bool Control::WantInput()
{
    // Any disabled Control among this one and its ancestors blocks input; ancestors that are not
    // controls are skipped.
    for (Actor* actor = this; actor; actor = actor->GetParent())
        if (const Control* control = dynamic_cast<const Control*>(actor);
            control && !control->enabled)
            return false;
    return true;
}

bool Control::WantFocus()
{
    if (!focusable || !WantInput())
        return false;
    // Every ancestor must also be presented, not only this control.
    for (Actor* actor = this; actor; actor = actor->GetParent())
        if (!actor->IsPresented())
            return false;
    return true;
}

void Control::SetEnabled(bool value)
{
    if (value == enabled)
        return;
    // Any change, either way, drops focus before the new value is stored.
    KillFocus();
    enabled = value;
}

void Control::SetVisible(bool value)
{
    if (value == visible)
        return;
    KillFocus();
    Graphic::SetVisible(value);
}

void Control::SetTransparent(bool value)
{
    if (value == transparent)
        return;
    KillFocus();
    transparent = value;
}

bool Control::IsHovered(int playerIndex) const
{
    const InputRouter* router = GetRouter();
    return router && router->GetHovered(playerIndex) == this;
}

void Control::SetFocus()
{
    if (InputRouter* router = GetRouter())
        router->SetFocus(this);
}

void Control::KillFocus()
{
    // Only the focused control clears the router's focus, so focus held by another control is
    // untouched.
    if (HasFocus())
        GetRouter()->SetFocus(nullptr);
}

bool Control::HasFocus() const
{
    const InputRouter* router = GetRouter();
    return router && router->GetFocus() == this;
}

void Control::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Transparent", &Control::GetTransparent, &Control::SetTransparent);
    info.DeclareAnimatable("Transparent", &BoolAnimator::GetStaticClassInfo());
    info.AddProperty("Enabled", &Control::GetEnabled, &Control::SetEnabled);
    info.DeclareAnimatable("Enabled", &BoolAnimator::GetStaticClassInfo());
    info.AddProperty("DefaultFocus", &Control::GetDefaultFocus, &Control::SetDefaultFocus);
    info.AddProperty("Modal", &Control::GetModal, &Control::SetModal);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::BoolProperty' { Name 'Transparent' }\t\t"
                     "'Metadata::BoolProperty' { Name 'Enabled' }\t\t"
                     "'Metadata::BoolProperty' { Name 'DefaultFocus' }\t\t"
                     "'Metadata::BoolProperty' { Name 'Modal' }\t]}");
}

SkinnedControl::SkinnedControl() = default;

SkinnedControl::~SkinnedControl() = default;

void SkinnedControl::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("VisualName", &SkinnedControl::GetVisualName, &SkinnedControl::SetVisualName);
    info.AddProperty("SuppressSkin", &SkinnedControl::GetSuppressSkin,
                     &SkinnedControl::SetSuppressSkin);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'VisualName' }\t\t"
                     "'Metadata::BoolProperty' { Name 'SuppressSkin' }\t]}");
}

void SkinnedControl::SetEnabled(bool value)
{
    // Compared before the base call, which stores the new value.
    const bool changed = value != enabled;
    Control::SetEnabled(value);
    if (changed)
        UpdateSkinState();
}

void SkinnedControl::SetVisualName(const std::string& value)
{
    if (value == visualName)
        return;
    visualName = value;
    // Dropping the clone makes the next GetSkin look up and clone the newly named visual.
    skin.reset();
}

Visual* SkinnedControl::FindSkinVisual() const
{
    const Actor* skinActor = Graphic::GetSkinActor();
    if (!skinActor)
        return nullptr;
    // The skin is found among the skin actor's direct children by name: the VisualName, or the
    // class name when VisualName is empty.
    const std::string& name = visualName.empty() ? GetClassName() : visualName;
    for (int i = 0; i < skinActor->actors.GetCount(); ++i)
    {
        Actor* child = skinActor->actors.GetItem(i);
        if (!child || child->GetName() != name)
            continue;
        Visual* visual = dynamic_cast<Visual*>(child);
        VELK_ASSERT_MSG(visual != nullptr,
                        Sprintf("Velk::SkinnedControl.GetSkin(): skin \"%s\" is a %s, not a "
                                "Velk::Visual",
                                name.c_str(), child->GetClassName().c_str()));
        return visual;
    }
    return nullptr;
}

Visual* SkinnedControl::GetSkin()
{
    // With SuppressSkin set, no lookup happens, though an existing clone is still returned.
    if (skin || suppressSkin)
        return skin.get();
    const Visual* found = FindSkinVisual();
    if (!found)
        return nullptr;
    // The control owns a private clone of the template. The clone is stored before
    // UpdateSkinState, which calls back into GetSkin through PlaySkinAnimation and finds it
    // cached.
    skin.reset(static_cast<Visual*>(found->CloneRecursive()));
    skin->SetBasePath(Graphic::GetSkinActor()->GetBasePath());
    UpdateSkinState();
    return skin.get();
}

void SkinnedControl::PlaySkinAnimation(const std::string& markerName)
{
    if (Visual* visual = GetSkin())
        visual->PlayAnimation(markerName);
}

const char* SkinnedControl::GetSkinStateMarker() const
{
    // Focus wins over the disabled look.
    if (HasFocus())
        return "Focus";
    return enabled ? "Normal" : "Disable";
}

void SkinnedControl::Update(int timeDelta)
{
    Control::Update(timeDelta);
    Visual* visual = GetSkin();
    if (!visual)
        return;
    visual->SetVisible(true);
    // Bits 1 and 4 belong to the control's own use of its skin.
    visual->SetAttribute(1 | 4, false);
    // On every update the skin is placed at the control's origin with the control's size, so it
    // covers the control exactly.
    visual->SetPosition(Vector2(0.0f, 0.0f));
    visual->SetRotation(0.0f);
    visual->SetScale(Vector2(1.0f, 1.0f));
    visual->SetPivot(Vector2(0.0f, 0.0f));
    visual->SetSize(GetSize());
    visual->Update(timeDelta);
}

void SkinnedControl::RenderInContext(const RenderContext& context)
{
    // The skin is drawn before Actor's own rendering of this control.
    if (!suppressSkin && IsPresented())
        if (Visual* visual = GetSkin())
            visual->RenderInContext(context);
    Actor::RenderInContext(context);
}

void SkinnedControl::AcquireResources()
{
    Control::AcquireResources();
    // GetSkin here may create the skin, whereas ReleaseResources only uses one that already
    // exists.
    if (IsPresented())
        if (Visual* visual = GetSkin())
            visual->AcquireResources();
}

void SkinnedControl::ReleaseResources()
{
    Control::ReleaseResources();
    if (IsPresented() && skin)
        skin->ReleaseResources();
}

bool SkinnedControl::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (IsPresented() && GetHitTestMethod() == HIT_TEST_CONTENTS && !suppressSkin)
        if (Visual* visual = GetSkin())
        {
            // The skin is tested in its own transformed context first; a miss falls back to the
            // control's own test.
            RenderContext skinContext;
            visual->TransformRenderContext(skinContext, context);
            if (visual->HitTestInContext(skinContext, point))
                return true;
        }
    return Control::HitTestInContext(context, point);
}

Vector2 SkinnedControl::GetDefaultSize()
{
    // Reads the template's size without cloning it.
    if (!suppressSkin)
        if (Visual* visual = FindSkinVisual())
            return visual->GetSize();
    return Control::GetDefaultSize();
}

} // namespace Velk
