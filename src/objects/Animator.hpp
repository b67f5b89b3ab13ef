// The base of the key animators: an animator drives one animatable property
// of the object that owns it. This is the part the object model needs (the
// class, its binding to the property, the length of its timeline); the typed
// key sequences, evaluation and capture live with the animation code.
#pragma once

#include "objects/RTTIClass.hpp"

namespace Velk
{

struct AnimatableProperty;

class Animator : public AbstractRTTIClass<Animator, Object>
{
public:
    // The frame of the last key, 0 without keys.
    virtual int GetLastFrameNumber() const = 0;

    // The record of the animated property; null until the animator is bound.
    AnimatableProperty* animatableProperty = nullptr;
};
VELK_DECLARE_CLASS(Animator);

} // namespace Velk
