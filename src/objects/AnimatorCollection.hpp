// The animators of one animable object: a collection that owns its
// animators, knows the object they animate and holds at most one animator
// per property. Animators are found and made by property name; reading the
// collection from an archive drops the animators of obsolete properties.
#pragma once

#include "objects/Animator.hpp"
#include "objects/Collection.hpp"

#include <string>

namespace Velk
{

class AnimableObject;

class AnimatorCollection : public Collection<AnimatorCollection, Animator>
{
public:
    explicit AnimatorCollection(AnimableObject* owner) : Collection(true), owner(owner) {}
    // The animators must see themselves leave (their collection is cleared).
    ~AnimatorCollection() { Clear(); }

    AnimableObject* GetOwner() const { return owner; }

    // The first animator whose property has this name (whichever class
    // declared it); null when there is none.
    Animator* Find(const std::string& propertyName) const;
    // The animator of the owner's property `propertyName` (bases included;
    // an unknown name is a panic): the one there is, else a new one of the
    // class the property is animated by. Null when the property is not
    // animatable.
    Animator* Create(const std::string& propertyName);
    // Removes and deletes what Find returns, if anything.
    void Erase(const std::string& propertyName);
    // Appends the animator, binding it first (when it is not bound yet) to
    // the owner's property `propertyName`, which must be animatable.
    void Set(const std::string& propertyName, Animator* animator);

    // Replaces the content with clones of other's animators (keys shared).
    void CloneFrom(const AnimatorCollection& other);

    // Replaces the content with the archive's animators, leaving out those
    // of obsolete properties.
    void ReadCollectionFromArchive(IArchive& archive);

    // An animator that joins must animate a property of the owner's class
    // and one that no other animator here animates. An animator belongs to
    // one collection at a time and leaves it when deleted.
    void CheckItem(const Animator* animator) const;
    void OnInsert(int index);
    void OnRemove(int index);

    // Whether an animator here animates a property that has a key callback,
    // or is not bound yet; firing the callbacks of a collection without one
    // does nothing.
    bool HasKeyCallbacks() const { return keyCallbackCount > 0; }
    // An animator here is bound to another property (Animator::SetBinding).
    void OnBindingChange(const AnimatableProperty* from, const AnimatableProperty* to);

private:
    AnimableObject* owner;
    // Animators here whose property has a key callback, or that are unbound.
    int keyCallbackCount = 0;
};

} // namespace Velk
