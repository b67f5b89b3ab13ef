// Classes registered only in the animation tests:
//
// "Test::Animated" (an AnimableObject) with one animatable property of each
// of the thirteen value types the scene's animators animate, named after the type; "Cue", a
// string property with a key callback that logs its calls; "OldAlpha", an
// obsolete float property that is still animatable; "Label", a string
// property that is not animatable.
//
// "Test::AnimatedChild" derives from it and adds the float "Depth";
// "Test::Unrelated" is another animable class with a float "Alpha".
#pragma once

#include "objects/AnimableObject.hpp"
#include "scene/TypedAnimator.hpp"

#include <string>
#include <vector>

namespace Velk::Testing
{

class Animated : public AnimableClass<Animated, AnimableObject>
{
public:
    // One call of the "Cue" key callback.
    struct CueCall
    {
        Object* object;
        Animator* animator;
        int keyIndex;
    };
    static std::vector<CueCall> cueCalls;

    static void RegisterMembers(ClassInfo& info);

    float alpha = 0.0f;
    Vector2 position;
    Color tint;
    bool visible = true;
    unsigned flags = 0;
    std::string text;
    RandomPair spread;
    BlendMode blendMode = BLEND_DEFAULT;
    EmitterShape shape = EMITTER_POINT;
    EmissionType emissionType = EMISSION_INNER;
    HorizontalAlignment hAlign = ALIGN_HORIZONTAL_LEFT;
    VerticalAlignment vAlign = ALIGN_VERTICAL_TOP;
    SoundGroupType group = SOUND_GROUP_MASTER;
    std::string cue;
    float oldAlpha = 0.0f;
    std::string label;
};

class AnimatedChild : public RTTIClass<AnimatedChild, Animated>
{
public:
    static void RegisterMembers(ClassInfo& info);

    float depth = 0.0f;
};

class Unrelated : public AnimableClass<Unrelated, AnimableObject>
{
public:
    static void RegisterMembers(ClassInfo& info);

    float alpha = 0.0f;
};

} // namespace Velk::Testing

VELK_DECLARE_CLASS(Velk::Testing::Animated);
VELK_DECLARE_CLASS(Velk::Testing::AnimatedChild);
VELK_DECLARE_CLASS(Velk::Testing::Unrelated);
