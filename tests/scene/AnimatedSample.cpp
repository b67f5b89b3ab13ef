/*
 * Registers the three test classes with the class system, giving their fields properties and
 * declaring the animatable ones with their animator classes. The Add helper builds a property from
 * a pointer-to-member through Field's getter and setter. If it is given an animator class, it also
 * declares the property animatable. "Cue" is registered without one and then declared with the
 * LogCue key callback, which records every call in the shared cueCalls.
 */
#include "AnimatedSample.hpp"

VELK_DEFINE_CLASS(Velk::Testing::Animated, "Test::Animated",
                  &Velk::Testing::Animated::RegisterMembers);
VELK_DEFINE_CLASS(Velk::Testing::AnimatedChild, "Test::AnimatedChild",
                  &Velk::Testing::AnimatedChild::RegisterMembers);
VELK_DEFINE_CLASS(Velk::Testing::Unrelated, "Test::Unrelated",
                  &Velk::Testing::Unrelated::RegisterMembers);

namespace Velk::Testing
{

// Shared by every test that fires key callbacks, so those tests clear it before firing.
std::vector<Animated::CueCall> Animated::cueCalls;

namespace
{

// Accessors for a field, so that a property is one line below.
template <auto Member>
struct Field;

// The partial specialization takes the class and field type from the pointer-to-member. Get
// returns the field's value and Set assigns it.
template <class C, class T, T C::*Member>
struct Field<Member>
{
    static T Get(const C& object) { return object.*Member; }
    static void Set(C& object, const T& value) { object.*Member = value; }
};

// T is the field's type with const and reference removed. flags are passed to the property
// unchanged. A null animatorClass registers a property that is not animatable.
template <auto Member, class C>
void Add(ClassInfo& info, const char* name, ClassInfo* animatorClass, int flags = 0)
{
    using T = std::remove_cvref_t<decltype(std::declval<C&>().*Member)>;
    info.RegisterProperty(
        new ClassPropertyInfo<C, T>(name, &info, &Field<Member>::Get, &Field<Member>::Set, flags));
    if (animatorClass)
        info.DeclareAnimatable(name, animatorClass);
}

// The key callback of "Cue": it records the object, the animator and the index of the key on the
// fired frame.
void LogCue(Object* object, Animator* animator, int keyIndex)
{
    Animated::cueCalls.push_back({object, animator, keyIndex});
}

} // namespace

void Animated::RegisterMembers(ClassInfo& info)
{
    using A = Animated;
    Add<&A::alpha, A>(info, "Alpha", &FloatAnimator::GetStaticClassInfo());
    Add<&A::position, A>(info, "Position", &Vector2Animator::GetStaticClassInfo());
    Add<&A::tint, A>(info, "Tint", &ColorAnimator::GetStaticClassInfo());
    Add<&A::visible, A>(info, "Visible", &BoolAnimator::GetStaticClassInfo());
    Add<&A::flags, A>(info, "Flags", &UIntAnimator::GetStaticClassInfo());
    Add<&A::text, A>(info, "Text", &StringAnimator::GetStaticClassInfo());
    Add<&A::spread, A>(info, "Spread", &RandomPairAnimator::GetStaticClassInfo());
    Add<&A::blendMode, A>(info, "BlendMode", &BlendModeAnimator::GetStaticClassInfo());
    Add<&A::shape, A>(info, "Shape", &EmitterShapeAnimator::GetStaticClassInfo());
    Add<&A::emissionType, A>(info, "EmissionType", &EmissionTypeAnimator::GetStaticClassInfo());
    Add<&A::hAlign, A>(info, "HAlign", &HAlignAnimator::GetStaticClassInfo());
    Add<&A::vAlign, A>(info, "VAlign", &VAlignAnimator::GetStaticClassInfo());
    Add<&A::group, A>(info, "Group", &SoundGroupAnimator::GetStaticClassInfo());
    // Registered with no animator class so that Add does not declare it. The next line declares it
    // with the callback.
    Add<&A::cue, A>(info, "Cue", nullptr);
    info.DeclareAnimatable("Cue", &StringAnimator::GetStaticClassInfo(), &LogCue);
    // Obsolete but still animatable. Reading an archive drops animators of this property.
    Add<&A::oldAlpha, A>(info, "OldAlpha", &FloatAnimator::GetStaticClassInfo(), PROPERTY_OBSOLETE);
    Add<&A::label, A>(info, "Label", nullptr);
}

// Only Depth is registered here. Alpha and the others come from the base class.
void AnimatedChild::RegisterMembers(ClassInfo& info)
{
    Add<&AnimatedChild::depth, AnimatedChild>(info, "Depth", &FloatAnimator::GetStaticClassInfo());
}

// Its "Alpha" has the same name as Animated's but belongs to another class. The tests use it as a
// foreign property.
void Unrelated::RegisterMembers(ClassInfo& info)
{
    Add<&Unrelated::alpha, Unrelated>(info, "Alpha", &FloatAnimator::GetStaticClassInfo());
}

} // namespace Velk::Testing
