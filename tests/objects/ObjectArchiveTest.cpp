/*
 * Tests how objects are written to and read from archives, using the in-memory text archive so
 * that each expectation is a single line of tokens. Write and Read wrap WriteToArchive and
 * ReadObjectFromArchive, and Read also checks that every token was used. The tests cover which
 * properties are written (only those that differ from a fresh instance, base class first,
 * collections last), how near-equal defaults are left out, in what order fields are taken on
 * reading, and which report each malformed input raises.
 */
#include "MemoryArchive.hpp"
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "objects/ClassRegistry.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

std::string Write(Object& object)
{
    MemoryOArchive archive;
    object.WriteToArchive(archive);
    return archive.GetText();
}

std::unique_ptr<Object> Read(const std::string& text)
{
    MemoryIArchive archive(text);
    std::unique_ptr<Object> object(ReadObjectFromArchive(archive));
    // A read that leaves tokens unused fails here, so trailing fields cannot go unnoticed.
    EXPECT_TRUE(archive.AtEnd()) << text;
    return object;
}

template <class T>
std::unique_ptr<T> ReadAs(const std::string& text)
{
    std::unique_ptr<Object> object = Read(text);
    // Ownership passes to the returned pointer through release, so the object is deleted exactly
    // once whatever Cast returns.
    return std::unique_ptr<T>(Cast<T>(object.release()));
}

// The message part of the report that reading `text` raises.
template <class Failure>
std::string ReadFailure(const std::string& text)
{
    // Reports also go to stderr; capturing keeps them out of the test output.
    CaptureStderr();
    std::string report = "no failure";
    try
    {
        Read(text);
    }
    catch (const Failure& failure)
    {
        report = failure.what();
    }
    GetCapturedStderr();
    const size_t lineBreak = report.find(":\n  ");
    // Keeps only what follows the first ":\n  ", the message after the report's heading. For
    // example "…:\n  Unregistered class: Nope" yields "Unregistered class: Nope". Text with no
    // such break is returned whole.
    return lineBreak == std::string::npos ? report : report.substr(lineBreak + 4);
}

TEST(ObjectArchive, FreshObjectWritesOnlyItsHeader)
{
    for (const char* name :
         {"Velk::Object", "Velk::AnimableObject", "Test::Sample", "Test::Derived"})
    {
        std::unique_ptr<Object> object(ClassRegistry::GetInstance()->CreateObject(name));
        const std::string text = Write(*object);
        EXPECT_EQ(text, "\"" + std::string(name) + "\" { }");
        // Reading the text back and writing again must reproduce it exactly.
        EXPECT_EQ(Write(*Read(text)), text);
    }
}

TEST(ObjectArchive, WritesWhatDiffersBaseClassFirstThenCollections)
{
    Derived derived;
    derived.level = 2;
    derived.name = "Bob";
    derived.speed = 2.5f;
    derived.mood = MOOD_ANGRY;
    derived.color = Color(0xFF, 0x10, 0x20, 0x30);
    derived.position = Vector2(0.5f, 2.0f);
    derived.items.Append(new Other);
    // Sample's properties come before Derived's Level, and the Items collection comes last. The
    // colour is written as one hex word, and mood as its number.
    EXPECT_EQ(Write(derived), "\"Test::Derived\" { Speed 2.5 Name \"Bob\" Color 0xFF102030 "
                              "Position [ 0.5 2 ] Mood 3 Level 2 Items [ \"Test::Other\" { } ] }");
}

