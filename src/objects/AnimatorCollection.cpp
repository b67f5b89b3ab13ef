/*
 * Keeps one object's animators. It finds them by property name and creates them through the
 * animatable-property registry, and it also clones them and reads them from an archive. The insert
 * and remove hooks set each animator's back-pointer and keep keyCallbackCount in step. Rebinding
 * reaches the collection through Animator::SetBinding and OnBindingChange, so insertions, removals
 * and binding changes all adjust the same count. OnInsert also checks that a bound animator's
 * property belongs to the owner's class and that no other animator here has the same record.
 */
#include "objects/AnimatorCollection.hpp"

#include "core/StringUtils.hpp"
#include "objects/AnimableObject.hpp"
#include "objects/AnimatableProperty.hpp"
#include "objects/PropertyInfo.hpp"

#include <memory>

namespace Velk
{

namespace
{

// The record of the owner's property `name`, bases included; an unknown
// property is a panic, and so is one that cannot be animated.
AnimatableProperty* GetAnimatableProperty(const AnimableObject& owner, const std::string& name)
{
    PropertyInfo* property = owner.GetClassInfo()->GetProperty(name);
    AnimatableProperty* record = FindAnimatableProperty(property);
    if (!record)
        VELK_PANIC("Velk::AnimatorCollection.Set(): property " + name + " of " +
                   owner.GetClassName() + " is not animatable");
    return record;
}

} // namespace

Animator* AnimatorCollection::Find(const std::string& propertyName) const
{
    // The match is by name alone, so when two classes declare the same name, the first animator in
    // order wins.
    for (int i = 0; i < GetCount(); ++i)
    {
        Animator* animator = GetItem(i);
        const PropertyInfo* property = animator ? animator->GetProperty() : nullptr;
        if (property && property->GetName() == propertyName)
            return animator;
    }
    return nullptr;
}

Animator* AnimatorCollection::Create(const std::string& propertyName)
{
    // An existing animator is returned unchanged, so calling this twice with one name yields one
    // animator.
    if (Animator* animator = Find(propertyName))
        return animator;
    PropertyInfo* property = owner->GetClassInfo()->GetProperty(propertyName);
    AnimatableProperty* record = FindAnimatableProperty(property);
    if (!record)
        return nullptr;
    // The animator class comes from the record itself, so the Bind that follows passes its class
    // check.
    Animator* animator = Cast<Animator>(record->animatorClass->CreateInstance());
    animator->Bind(record);
    // The animator is already bound, so Set only appends it.
    Set(propertyName, animator);
    return animator;
}

void AnimatorCollection::Erase(const std::string& propertyName)
{
    // The collection owns its animators, so Remove also deletes this one.
    if (Animator* animator = Find(propertyName))
        Remove(IndexOf(animator));
}

void AnimatorCollection::Set(const std::string& propertyName, Animator* animator)
{
    VELK_ASSERT(animator != nullptr);
    // An animator that is already bound keeps its binding, and propertyName is then not consulted.
    if (!animator->animatableProperty)
        animator->Bind(GetAnimatableProperty(*owner, propertyName));
    Append(animator);
}

void AnimatorCollection::CloneFrom(const AnimatorCollection& other)
{
    // Clearing first means the clones do not meet the old animators of the same properties in
    // OnInsert's duplicate check.
    Clear();
    for (int i = 0; i < other.GetCount(); ++i)
        if (const Animator* animator = other.GetItem(i))
            Append(animator->Clone());
}

void AnimatorCollection::ReadCollectionFromArchive(IArchive& archive)
{
    archive.BeginCollection();
    Clear();
    while (!archive.IsCollectionEnd())
    {
        archive.BeginValue();
        // The unique_ptr holds the object until it is known to be an animator; after release, it
        // is either deleted below or owned by the collection.
        std::unique_ptr<Object> object(ReadObjectFromArchive(archive));
        auto* animator = dynamic_cast<Animator*>(object.get());
        VELK_ASSERT_MSG(animator != nullptr,
                        "ReadCollectionFromArchive failed: invalid collection item class");
        object.release();
        const PropertyInfo* property = animator->GetProperty();
        // The reader still finds an obsolete property, and its animator is deleted here before it
        // ever joins, so no hook runs for it.
        if (property && property->IsObsolete())
            delete animator;
        else
            Append(animator);
        archive.EndValue();
    }
    archive.EndCollection();
}

void AnimatorCollection::CheckItem(const Animator* animator) const
{
    // `collection` is set while an animator sits in some collection, so adding it to a second one
    // fails here.
    VELK_ASSERT_MSG(!animator || animator->collection == nullptr, "Animator already in collection");
}

namespace
{

// Whether firing key callbacks must visit an animator with this binding:
// when its property has a callback, or when it is unbound (firing reports
// that as an error).
int CountsKeyCallback(const AnimatableProperty* record)
{
    // Unbound gives 1, bound to a property with a callback gives 1, and bound to one without a
    // callback gives 0.
    return !record || record->keyCallback ? 1 : 0;
}

} // namespace

void AnimatorCollection::OnRemove(int index)
{
    if (Animator* animator = GetItem(index))
    {
        // The back-pointer is cleared so that the animator's destructor does not try to leave this
        // collection again.
        animator->collection = nullptr;
        keyCallbackCount -= CountsKeyCallback(animator->animatableProperty);
    }
}

void AnimatorCollection::OnBindingChange(const AnimatableProperty* from,
                                         const AnimatableProperty* to)
{
    // Taking the difference keeps the count exact: moving from a callback property to being
    // unbound changes it by 0.
    keyCallbackCount += CountsKeyCallback(to) - CountsKeyCallback(from);
}

void AnimatorCollection::OnInsert(int index)
{
    Animator* inserted = GetItem(index);
    if (inserted)
    {
        inserted->collection = this;
        keyCallbackCount += CountsKeyCallback(inserted->animatableProperty);
    }
    // An unbound animator has no declaring class or record to compare, so it skips both checks.
    if (!inserted || !inserted->animatableProperty)
        return;
    // Animators evaluate into the object through the property's accessors,
    // which take it for an instance of the declaring class.
    const ClassInfo* declaringClass = inserted->animatableProperty->ownerClass;
    VELK_ASSERT_MSG(owner->GetClassInfo()->IsKindOf(declaringClass),
                    Sprintf("Velk::AnimatorCollection: %s@%s does not belong to %s",
                            inserted->GetProperty()->GetName().c_str(),
                            declaringClass->GetClassName().c_str(), owner->GetClassName().c_str()));
    // Every other animator is compared, so each insertion costs one pass over the collection.
    for (int i = 0; i < GetCount(); ++i)
    {
        const Animator* other = GetItem(i);
        VELK_ASSERT(i == index || !other ||
                    other->animatableProperty != inserted->animatableProperty);
    }
}

} // namespace Velk
