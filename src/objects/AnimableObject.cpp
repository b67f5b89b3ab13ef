#include "objects/AnimableObject.hpp"

#include <algorithm>

VELK_DEFINE_CLASS(Velk::AnimableObject, "Velk::AnimableObject",
                  &Velk::AnimableObject::RegisterMembers);

namespace Velk
{

void AnimableObject::RegisterMembers(ClassInfo& info)
{
    info.AddCollection("Animators", &AnimableObject::animators);
}

int AnimableObject::GetLastFrameNumber() const
{
    int last = 0;
    for (int i = 0; i < animators.GetCount(); ++i)
        if (const Animator* animator = animators.GetItem(i))
            last = std::max(last, animator->GetLastFrameNumber());
    return last;
}

} // namespace Velk
