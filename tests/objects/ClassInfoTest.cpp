/*
 * Tests the class descriptions: how ClassInfo lists and finds properties, collections and obsolete
 * properties along the base chain, how unknown names raise a Panic naming the class asked, kind-of
 * checks, metadata substitution, and how ClassRegistry tracks descriptions by name as they are
 * built and destroyed. Sample, Derived, Other and FakeAnimator from SampleClasses supply the fixed
 * descriptions. ClassInfo objects made on the stack act as script classes, so registering and
 * leaving can be watched. FailureMessage runs an action with stderr captured and returns only the
 * message part of the report it raises.
 */
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "objects/AnimatableProperty.hpp"
#include "objects/ClassRegistry.hpp"

#include <gtest/gtest.h>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

// Turns descriptions into their names in the same order, so EXPECT_EQ can compare and print whole
// lists; works for PropertyInfo and CollectionInfo alike.
template <class Info>
std::vector<std::string> Names(const std::vector<Info*>& list)
{
    std::vector<std::string> names;
    for (const Info* info : list)
        names.push_back(info->GetName());
    return names;
}

// The message part of the report that `action` raises.
template <class Failure, class Action>
std::string FailureMessage(Action action)
{
    // The report printed as the failure is raised goes into the capture, and GetCapturedStderr
    // below discards it, keeping it out of the test log.
    CaptureStderr();
    // Returned when the action finishes without throwing, so a missing panic shows as a mismatch
    // against this text.
    std::string report = "no failure";
    try
    {
        action();
    }
    catch (const Failure& failure)
    {
        report = failure.what();
    }
    GetCapturedStderr();
    // The message follows a colon, a line break and two spaces, so it starts four characters after
    // the match: "header:\n  Unknown property..." gives "Unknown property...". Without that
    // separator the whole report is returned.
    const size_t lineBreak = report.find(":\n  ");
    return lineBreak == std::string::npos ? report : report.substr(lineBreak + 4);
}

using StringList = std::vector<std::string>;

TEST(ClassInfo, ListsMembersFromTheRootDownInRegistrationOrder)
{
    ClassInfo& derived = Derived::GetStaticClassInfo();
    std::vector<PropertyInfo*> properties;
    // With true the list runs from the root down, each class's own properties in registration
    // order, so Sample's thirteen come before Derived's Level.
    derived.GetProperties(properties, true);
    EXPECT_EQ(Names(properties),
              (StringList{"Speed", "Count", "Flags", "CharCode", "Visible", "Name", "Color",
                          "Position", "Spread", "Ease", "Mood", "Items", "Computed", "Level"}));
    // The same vector gives only "Level", so the call replaces the list's contents rather than
    // adding to them.
    derived.GetProperties(properties, false);
    EXPECT_EQ(Names(properties), StringList{"Level"});

    std::vector<CollectionInfo*> collections;
    // Animators comes from AnimableObject before Sample's two; Derived declares none of its own,
    // hence the empty list below.
    derived.GetCollections(collections, true);
    EXPECT_EQ(Names(collections), (StringList{"Animators", "Items", "Children"}));
    derived.GetCollections(collections, false);
    EXPECT_TRUE(collections.empty());

    std::vector<PropertyInfo*> obsolete;
    // Legacy shows up only here and never in GetProperties.
    derived.GetObsoleteProperties(obsolete, true);
    EXPECT_EQ(Names(obsolete), StringList{"Legacy"});
}

TEST(ClassInfo, FindsPropertiesInTheClassAndItsBases)
{
    ClassInfo& derived = Derived::GetStaticClassInfo();
    ClassInfo& sample = Sample::GetStaticClassInfo();
    // Lookup climbs into the bases by default; false keeps it to the class itself. Names are
    // matched case-sensitively.
    EXPECT_EQ(derived.FindProperty("Speed"), sample.FindProperty("Speed", false));
    EXPECT_EQ(derived.FindProperty("Speed", false), nullptr);
    EXPECT_EQ(derived.FindProperty("Level", false)->GetOwnerClass(), &derived);
    EXPECT_EQ(derived.FindProperty("speed"), nullptr);
    // Obsolete properties are kept apart.
    EXPECT_EQ(derived.FindProperty("Legacy"), nullptr);
    EXPECT_EQ(derived.FindObsoleteProperty("Legacy")->GetOwnerClass(), &sample);
    EXPECT_EQ(derived.FindObsoleteProperty("Legacy", false), nullptr);
    EXPECT_EQ(derived.GetObsoleteProperty("Legacy"), sample.FindObsoleteProperty("Legacy"));
    EXPECT_EQ(derived.FindCollection("Animators")->GetName(), "Animators");
}

