/*
 * Binds animators to their property records and keeps the holding collection told of every change.
 * Reads and writes the Property field ahead of the key sequence.
 */
#include "objects/Animator.hpp"

#include "core/StringUtils.hpp"
#include "objects/AnimatableProperty.hpp"
#include "objects/AnimatorCollection.hpp"
#include "objects/Archive.hpp"
#include "objects/ClassRegistry.hpp"
#include "objects/PropertyInfo.hpp"

VELK_DEFINE_CLASS(Velk::Animator, "Velk::Animator", nullptr);

namespace Velk
{

Animator::~Animator()
{
    // Without this, the collection would keep pointing at a deleted animator.
    if (collection)
        collection->Extract(collection->IndexOf(this));
}

void Animator::Bind(AnimatableProperty* record)
{
    VELK_ASSERT(record != nullptr);
    // The record's animator class must be exactly this object's class, so a property of another
    // value type is refused.
    VELK_ASSERT_MSG(record->animatorClass == GetClassInfo(),
                    Sprintf("Velk::Animator.Bind(): %s is animated by %s, not by %s",
                            record->property->GetName().c_str(),
                            record->animatorClass->GetClassName().c_str(), GetClassName().c_str()));
    SetBinding(record);
}

void Animator::SetBinding(AnimatableProperty* record)
{
    // The collection is told before the pointer changes, so it can subtract the old binding and
    // add the new one. Going from unbound, which counts 1, to a record without a callback, which
    // counts 0, lowers its count by 1.
    if (collection)
        collection->OnBindingChange(animatableProperty, record);
    animatableProperty = record;
}

PropertyInfo* Animator::GetProperty() const
{
    return animatableProperty ? animatableProperty->property : nullptr;
}

void Animator::ReadFieldsFromArchive(IArchive& archive)
{
    archive.ExpectFieldName("Property");
    const std::string text = archive.ReadString();
    archive.EndField();

    // name@Class: the property of the class that declared it.
    const std::vector<std::string> parts = SplitByChar(text, '@');
    // "Rotation@Velk::Graphic" splits into "Rotation" and "Velk::Graphic"; a text with no '@' or
    // with several fails here.
    VELK_ASSERT(parts.size() == 2);
    ClassInfo* ownerClass = ClassRegistry::GetInstance()->GetClass(parts[1]);
    PropertyInfo* property = ownerClass->FindProperty(parts[0], false);
    if (!property)
        property = ownerClass->GetObsoleteProperty(parts[0], false);
    AnimatableProperty* record = FindAnimatableProperty(property);
    if (!record)
        VELK_PANIC("Velk::Animator.ReadFromArchive(): property " + text + " is not animatable");
    // A record whose animator class differs from this animator's fails Bind's assertion.
    Bind(record);

    // The keys follow the Property field, in the order that WriteFieldsToArchive writes them.
    GetKeySequence().ReadFromArchive(archive);
}

void Animator::WriteFieldsToArchive(OArchive& archive)
{
    VELK_ASSERT(animatableProperty != nullptr);
    const PropertyInfo* property = animatableProperty->property;
    archive.BeginField("Property");
    // Writes the declaring class, which is the class ReadFieldsFromArchive looks the name up in.
    archive.WriteString(property->GetName() + "@" + property->GetOwnerClass()->GetClassName());
    archive.EndField();

    GetKeySequence().WriteToArchive(archive);
}

} // namespace Velk
