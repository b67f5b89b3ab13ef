// The key animators: TypedAnimator<T> animates a property of value type T
// with a TypedKeySequence<T>. The family is one template; thirteen of its
// members are registered under their archive names in TypedAnimator.cpp,
// the two for the actions of movie and audio actors beside those classes
// (media/Movie.hpp, media/Audio.hpp):
//
//   FloatAnimator        "Velk::TypedAnimator<float>"
//   Vector2Animator      "Velk::TypedAnimator<Velk::Vector2>"
//   ColorAnimator        "Velk::TypedAnimator<Velk::Color>"
//   BoolAnimator         "Velk::TypedAnimator<bool>"
//   UIntAnimator         "Velk::TypedAnimator<unsigned int>"
//   StringAnimator       "Velk::TypedAnimator<std::basic_string<char,...>>"
//   RandomPairAnimator   "Velk::TypedAnimator<Velk::RandomPair>"
//   BlendModeAnimator    "Velk::TypedAnimator<Velk::BlendMode>"
//   EmitterShapeAnimator "Velk::TypedAnimator<Velk::EmitterShape>"
//   EmissionTypeAnimator "Velk::TypedAnimator<Velk::EmissionType>"
//   HAlignAnimator       "Velk::TypedAnimator<HorizontalAlignment>"
//   VAlignAnimator       "Velk::TypedAnimator<VerticalAlignment>"
//   SoundGroupAnimator   "Velk::TypedAnimator<Velk::SoundGroupType>"
//
// A class declares a property animatable with the class of its value type:
//   info.DeclareAnimatable("Rotation", &FloatAnimator::GetStaticClassInfo());
#pragma once

#include "objects/AnimatableProperty.hpp"
#include "objects/Animator.hpp"
#include "objects/PropertyInfo.hpp"
#include "scene/AnimatorValueTypes.hpp"
#include "scene/TypedKeySequence.hpp"

namespace Velk
{

template <class T>
class TypedAnimator : public RTTIClass<TypedAnimator<T>, Animator>
{
public:
    using ValueType = T;

    Animator* Clone() const override { return new TypedAnimator(*this); }

    void Apply(Object* object, int time) override
    {
        T value{};
        if (sequence.GetValue(Animator::FrameOfTime(time), value))
            GetTypedProperty()->SetValue(object, value);
    }

    void Capture(Object* object, int frame, unsigned attributes = 0) override
    {
        sequence.SetKey(frame, attributes, GetTypedProperty()->GetValue(object));
    }

    void CopyFrom(const Animator& other) override
    {
        const auto* typed = Cast<const TypedAnimator>(const_cast<Animator*>(&other));
        sequence = typed->sequence;
        this->SetBinding(typed->animatableProperty);
    }

    const KeySequence& GetKeySequence() const override { return sequence; }
    KeySequence& GetKeySequence() override { return sequence; }

    const TypedKeySequence<T>& GetTypedKeySequence() const { return sequence; }
    TypedKeySequence<T>& GetTypedKeySequence() { return sequence; }

    void SetKey(int frame, unsigned attributes, const T& value)
    {
        sequence.SetKey(frame, attributes, value);
    }
    // The value at a fractional frame; false where the sequence has none.
    bool GetValue(float frame, T& value) const { return sequence.GetValue(frame, value); }

private:
    // Binding checks that the property is animated by this class, whose
    // value type is T.
    TypedPropertyInfo<T>* GetTypedProperty() const
    {
        VELK_ASSERT(this->animatableProperty != nullptr);
        return static_cast<TypedPropertyInfo<T>*>(this->animatableProperty->property);
    }

    TypedKeySequence<T> sequence;
};

// The class names of the family: VELK_DECLARE_CLASS and VELK_DEFINE_CLASS
// take one name without a top-level comma.
using FloatAnimator = TypedAnimator<float>;
using Vector2Animator = TypedAnimator<Vector2>;
using ColorAnimator = TypedAnimator<Color>;
using BoolAnimator = TypedAnimator<bool>;
using UIntAnimator = TypedAnimator<unsigned>;
using StringAnimator = TypedAnimator<std::string>;
using RandomPairAnimator = TypedAnimator<RandomPair>;
using BlendModeAnimator = TypedAnimator<BlendMode>;
using EmitterShapeAnimator = TypedAnimator<EmitterShape>;
using EmissionTypeAnimator = TypedAnimator<EmissionType>;
using HAlignAnimator = TypedAnimator<HorizontalAlignment>;
using VAlignAnimator = TypedAnimator<VerticalAlignment>;
using SoundGroupAnimator = TypedAnimator<SoundGroupType>;

} // namespace Velk

VELK_DECLARE_CLASS(Velk::FloatAnimator);
VELK_DECLARE_CLASS(Velk::Vector2Animator);
VELK_DECLARE_CLASS(Velk::ColorAnimator);
VELK_DECLARE_CLASS(Velk::BoolAnimator);
VELK_DECLARE_CLASS(Velk::UIntAnimator);
VELK_DECLARE_CLASS(Velk::StringAnimator);
VELK_DECLARE_CLASS(Velk::RandomPairAnimator);
VELK_DECLARE_CLASS(Velk::BlendModeAnimator);
VELK_DECLARE_CLASS(Velk::EmitterShapeAnimator);
VELK_DECLARE_CLASS(Velk::EmissionTypeAnimator);
VELK_DECLARE_CLASS(Velk::HAlignAnimator);
VELK_DECLARE_CLASS(Velk::VAlignAnimator);
VELK_DECLARE_CLASS(Velk::SoundGroupAnimator);
