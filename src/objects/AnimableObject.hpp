// An object whose properties can be animated: it owns the animators that
// drive them (archive collection "Animators"), applies them at a time,
// captures the current values into keys and fires the key callbacks of the
// properties that have one. The timeline that decides when to do each of
// these belongs to the object's parent actor.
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

    // Every animator, in order, sets its property to its value at `time`
    // (milliseconds).
    void ApplyAnimators(int time);
    // The two steps that bring what ApplyAnimators reads into the cache
    // ahead of time, each only a request to the processor: the list of
    // animators (the object itself should be cached by then), then the
    // animators themselves (the list should be). A walk that applies the
    // animators of many objects asks for the next objects' in stages.
    void PrefetchAnimatorList() const { __builtin_prefetch(animators.GetItems()); }
    void PrefetchAnimators() const;
    // Every animator takes the current value of its property as a key.
    void CaptureAll(int frame, unsigned attributes = 0);
    // Calls the key callback of every animated property that has one and
    // whose animator has a key at exactly this frame.
    void FireKeyCallbacks(int frame);

    const AnimatorCollection& GetAnimators() const { return animators; }
    AnimatorCollection& GetAnimators() { return animators; }

    static void RegisterMembers(ClassInfo& info);

    AnimatorCollection animators;
};
VELK_DECLARE_CLASS(AnimableObject);

} // namespace Velk
