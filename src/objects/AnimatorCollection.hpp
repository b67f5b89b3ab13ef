// The animators of one animable object: a collection that owns its
// animators and knows the object they animate.
#pragma once

#include "objects/Animator.hpp"
#include "objects/Collection.hpp"

namespace Velk
{

class AnimableObject;

class AnimatorCollection : public Collection<AnimatorCollection, Animator>
{
public:
    explicit AnimatorCollection(AnimableObject* owner) : Collection(true), owner(owner) {}

    AnimableObject* GetOwner() const { return owner; }

private:
    AnimableObject* owner;
};

} // namespace Velk
