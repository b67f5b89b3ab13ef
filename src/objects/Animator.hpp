// The base of the key animators: an animator drives one animatable property
// of the object that owns it with a key sequence. This is the part the
// object model needs: the binding to the property's AnimatableProperty
// record, the key queries (forwarded to the sequence), the virtual
// operations that evaluate and capture, and the archive form:
//
//   "Velk::TypedAnimator<float>" {
//       Property "Rotation@Velk::Graphic"
//       Frames [ 0 10 ]
//       Attributes [ 0 0 ]
//       Keys [ 0.00000 90.00000 ]
//   }
//
// The typed animators, their sequences and the value rules live with the
// animation code (scene/TypedAnimator.hpp).
#pragma once

#include "objects/KeySequence.hpp"
#include "objects/RTTIClass.hpp"

namespace Velk
{

struct AnimatableProperty;
class AnimatorCollection;
class PropertyInfo;

class Animator : public AbstractRTTIClass<Animator, Object>
{
public:
    Animator() = default;
    // A copy shares the binding, not the place in a collection.
    Animator(const Animator& other)
        : AbstractRTTIClass(other), animatableProperty(other.animatableProperty)
    {
    }
    Animator& operator=(const Animator& other)
    {
        SetBinding(other.animatableProperty);
        return *this;
    }
    // Leaves the collection that holds it.
    ~Animator() override;

    // The archive form above; reading binds the animator to the property it
    // names. A property given as the class that declared it, without its
    // bases; an obsolete property is still found (its animator is then
    // dropped by the collection that reads it).
    void ReadFieldsFromArchive(IArchive& archive) override;
    void WriteFieldsToArchive(OArchive& archive) override;

    // A new animator of the same class that shares the keys (until one side
    // changes them) and the binding.
    virtual Animator* Clone() const = 0;
    // Sets the property on `object` to the sequence's value at `time`
    // (milliseconds); leaves it alone where the sequence has no value.
    virtual void Apply(Object* object, int time) = 0;
    // Reads the property from `object` into a key at `frame`.
    virtual void Capture(Object* object, int frame, unsigned attributes = 0) = 0;
    // Shares the keys and takes the binding of an animator of the same
    // class; another class is a failed cast.
    virtual void CopyFrom(const Animator& other) = 0;
    virtual const KeySequence& GetKeySequence() const = 0;
    virtual KeySequence& GetKeySequence() = 0;

    // Binds the animator to the record of the property it animates. The
    // record must name this animator's class: the value types must agree.
    void Bind(AnimatableProperty* record);
    // The animated property; null until the animator is bound.
    PropertyInfo* GetProperty() const;

    int GetLastFrameNumber() const { return GetKeySequence().GetLastFrameNumber(); }
    int GetKeyCount() const { return GetKeySequence().GetKeyCount(); }
    void RemoveKey(int index) { GetKeySequence().RemoveKey(index); }
    bool FindKey(int frame, int& index) const { return GetKeySequence().FindKey(frame, index); }
    bool FindEffectiveKey(int frame, int& index) const
    {
        return GetKeySequence().FindEffectiveKey(frame, index);
    }
    int GetFrameNumber(int index) const { return GetKeySequence().GetFrameNumber(index); }
    unsigned GetAttributes(int index) const { return GetKeySequence().GetAttributes(index); }

    // The fractional frame the sequence is evaluated at for a time in
    // milliseconds (20 frames a second). The product is formed in double
    // precision, so that a frame's start is that frame exactly; time × 20
    // is taken in 64 bits, since it leaves 32 bits after about 30 hours.
    static float FrameOfTime(int time)
    {
        return static_cast<float>(static_cast<float>(static_cast<int64_t>(time) * 20) * 0.001);
    }

    // The record of the animated property; null until the animator is bound.
    AnimatableProperty* animatableProperty = nullptr;
    // The collection holding the animator (set and cleared by its hooks).
    AnimatorCollection* collection = nullptr;

protected:
    // Every change of the binding goes through here, so that the collection
    // holding the animator knows whether any of its animators has a key
    // callback to fire.
    void SetBinding(AnimatableProperty* record);
};
VELK_DECLARE_CLASS(Animator);

} // namespace Velk