TEST(ObjectArchive, EveryValueTypeReadsBackAsWritten)
{
    Sample sample;
    sample.speed = -0.1f;
    sample.count = -12;
    // 4000000000 is above the int range, so Flags must round-trip as unsigned.
    sample.flags = 4000000000u;
    sample.charCode = 8226;
    sample.visible = false;
    sample.name = "a name";
    sample.color = Color(0x80000001);
    sample.position = Vector2(-3.25f, 1e-4f);
    sample.spread = RandomPair(1.0f, 0.5f);
    sample.ease.t0 = 0.25f;
    sample.ease.scale = 1.0f;
    sample.mood = MOOD_ANGRY;
    sample.itemsValue = 9;
    sample.children.Append(new Sample);
    sample.GetAnimators().Append(new FakeAnimator);

    auto copy = ReadAs<Sample>(Write(sample));
    std::vector<PropertyInfo*> properties;
    // Each registered property is compared between original and copy with its own AreEqual.
    Sample::GetStaticClassInfo().GetProperties(properties, true);
    for (PropertyInfo* property : properties)
        EXPECT_TRUE(property->AreEqual(&sample, copy.get())) << property->GetName();
    EXPECT_EQ(copy->flags, 4000000000u);
    EXPECT_EQ(copy->charCode, u'\u2022');
    EXPECT_EQ(copy->mood, MOOD_ANGRY);
    EXPECT_EQ(copy->ease.t1, 0.0f);
    EXPECT_EQ(copy->ease.scale, 1.0f);
    ASSERT_EQ(copy->children.GetCount(), 1);
    EXPECT_EQ(copy->children.GetItem(0)->GetClassName(), "Test::Sample");
    EXPECT_EQ(copy->GetAnimators().GetCount(), 1);
    // The Items value 9 goes to the property of that name, so the collection also named Items
    // stays empty.
    EXPECT_TRUE(copy->items.IsEmpty());
}

TEST(ObjectArchive, DefaultsAreSuppressedByExactOrNearEquality)
{
    const float speed = Sample().speed;
    const float x = Sample().position.x;
    struct Case
    {
        const char* what;
        float speed;
        Vector2 position;
        const char* expected;
    } cases[] = {
        {"float equal to the last bit", speed, {x, 0}, "\"Test::Sample\" { }"},
        {"float one bit off",
         std::nextafter(speed, 2.0f),
         {x, 0},
         "\"Test::Sample\" { Speed 1.50000012 }"},
        {"vector within a thousandth", speed, {x + 0.0005f, 0}, "\"Test::Sample\" { }"},
        {"vector y within a thousandth", speed, {x, -0.0009f}, "\"Test::Sample\" { }"},
        {"vector a thousandth off",
         speed,
         {x + 0.001f, 0},
         "\"Test::Sample\" { Position [ 0.00100000005 0 ] }"},
    };
    for (const Case& c : cases)
    {
        Sample sample;
        sample.speed = c.speed;
        sample.position = c.position;
        EXPECT_EQ(Write(sample), c.expected) << c.what;
    }
}

TEST(ObjectArchive, ObsoleteAndReadOnlyPropertiesAreNeverWritten)
{
    // Legacy is obsolete but still read. Count 1 also changes the read-only Computed, yet neither
    // appears in the written text.
    auto sample = ReadAs<Sample>("\"Test::Sample\" { Legacy 5 Count 1 }");
    EXPECT_EQ(sample->legacy, 5);
    // Computed (read-only) now differs from a fresh object's too.
    EXPECT_EQ(sample->GetComputed(), 8);
    EXPECT_EQ(Write(*sample), "\"Test::Sample\" { Count 1 }");
}

TEST(ObjectArchive, WithoutAReferenceInstanceEveryWritablePropertyIsWritten)
{
    // A ClassInfo built from a name and a base creates no instance to compare with, so every
    // writable property is written, even at its default.
    ClassInfo scripted("Test::NoInstances", &Sample::GetStaticClassInfo());
    Sample sample;
    sample.OverrideClassInfo(&scripted);
    EXPECT_EQ(
        Write(sample),
        "\"Test::NoInstances\" { Speed 1.5 Count 0 Flags 0 CharCode 32 Visible true Name \"\" "
        "Color 0xFFFFFFFF Position [ 0 0 ] Spread [ 0 0 ] Ease [ 0 0 0.5 ] Mood 0 Items 0 }");
}

