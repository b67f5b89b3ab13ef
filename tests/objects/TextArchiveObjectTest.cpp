/*
 * Tests whole objects through the text archive: WriteText serialises an object into a memory
 * stream and returns the bytes, and ReadText builds an object from text with
 * ReadObjectFromArchive. The cases show that only changed fields are written, that the CRLF option
 * changes every line end, that every Sample property survives a write and a read, and that
 * hand-written text with comments, either quote and nested children reads in.
 */
#include "SampleClasses.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/OTextArchive.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace Velk::Testing
{
namespace
{

std::string WriteText(Object& object, int options = 0)
{
    MemoryStream stream;
    OTextArchive archive(stream, options);
    object.WriteToArchive(archive);
    // The stream's bytes are copied out by size, with no terminator assumed.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

std::unique_ptr<Object> ReadText(const std::string& text)
{
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive archive(stream, "");
    // The caller owns the object that was read.
    return std::unique_ptr<Object>(ReadObjectFromArchive(archive));
}

TEST(TextArchiveObjects, VectorOnlyObjectIsThreeLines)
{
    Sample sample;
    sample.position = Vector2(0.5f, 2.0f);
    // Only Position differs from its initial value, so it is the only field written; floats take
    // five decimals.
    EXPECT_EQ(WriteText(sample), "\"Test::Sample\" {\n\tPosition [ 0.50000 2.00000 ]\n}\n");
    EXPECT_EQ(WriteText(sample, OTextArchive::TEXT_ARCHIVE_CRLF),
              "\"Test::Sample\" {\r\n\tPosition [ 0.50000 2.00000 ]\r\n}\r\n");
    // A fresh Sample writes just its header and braces.
    EXPECT_EQ(WriteText(*std::make_unique<Sample>()), "\"Test::Sample\" {\n}\n");
}

TEST(TextArchiveObjects, EveryValueTypeRoundTrips)
{
    Sample sample;
    sample.speed = -0.25f;
    sample.count = -12;
    // The values sit at awkward edges: flags above the int range, negative numbers, a char code
    // outside ASCII, and a name holding quotes, a tab, a newline and a '#' that must stay text.
    sample.flags = 4000000000u;
    sample.charCode = 8226;
    sample.visible = false;
    sample.name = "a \"quoted\"\tname\n# not a comment";
    sample.color = Color(0x80000001);
    sample.position = Vector2(-3.25f, 0.125f);
    sample.spread = RandomPair(1.0f, 0.5f);
    sample.ease.t0 = 0.25f;
    sample.ease.scale = 1.0f;
    sample.mood = MOOD_ANGRY;
    sample.itemsValue = 9;
    auto* child = new Sample;
    child->count = 3;
    sample.children.Append(child);
    sample.children.Append(new Sample);

    const std::string text = WriteText(sample, OTextArchive::TEXT_ARCHIVE_CRLF);
    std::unique_ptr<Object> read = ReadText(text);
    auto* copy = Cast<Sample>(read.get());
    ASSERT_NE(copy, nullptr);
    std::vector<PropertyInfo*> properties;
    Sample::GetStaticClassInfo().GetProperties(properties, true);
    for (PropertyInfo* property : properties)
        EXPECT_TRUE(property->AreEqual(&sample, copy)) << property->GetName() << "\n" << text;
    ASSERT_EQ(copy->children.GetCount(), 2);
    // Children come back in order, the first with its count.
    EXPECT_EQ(Cast<Sample>(copy->children.GetItem(0))->count, 3);
    // Writing the copy gives the same text again.
    EXPECT_EQ(WriteText(*copy, OTextArchive::TEXT_ARCHIVE_CRLF), text);
}

TEST(TextArchiveObjects, HandWrittenSceneWithCommentsAndBothQuotes)
{
    // Single quotes, '#' comments, space indentation and a nested object on one line are all
    // accepted; Visible 0 reads as false.
    std::unique_ptr<Object> read = ReadText("# a level\n"
                                            "'Test::Sample' {\n"
                                            "    Name 'hero'   # who\n"
                                            "    Count -4\n"
                                            "    Position [ 16 16 ]\n"
                                            "    Children [\n"
                                            "        \"Test::Sample\" { Visible 0 }\n"
                                            "    ]\n"
                                            "}\n");
    auto* sample = Cast<Sample>(read.get());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->name, "hero");
    EXPECT_EQ(sample->count, -4);
    EXPECT_EQ(sample->position, Vector2(16, 16));
    ASSERT_EQ(sample->children.GetCount(), 1);
    EXPECT_FALSE(Cast<Sample>(sample->children.GetItem(0))->visible);
}

} // namespace
} // namespace Velk::Testing
