/*
 * Exercises the object model: creating objects from registered class names, panics for unknown
 * names and abstract classes, IsKindOf walking up the chain of class descriptions, swapping an
 * object's description for a script one, accessor checks on objects of other classes, per-object
 * serial numbers, Cast, and the animators an AnimableObject owns. Failure cases go through
 * FailureText, which runs a lambda with stderr captured and returns the caught exception's
 * message, or "no failure". Most checks compare only the end of that message with EndsWith, so
 * whatever precedes the quoted text is not tested.
 */
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "objects/ClassRegistry.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <new>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

// The report text of the panic or assertion that `action` raises.
template <class Failure, class Action>
std::string FailureText(Action action)
{
    // Each path below calls GetCapturedStderr once, which ends the capture and drops whatever was
    // written during the action, keeping it out of the test output.
    CaptureStderr();
    try
    {
        action();
    }
    catch (const Failure& failure)
    {
        GetCapturedStderr();
        return failure.what();
    }
    GetCapturedStderr();
    // Tests that only need to know whether a failure happened compare against this text.
    return "no failure";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // Checking the sizes first keeps the unsigned subtraction from wrapping: for text "ab" and end
    // "abc", 2 - 3 would turn into a huge offset.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(Object, IsCreatedByClassNameAsItsClass)
{
    ClassRegistry* registry = ClassRegistry::GetInstance();
    // Engine classes and a test class go through the same path: the name given must come back from
    // GetClassName, and the description must be the very one FindClass returns.
    for (const char* name : {"Velk::Object", "Velk::AnimableObject", "Test::Sample"})
    {
        std::unique_ptr<Object> object(registry->CreateObject(name));
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->GetClassName(), name);
        EXPECT_EQ(object->GetClassInfo(), registry->FindClass(name));
    }
    std::unique_ptr<Object> sample(registry->CreateObject("Test::Sample"));
    // The created object is the C++ type Sample, not a base object carrying Sample's name.
    EXPECT_NE(dynamic_cast<Sample*>(sample.get()), nullptr);
}

TEST(Object, UnknownClassNamesArePanics)
{
    ClassRegistry* registry = ClassRegistry::GetInstance();
    // Names are matched exactly: FindClass answers nullptr for "Sample" without its namespace, and
    // CreateObject and GetClass panic on it, as GetClass does for "velk::object" in the wrong
    // case.
    EXPECT_EQ(registry->FindClass("Sample"), nullptr);
    EXPECT_TRUE(EndsWith(FailureText<Exception::Panic>([&] { registry->CreateObject("Sample"); }),
                         "Unknown class: Sample"));
    EXPECT_TRUE(EndsWith(FailureText<Exception::Panic>([&] { registry->GetClass("velk::object"); }),
                         "Unknown class: velk::object"));
}

TEST(Object, AbstractClassCannotBeInstantiated)
{
    // Shape is declared through AbstractRTTIClass; its description can be looked up, but
    // CreateInstance on it panics.
    ClassInfo* shape = ClassRegistry::GetInstance()->GetClass("Test::Shape");
    EXPECT_EQ(shape->IsAbstract(), 1);
    EXPECT_EQ(ClassRegistry::GetInstance()->GetClass("Velk::Animator")->IsAbstract(), 1);
    EXPECT_EQ(ClassRegistry::GetInstance()->GetClass("Test::Sample")->IsAbstract(), 0);
    EXPECT_TRUE(EndsWith(FailureText<Exception::Panic>([&] { shape->CreateInstance(); }),
                         "Attempt to instantiate abstract class"));
}