TEST(ClassInfo, UnknownPropertyIsAPanicNamingTheClass)
{
    ClassInfo& derived = Derived::GetStaticClassInfo();
    // The Get forms panic where the Find forms return null, and the message names the class asked,
    // even when the property exists in a base but the search was kept to the own class.
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { derived.GetProperty("Nope"); }),
              "Unknown property 'Nope' in Test::Derived");
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { derived.GetProperty("Speed", false); }),
              "Unknown property 'Speed' in Test::Derived");
    // The obsolete lookup does not fall back to ordinary properties.
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { derived.GetObsoleteProperty("Speed"); }),
              "Unknown property 'Speed' in Test::Derived");
}

TEST(ClassInfo, IsKindOfItselfAndItsBases)
{
    ClassInfo& derived = Derived::GetStaticClassInfo();
    EXPECT_TRUE(derived.IsKindOf(&derived));
    EXPECT_TRUE(derived.IsKindOf(&AnimableObject::GetStaticClassInfo()));
    EXPECT_TRUE(derived.IsKindOf(&Object::GetStaticClassInfo()));
    EXPECT_FALSE(Sample::GetStaticClassInfo().IsKindOf(&derived));
    EXPECT_FALSE(derived.IsKindOf(&Other::GetStaticClassInfo()));
    // A class is a kind of itself and of every ancestor, but never of a derived class, an
    // unrelated one or null.
    EXPECT_FALSE(derived.IsKindOf(nullptr));
}

TEST(ClassInfo, MetadataNamesTheClass)
{
    EXPECT_EQ(Sample::GetStaticClassInfo().GetMetadata(),
              "'Metadata::Class' {\tName 'Test::Sample'}");
    // Classes given no metadata report an empty string.
    EXPECT_EQ(Object::GetStaticClassInfo().GetMetadata(), "");
    EXPECT_EQ(AnimableObject::GetStaticClassInfo().GetMetadata(), "");
    ClassInfo scripted("Test::Meta");
    // Every occurrence of the placeholder is replaced, not only the first.
    scripted.SetMetadata("$CLASS_NAME$ and $CLASS_NAME$");
    EXPECT_EQ(scripted.GetMetadata(), "Test::Meta and Test::Meta");
}

TEST(ClassInfo, EngineDescriptionsOfTheObjectModel)
{
    ClassRegistry* registry = ClassRegistry::GetInstance();
    ClassInfo* object = registry->GetClass("Velk::Object");
    ClassInfo* animable = registry->GetClass("Velk::AnimableObject");
    ClassInfo* animator = registry->GetClass("Velk::Animator");
    // Object is the root; both AnimableObject and Animator derive from it directly.
    EXPECT_EQ(object->GetBaseClassInfo(), nullptr);
    EXPECT_EQ(animable->GetBaseClassInfo(), object);
    EXPECT_EQ(animator->GetBaseClassInfo(), object);

    std::vector<PropertyInfo*> properties;
    object->GetProperties(properties, true);
    EXPECT_TRUE(properties.empty());
    animable->GetProperties(properties, true);
    EXPECT_TRUE(properties.empty());
    std::vector<CollectionInfo*> collections;
    animable->GetCollections(collections, true);
    ASSERT_EQ(Names(collections), StringList{"Animators"});
    // The collection description records the class its items must be.
    EXPECT_EQ(collections[0]->GetItemClass(), animator);
}

