// The registry of animatable properties: for each property that animators may
// drive, the key-animator class that can animate it and an optional callback
// that playback calls whenever it reaches a frame carrying a key. Classes
// fill it from RegisterMembers (ClassInfo::DeclareAnimatable); animators look
// their record up by property.
#pragma once

namespace Velk
{

class Animator;
class ClassInfo;
class Object;
class PropertyInfo;

struct AnimatableProperty
{
    using KeyCallback = void (*)(Object* object, Animator* animator, int keyIndex);

    ClassInfo* animatorClass = nullptr;
    ClassInfo* ownerClass = nullptr;
    PropertyInfo* property = nullptr;
    KeyCallback keyCallback = nullptr;
};

// Adds the record of `record.property` (a property already registered has
// its first record kept).
void RegisterAnimatableProperty(const AnimatableProperty& record);

// Null when the property is not animatable.
AnimatableProperty* FindAnimatableProperty(const PropertyInfo* property);

} // namespace Velk