TEST(Object, IsKindOfFollowsTheDescriptionChain)
{
    // Derived's chain is Test::Derived, Test::Sample, Velk::AnimableObject, Velk::Object; a
    // sibling class, an unrelated engine class, an unknown name and the empty string give false.
    Derived derived;
    struct Case
    {
        const char* name;
        bool expected;
    } cases[] = {
        {"Test::Derived", true},        {"Test::Sample", true},
        {"Velk::AnimableObject", true}, {"Velk::Object", true},
        {"Test::Other", false},         {"Velk::Animator", false},
        {"No::SuchClass", false},       {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(derived.IsKindOf(c.name), c.expected) << c.name;
}

TEST(Object, OverrideClassInfoChangesWhatTheObjectClaims)
{
    // A description built here rather than registered, whose parent is Sample's; this is how a
    // script class sits on an engine base.
    ClassInfo scripted("Test::Scripted", &Sample::GetStaticClassInfo());
    Derived object;
    object.OverrideClassInfo(&scripted);
    // The object now reports the new name, and IsKindOf walks from that description through
    // Sample's ancestors.
    EXPECT_EQ(object.GetClassName(), "Test::Scripted");
    EXPECT_TRUE(object.IsKindOf("Test::Sample"));
    EXPECT_TRUE(object.IsKindOf("Velk::Object"));
}

// A script class's properties and collections are its engine base's, which
// reach into the object as an instance of that base: only such an instance
// may take the description, whatever description it claims now.
TEST(Object, OnlyInstancesOfTheEngineBaseTakeAScriptDescription)
{
    // scriptedTwice's engine base is Sample, reached through scripted.
    ClassInfo scripted("Test::Scripted", &Sample::GetStaticClassInfo());
    ClassInfo scriptedTwice("Test::ScriptedTwice", &scripted);
    ClassInfo unrelated("Test::Unrelated", &Other::GetStaticClassInfo());
    Other other;
    Object plain;
    // Neither an Other nor a plain Object is a Sample, so both are refused, and the message names
    // the class the object currently claims.
    for (Object* object : {static_cast<Object*>(&other), &plain})
        EXPECT_TRUE(EndsWith(
            FailureText<Exception::Assertion>([&] { object->OverrideClassInfo(&scriptedTwice); }),
            "Velk::Object.OverrideClassInfo(): a " + object->GetClassName() +
                " cannot be described as Test::ScriptedTwice"));
    // Relabelling first does not help: the object is still what it is.
    other.OverrideClassInfo(&unrelated);
    // Though other now claims Test::Unrelated, the check looks at what it actually is, an Other,
    // which is not a Sample.
    EXPECT_NE(FailureText<Exception::Assertion>([&] { other.OverrideClassInfo(&scripted); }),
              "no failure");
    // A refused override leaves the earlier description in place.
    EXPECT_EQ(other.GetClassName(), "Test::Unrelated");

    // IsInstance tests the C++ object against the description's engine base: a Derived is a
    // Sample, a plain Object is not.
    EXPECT_TRUE(scripted.IsInstance(std::make_unique<Derived>().get()));
    EXPECT_FALSE(scripted.IsInstance(&plain));
}

// The engine's property accessors check the object they are handed.
TEST(Object, PropertyAccessorsRefuseObjectsOfOtherClasses)
{
    // Speed is registered with a float getter and setter, which is what the cast to
    // TypedPropertyInfo<float> relies on.
    PropertyInfo* speed = Sample::GetStaticClassInfo().FindProperty("Speed");
    auto* typed = static_cast<TypedPropertyInfo<float>*>(speed);
    Other other;
    Derived derived;
    // A Derived is accepted because the property belongs to Sample, its base.
    typed->SetValue(&derived, 4.0f);
    EXPECT_EQ(typed->GetValue(&derived), 4.0f);
    EXPECT_TRUE(EndsWith(
        FailureText<Exception::Assertion>([&] { typed->SetValue(&other, 1.0f); }),
        "Velk::PropertyInfo.SetValue(): Speed@Test::Sample does not apply to Test::Other"));
    EXPECT_TRUE(EndsWith(
        FailureText<Exception::Assertion>([&] { typed->GetValue(&other); }),
        "Velk::PropertyInfo.GetValue(): Speed@Test::Sample does not apply to Test::Other"));
    // Collections check the object the same way; only the tail of the message is compared, so the
    // method name before it is left open.
    CollectionInfo* items = Sample::GetStaticClassInfo().FindCollection("Items");
    EXPECT_TRUE(EndsWith(FailureText<Exception::Assertion>([&] { items->GetCount(&other); }),
                         "Items@Test::Sample does not apply to Test::Other"));
}

TEST(Object, SerialsIncreaseAndAreClearedOnDestruction)
{
    // Placement new into local storage keeps the memory in place after the destructor, so the
    // serial field can be read again through the same bytes.
    alignas(Object) unsigned char storage[sizeof(Object)];
    Object* first = new (storage) Object;
    const uint32_t id = first->GetObjectId();
    EXPECT_NE(id, 0u);
    first->~Object();
    // The destructor sets the serial back to 0.
    EXPECT_EQ(reinterpret_cast<Object*>(storage)->GetObjectId(), 0u);

    Object* second = new (storage) Object;
    // Serials come from one process-wide counter: the next object gets id + 1, and a copy takes a
    // fresh serial, id + 2, instead of its source's.
    EXPECT_EQ(second->GetObjectId(), id + 1);
    Object copy(*second);
    EXPECT_EQ(copy.GetObjectId(), id + 2);
    second->~Object();
}

TEST(ObjectDeathTest, FirstObjectOfTheProcessHasSerialOne)
{
    // A fresh process: nothing has made an object yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style re-runs the test binary in the child, so no object exists there yet;
    // the child exits 0 only if its first object got serial 1, otherwise 2.
    EXPECT_EXIT(
        {
            Object object;
            std::exit(object.GetObjectId() == 1 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Object, CastChecksTheType)
{
    Derived derived;
    Object* object = &derived;
    // Cast returns the same pointer for the object's class or any of its bases.
    EXPECT_EQ(Cast<Sample>(object), &derived);
    EXPECT_EQ(Cast<AnimableObject>(object), &derived);
    // A null pointer and an object of an unrelated class both panic rather than yield nullptr;
    // deleting the null entry afterwards does nothing.
    for (Object* wrong : {static_cast<Object*>(nullptr), static_cast<Object*>(new Other)})
    {
        EXPECT_TRUE(EndsWith(FailureText<Exception::Panic>([&] { Cast<Sample>(wrong); }),
                             "Couldn't process type casting"));
        delete wrong;
    }
}

TEST(AnimableObject, LastFrameIsTheLargestOverItsAnimators)
{
    AnimableObject object;
    // No animators gives 0.
    EXPECT_EQ(object.GetLastFrameNumber(), 0);
    object.animators.Append(new FakeAnimator(12));
    // A null slot is skipped; the result is the largest of 12, 40 and 7.
    object.animators.Append(nullptr);
    object.animators.Append(new FakeAnimator(40));
    object.animators.Append(new FakeAnimator(7));
    EXPECT_EQ(object.GetLastFrameNumber(), 40);
    // Appending sets the collection's owner to the object that holds it.
    EXPECT_EQ(object.animators.GetOwner(), &object);
}

TEST(AnimableObject, OwnsItsAnimators)
{
    // The counter is static and shared by every test, so the check is relative to its value on
    // entry.
    const int before = FakeAnimator::alive;
    {
        AnimableObject object;
        EXPECT_TRUE(object.animators.GetOwnsObjects());
        object.animators.Append(new FakeAnimator(1));
        object.animators.Append(new FakeAnimator(2));
        EXPECT_EQ(FakeAnimator::alive, before + 2);
    }
    // Leaving the scope destroys object, and its owning collection deletes both animators.
    EXPECT_EQ(FakeAnimator::alive, before);
}

} // namespace
} // namespace Velk::Testing
