/*
 * Runs the per-object animation steps by walking the animator collection in order and forwarding
 * each step to every non-null animator. A null slot is skipped by every step.
 */
#include "objects/AnimableObject.hpp"

#include "objects/AnimatableProperty.hpp"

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
    // Starts at 0, so an object without animators reports 0, and so does one whose last keys all
    // lie before frame 0; last frames 10 and 25 give 25.
    int last = 0;
    for (int i = 0; i < animators.GetCount(); ++i)
        if (const Animator* animator = animators.GetItem(i))
            last = std::max(last, animator->GetLastFrameNumber());
    return last;
}

void AnimableObject::PrefetchAnimators() const
{
    // The item array is read once; a prefetch is only a hint, so a null slot needs no check here.
    Animator* const* items = animators.GetItems();
    for (int i = 0; i < animators.GetCount(); ++i)
        __builtin_prefetch(items[i]);
}

void AnimableObject::ApplyAnimators(int time)
{
    // Asks for the animators before the loop, so their loads can overlap the walk.
    PrefetchAnimators();
    for (int i = 0; i < animators.GetCount(); ++i)
        if (Animator* animator = animators.GetItem(i))
            animator->Apply(this, time);
}

void AnimableObject::CaptureAll(int frame, unsigned attributes)
{
    for (int i = 0; i < animators.GetCount(); ++i)
        if (Animator* animator = animators.GetItem(i))
            animator->Capture(this, frame, attributes);
}

void AnimableObject::FireKeyCallbacks(int frame)
{
    if (!animators.HasKeyCallbacks())
        return;
    // A callback may start timelines that change other objects, so the
    // count is read again after each one.
    for (int i = 0; i < animators.GetCount(); ++i)
    {
        Animator* animator = animators.GetItem(i);
        if (!animator)
            continue;
        // An unbound animator counts towards HasKeyCallbacks, so firing reaches it and fails here.
        VELK_ASSERT(animator->animatableProperty != nullptr);
        const AnimatableProperty::KeyCallback callback = animator->animatableProperty->keyCallback;
        int index = 0;
        // FindKey matches only a key at exactly `frame`, and sets `index` to that key's position,
        // which the callback receives.
        if (callback && animator->FindKey(frame, index))
            callback(this, animator, index);
    }
}

} // namespace Velk
