// An object whose properties can be animated: it owns the animators that
// drive them (archive collection "Animators").
#pragma once

#include "objects/AnimatorCollection.hpp"
#include "objects/RTTIClass.hpp"

namespace Velk
{

class AnimableObject : public AnimableClass<AnimableObject, Object>
{
public:
    AnimableObject() : animators(this) {}

    // The largest last-key frame over the animators, 0 without animators.
    virtual int GetLastFrameNumber() const;

    const AnimatorCollection& GetAnimators() const { return animators; }
    AnimatorCollection& GetAnimators() { return animators; }

    static void RegisterMembers(ClassInfo& info);

    AnimatorCollection animators;
};
VELK_DECLARE_CLASS(AnimableObject);

} // namespace Velk
