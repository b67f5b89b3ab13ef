#include "graphics/Visual.hpp"

#include "objects/ClassRegistry.hpp"

VELK_DEFINE_CLASS(Velk::Visual, "Velk::Visual", &Velk::Visual::RegisterMembers);

namespace Velk
{

void Visual::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("ControlClass", &Visual::GetControlClass, &Visual::SetControlClass);
}

Visual::Visual()
{
    SetCompound(true);
}

Graphic* Visual::FindTextPresenter() const
{
    // Looked up by name: text presenters belong to the text library, which
    // builds on this one.
    const ClassInfo* presenterClass =
        ClassRegistry::GetInstance()->FindClass("Velk::TextPresenter");
    if (!presenterClass)
        return nullptr;
    for (int i = 0; i < actors.GetCount(); ++i)
    {
        Actor* child = actors.GetItem(i);
        if (child && child->GetClassInfo()->IsKindOf(presenterClass))
            return dynamic_cast<Graphic*>(child);
    }
    return nullptr;
}

} // namespace Velk