TEST(ObjectArchive, FieldMatchingAPropertyAndACollectionIsTheProperty)
{
    auto sample = ReadAs<Sample>("\"Test::Sample\" { Items 5 }");
    EXPECT_EQ(sample->itemsValue, 5);
    EXPECT_TRUE(sample->items.IsEmpty());
}

TEST(ObjectArchive, FieldsComeInAnyOrderAndTheLastOccurrenceWins)
{
    // Children appears twice; its second list replaces the first rather than adding to it.
    auto sample = ReadAs<Sample>(
        "\"Test::Sample\" { Name \"x\" Children [ \"Velk::Object\" { } \"Velk::Object\" { } ] "
        "Count 3 Name \"y\" Children [ \"Test::Other\" { } ] }");
    EXPECT_EQ(sample->name, "y");
    EXPECT_EQ(sample->count, 3);
    EXPECT_EQ(sample->speed, 1.5f); // missing: the constructor's value
    ASSERT_EQ(sample->children.GetCount(), 1);
    EXPECT_EQ(sample->children.GetItem(0)->GetClassName(), "Test::Other");
}

TEST(ObjectArchive, ReadingEmptiesTheCollectionsFirst)
{
    Sample sample;
    sample.children.Append(new Object);
    sample.GetAnimators().Append(new FakeAnimator);
    MemoryIArchive archive("\"Test::Sample\" { Count 1 }");
    // Reading into an existing object first clears its children and animators, so afterwards the
    // collections hold only what the text lists.
    sample.ReadFromArchive(archive);
    EXPECT_TRUE(sample.children.IsEmpty());
    EXPECT_TRUE(sample.GetAnimators().IsEmpty());
    EXPECT_EQ(sample.count, 1);
}

TEST(ObjectArchive, ReadingFailuresNameWhatWasWrong)
{
    struct Case
    {
        const char* text;
        const char* message;
    } panics[] = {
        {"\"Test::Sample\" { Bogus 1 }", "Unknown field or collection: Bogus in Test::Sample"},
        {"\"Test::Derived\" { legacy 1 }", "Unknown field or collection: legacy in Test::Derived"},
        {"\"Sample\" { }", "Unregistered class: Sample"},
        {"\"Test::Shape\" { }", "Attempt to instantiate abstract class"},
        {"\"Test::Sample\" { Children [ \"Nope\" { } ] }", "Unregistered class: Nope"},
    };
    for (const Case& c : panics)
        EXPECT_EQ(ReadFailure<Exception::Panic>(c.text), c.message) << c.text;
}

TEST(ObjectArchive, ClassNameMustMatchTheObject)
{
    Sample sample;
    MemoryIArchive archive("\"Test::Derived\" { }");
    CaptureStderr();
    std::string report;
    try
    {
        // The class named in the text must be this object's own class; another class raises an
        // Assertion rather than a Panic.
        sample.ReadFromArchive(archive);
    }
    catch (const Exception::Assertion& assertion)
    {
        report = assertion.what();
    }
    GetCapturedStderr();
    EXPECT_NE(report.find("Class name mismatch"), std::string::npos) << report;
}

TEST(ObjectArchive, ExpectFieldNameChecksTheName)
{
    MemoryIArchive good("Property");
    // ExpectFieldName consumes the name it checks, so the archive ends after it.
    good.ExpectFieldName("Property");
    EXPECT_TRUE(good.AtEnd());

    MemoryIArchive bad("Frames");
    CaptureStderr();
    std::string report;
    try
    {
        bad.ExpectFieldName("Property");
    }
    catch (const Exception::Assertion& assertion)
    {
        report = assertion.what();
    }
    GetCapturedStderr();
    EXPECT_NE(report.find("Unexpected field name: Frames"), std::string::npos) << report;
}

} // namespace
} // namespace Velk::Testing
