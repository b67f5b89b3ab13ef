/*
 * Defines the default answers a control gives the input router and registers the properties of
 * Control and SkinnedControl with the class system.
 */
#include "input/Control.hpp"

#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Control, "Velk::Control", &Velk::Control::RegisterMembers);
VELK_DEFINE_CLASS(Velk::SkinnedControl, "Velk::SkinnedControl",
                  &Velk::SkinnedControl::RegisterMembers);

namespace Velk
{

Control::Control() = default;

bool Control::WantFocus()
{
    // focusable defaults to false, so a control takes focus only after something sets it, and
    // never while it is disabled or transparent.
    return focusable && enabled && !transparent;
}

bool Control::WantInput()
{
    // Unlike WantFocus, this ignores focusable: any enabled, non-transparent control takes input.
    return enabled && !transparent;
}

void Control::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Transparent", &Control::GetTransparent, &Control::SetTransparent);
    info.AddProperty("Enabled", &Control::GetEnabled, &Control::SetEnabled);
    // Enabled is the only property registered here as animatable, and a bool animator drives it.
    info.DeclareAnimatable("Enabled", &BoolAnimator::GetStaticClassInfo());
    info.AddProperty("DefaultFocus", &Control::GetDefaultFocus, &Control::SetDefaultFocus);
    info.AddProperty("Modal", &Control::GetModal, &Control::SetModal);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::BoolProperty' { Name 'Transparent' }\t\t"
                     "'Metadata::BoolProperty' { Name 'Enabled' }\t\t"
                     "'Metadata::BoolProperty' { Name 'DefaultFocus' }\t\t"
                     "'Metadata::BoolProperty' { Name 'Modal' } \t]}");
}

void SkinnedControl::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("VisualName", &SkinnedControl::GetVisualName,
                     &SkinnedControl::SetVisualName);
    info.AddProperty("SuppressSkin", &SkinnedControl::GetSuppressSkin,
                     &SkinnedControl::SetSuppressSkin);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'VisualName' }\t\t"
                     "'Metadata::BoolProperty' { Name 'SuppressSkin' } \t]}");
}

} // namespace Velk
