/*
 * Registers the test classes under their script names, each with a function that adds its members
 * or nullptr when it has none, and defines the instance counters. Sample's registration gives one
 * property per value type, marks Speed as animatable by FakeAnimator, registers "Items" both as a
 * collection and as an int property, and adds an obsolete property, a read-only one, a second
 * collection and class metadata.
 */
#include "SampleClasses.hpp"

VELK_DEFINE_CLASS(Velk::Testing::Sample, "Test::Sample", &Velk::Testing::Sample::RegisterMembers);
VELK_DEFINE_CLASS(Velk::Testing::Derived, "Test::Derived",
                  &Velk::Testing::Derived::RegisterMembers);
VELK_DEFINE_CLASS(Velk::Testing::Other, "Test::Other", nullptr);
VELK_DEFINE_CLASS(Velk::Testing::Shape, "Test::Shape", nullptr);
VELK_DEFINE_CLASS(Velk::Testing::FakeAnimator, "Test::FakeAnimator", nullptr);
VELK_DEFINE_CLASS(Velk::Testing::Counted, "Test::Counted", nullptr);

namespace Velk::Testing
{

// Tests compare these counters with the value seen on entry, since they are shared.
int FakeAnimator::alive = 0;
int Counted::alive = 0;

void Sample::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Speed", &Sample::GetSpeed, &Sample::SetSpeed);
    // Refers by name to the property added just above.
    info.DeclareAnimatable("Speed", &FakeAnimator::GetStaticClassInfo());
    info.AddProperty("Count", &Sample::GetCount, &Sample::SetCount);
    info.AddProperty("Flags", &Sample::GetFlags, &Sample::SetFlags);
    info.AddProperty("CharCode", &Sample::GetCharCode, &Sample::SetCharCode);
    info.AddProperty("Visible", &Sample::GetVisible, &Sample::SetVisible);
    info.AddProperty("Name", &Sample::GetName, &Sample::SetName);
    info.AddProperty("Color", &Sample::GetColor, &Sample::SetColor);
    info.AddProperty("Position", &Sample::GetPosition, &Sample::SetPosition);
    info.AddProperty("Spread", &Sample::GetSpread, &Sample::SetSpread);
    info.AddProperty("Ease", &Sample::GetEase, &Sample::SetEase);
    info.AddProperty("Mood", &Sample::GetMood, &Sample::SetMood);
    info.AddCollection("Items", &Sample::items);
    info.AddProperty("Items", &Sample::GetItemsValue, &Sample::SetItemsValue);
    info.AddProperty("Legacy", &Sample::GetLegacy, &Sample::SetLegacy, PROPERTY_OBSOLETE);
    // Only a getter is given: Computed is count + 7, e.g. 10 when count is 3.
    info.AddReadOnlyProperty("Computed", &Sample::GetComputed);
    info.AddCollection("Children", &Sample::children);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'}");
}

void Derived::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Level", &Derived::GetLevel, &Derived::SetLevel);
}

} // namespace Velk::Testing