TEST(ClassPropertyInfo, WithoutSetterIsReadOnly)
{
    ClassInfo& sample = Sample::GetStaticClassInfo();
    PropertyInfo* computed = sample.GetProperty("Computed");
    PropertyInfo* count = sample.GetProperty("Count");
    // Computed has no setter and so is flagged read-only; Count has one and carries no flags.
    EXPECT_EQ(computed->GetFlags(), PROPERTY_READONLY);
    EXPECT_EQ(count->GetFlags(), 0);
    EXPECT_EQ(computed->GetValueType(), typeid(int));
    EXPECT_EQ(sample.GetProperty("Position")->GetValueType(), typeid(Vector2));

    Sample object;
    // The cast matches the int value type checked above; a fresh Sample's getter gives 7.
    auto* typed = static_cast<TypedPropertyInfo<int>*>(computed);
    EXPECT_EQ(typed->GetValue(&object), 7);
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { typed->SetValue(&object, 1); }),
              "Attempt to write read-only property");
}

TEST(ClassPropertyInfo, ReachesTheObjectThroughItsAccessors)
{
    Sample a;
    Sample b;
    PropertyInfo* name = Sample::GetStaticClassInfo().GetProperty("Name");
    auto* typed = static_cast<TypedPropertyInfo<std::string>*>(name);
    // SetValue and CopyValue go through the accessors to the fields, and CopyValue copies from its
    // first object into its second.
    typed->SetValue(&a, "Bob");
    EXPECT_EQ(a.name, "Bob");
    EXPECT_FALSE(name->AreEqual(&a, &b));
    name->CopyValue(&a, &b);
    EXPECT_EQ(b.name, "Bob");
    EXPECT_TRUE(name->AreEqual(&a, &b));
}

TEST(ClassRegistry, LaterDescriptionOfANameWins)
{
    ClassRegistry* registry = ClassRegistry::GetInstance();
    // The registry maps a name to the description built last; destroying that one removes the name
    // instead of giving it back to the first.
    ClassInfo first("Test::Twice");
    {
        ClassInfo second("Test::Twice");
        EXPECT_EQ(registry->FindClass("Test::Twice"), &second);
    }
    // The second took the name with it.
    EXPECT_EQ(registry->FindClass("Test::Twice"), nullptr);
}

TEST(ClassRegistryDeathTest, DestroyingAReplacedDescriptionIsAnAssertionFailure)
{
    EXPECT_DEATH(
        {
            auto* first = new ClassInfo("Test::Replaced");
            ClassInfo second("Test::Replaced");
            delete first;
        },
        "Assertion failed in file \"src/objects/ClassRegistry.cpp\"");
}

TEST(ClassRegistry, DescriptionsLeaveWhenDestroyed)
{
    ClassRegistry* registry = ClassRegistry::GetInstance();
    {
        // A script class registers on construction and leaves on destruction; it has no factory,
        // so both creation paths give null.
        ClassInfo scripted("Test::Temporary", &Object::GetStaticClassInfo());
        EXPECT_EQ(registry->FindClass("Test::Temporary"), &scripted);
        // Script classes make no instances of their own.
        EXPECT_EQ(scripted.CreateInstance(), nullptr);
        EXPECT_EQ(registry->CreateObject("Test::Temporary"), nullptr);
    }
    EXPECT_EQ(registry->FindClass("Test::Temporary"), nullptr);
}

TEST(AnimatableProperty, RecordsDeclaredProperties)
{
    ClassInfo& sample = Sample::GetStaticClassInfo();
    // The record made when Speed was declared animatable holds the property, its owner class, the
    // animator class and no key callback; properties never declared, such as Count, have none.
    AnimatableProperty* speed = FindAnimatableProperty(sample.GetProperty("Speed"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->property, sample.GetProperty("Speed"));
    EXPECT_EQ(speed->ownerClass, &sample);
    EXPECT_EQ(speed->animatorClass, &FakeAnimator::GetStaticClassInfo());
    EXPECT_EQ(speed->keyCallback, nullptr);
    EXPECT_EQ(FindAnimatableProperty(sample.GetProperty("Count")), nullptr);
}

TEST(AnimatableProperty, DeclaringLooksOnlyInTheOwnClass)
{
    // DeclareAnimatable searches only the class's own properties, so Speed inherited from Sample
    // is unknown here.
    ClassInfo scripted("Test::Animated", &Sample::GetStaticClassInfo());
    EXPECT_EQ(FailureMessage<Exception::Panic>(
                  [&]
                  { scripted.DeclareAnimatable("Speed", &FakeAnimator::GetStaticClassInfo()); }),
              "Unknown property 'Speed' in Test::Animated");
}

} // namespace
} // namespace Velk::Testing
