/*
 * Tests the text archive at the token level. ITextArchive reads object headers, field names,
 * strings, numbers and booleans from a stream; OTextArchive writes the same structure through
 * nested Begin and End calls. FailureOf runs a read on a fresh archive and returns the assertion
 * message from "Syntax error" on, and the malformed table pairs each input with the exact report
 * SyntaxError builds. In that report the line is -1 when the input runs out before the error
 * shows, and the quoted line is then the stream's first. Writer tests compare exact text, read it
 * back, and check that a wrong Begin/End order panics.
 */
#include "core/Exception.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/OTextArchive.hpp"

#include <functional>
#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

using Velk::ITextArchive;
using Velk::MemoryStream;
using Velk::OTextArchive;

MemoryStream StreamOf(const std::string& text)
{
    return MemoryStream(text.data(), static_cast<int>(text.size()), 0);
}

// Runs `read` on an archive over `text` and returns the assertion message, or
// "" when nothing failed.
std::string FailureOf(const std::string& text, const std::function<void(ITextArchive&)>& read)
{
    MemoryStream stream = StreamOf(text);
    // "test" is the archive's name.
    ITextArchive archive(stream, "test");
    CaptureStderr();
    try
    {
        read(archive);
    }
    catch (const Velk::Exception::Assertion& assertion)
    {
        GetCapturedStderr();
        std::string what = assertion.what();
        // Text before "Syntax error" is dropped so only the reader's report is compared; a message
        // without it is returned whole.
        size_t start = what.find("Syntax error");
        return start == std::string::npos ? what : what.substr(start);
    }
    GetCapturedStderr();
    // "" means the read went through.
    return "";
}

std::string SyntaxError(int line, const char* error, const char* lineText)
{
    return "Syntax error on line " + std::to_string(line) + ".\n Error: " + error +
           "\n Line was: " + lineText;
}

struct Malformed
{
    const char* name;
    std::string text;
    std::function<void(ITextArchive&)> read;
    std::string expected;
};

void PrintTo(const Malformed& c, std::ostream* stream)
{
    *stream << c.name;
}

// Header, one field name, then a string: used by the cases whose fault lies inside a string.
auto ReadOneField = [](ITextArchive& a)
{
    a.BeginObject();
    a.ReadFieldName();
    a.ReadString();
};

// The known escapes are \', \", \t, \n, \r and \\, so \q fails; a line feed inside quotes is
// refused and the quoted line stops before it; the byte-order mark is not skipped, so no header is
// found; "[" where "{" belongs is refused; hex needs digits, at most eight of them and a single x;
// ReadUInt refuses a sign and ReadInt needs a digit after one; a lone "." is no float and "TRUE"
// no boolean.
const Malformed malformed[] = {
    {"bad escape", "\"A\" {\n  X 'a\\q'\n}", ReadOneField,
     SyntaxError(2, "Invalid escape sequence", "  X 'a\\q'")},
    {"line feed in string", "\"A\" {\n X 'ab\ncd'\n}", ReadOneField,
     SyntaxError(2, "Illegal EOL found inside quoted string", " X 'ab")},
    {"unterminated string", "\"A\" {\n X 'abc", ReadOneField,
     SyntaxError(-1, "Unterminated string", "\"A\" {")},
    {"byte-order mark", "\xEF\xBB\xBF\"A\" {\n}", [](ITextArchive& a) { a.BeginObject(); },
     SyntaxError(1, "Illegal symbol found near quoted string", "\xEF\xBB\xBF\"A\" {")},
    {"missing brace", "\"A\" [\n]", [](ITextArchive& a) { a.BeginObject(); },
     SyntaxError(1, "Couldn't get expected '{'", "\"A\" [")},
    {"document ends early", "\"A\" {",
     [](ITextArchive& a)
     {
         // The object never closes, so EndObject reaches the end of input and reports line -1.
         a.BeginObject();
         a.EndObject();
     },
     SyntaxError(-1, "Couldn't get expected '}'", "\"A\" {")},
    {"carriage return stays in the line", "\"A\" {\r\n\tX 1\r\n\tY ?\r\n}",
     [](ITextArchive& a)
     {
         a.BeginObject();
         a.ReadFieldName();
         a.ReadInt();
         a.ReadFieldName();
         a.ReadFloat();
     },
     SyntaxError(3, "Couldn't find expected floating-point expression", "\tY ?\r")},
    {"hex without digits", "0x", [](ITextArchive& a) { a.ReadHex(); },
     SyntaxError(-1, "Invalid number", "0x")},
    {"hex too long", "0x123456789 ", [](ITextArchive& a) { a.ReadHex(); },
     SyntaxError(1, "Invalid number", "0x123456789 ")},
    {"hex with a second x", "0x1X2 ", [](ITextArchive& a) { a.ReadHex(); },
     SyntaxError(1, "Invalid number", "0x1X2 ")},
    {"unsigned with a sign", "-12 ", [](ITextArchive& a) { a.ReadUInt(); },
     SyntaxError(1, "Couldn't find expected integer expression", "-12 ")},
    {"integer without digits", "+ ", [](ITextArchive& a) { a.ReadInt(); },
     SyntaxError(1, "Couldn't find expected integer expression", "+ ")},
    {"lone decimal point", ". ", [](ITextArchive& a) { a.ReadFloat(); },
     SyntaxError(1, "Couldn't find expected floating-point expression", ". ")},
    {"boolean in capitals", "TRUE ", [](ITextArchive& a) { a.ReadBool(); },
     SyntaxError(1, "Couldn't find expected boolean expression", "TRUE ")},
    {"collection item that is not an object", "[ 5 ]",
     [](ITextArchive& a)
     {
         // Each collection item must be an object with a quoted class name, so 5 gives the same
         // error as a missing header.
         a.BeginCollection();
         a.BeginObject();
     },
     SyntaxError(1, "Illegal symbol found near quoted string", "[ 5 ]")},
    {"empty input", "", [](ITextArchive& a) { a.BeginObject(); },
     SyntaxError(-1, "Illegal symbol found near quoted string", "")},
};

class MalformedArchive : public testing::TestWithParam<Malformed>
{
};

// Failures show the case name through PrintTo.
TEST_P(MalformedArchive, FailsWithLineAndText)
{
    EXPECT_EQ(FailureOf(GetParam().text, GetParam().read), GetParam().expected);
}

// No name generator is given, so instances are numbered in table order.
INSTANTIATE_TEST_SUITE_P(Inputs, MalformedArchive, testing::ValuesIn(malformed));

TEST(TextArchiveReader, CommentsAndBothQuotes)
{
    MemoryStream stream = StreamOf("# a comment line\n"
                                   "\"Velk::Thing\" { # after the header\n"
                                   "  Name 'it\\'s # not a comment' # but this is\n"
                                   "  Say \"\\\"hi\\\"\\t\\n\\r\\\\\"\n"
                                   "}trailing");
    ITextArchive archive(stream, "scene.txt");
    EXPECT_EQ(archive.GetName(), "scene.txt");
    // PeekString returns the header without consuming it; BeginObject then reads it again.
    EXPECT_EQ(archive.PeekString(), "Velk::Thing");
    EXPECT_EQ(archive.BeginObject(), "Velk::Thing");
    EXPECT_FALSE(archive.IsObjectEnd());
    // PeekFieldName likewise leaves the name for ReadFieldName.
    EXPECT_EQ(archive.PeekFieldName(), "Name");
    EXPECT_EQ(archive.ReadFieldName(), "Name");
    // The '#' inside quotes is text and \' gives a single quote; the '#' after the closing quote
    // starts a comment.
    EXPECT_EQ(archive.ReadString(), "it's # not a comment");
    EXPECT_EQ(archive.ReadFieldName(), "Say");
    // Each escape turns into its character.
    EXPECT_EQ(archive.ReadString(), "\"hi\"\t\n\r\\");
    EXPECT_TRUE(archive.IsObjectEnd());
    // EndObject reads no further than '}': "trailing" has 8 characters, so the stream is left at
    // size - 8.
    archive.EndObject();
    // The stream stops right after the object.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize() - 8);
}

TEST(TextArchiveReader, HexAndIntegers)
{
    // Prefix 0x or 0X, digits in either case, leading zeros and up to eight digits, so 0xffffffff
    // gives the largest unsigned 32-bit value.
    MemoryStream stream = StreamOf("0x0000FFFF 0XFFFF 0xffffffff 0x1 -12 99");
    ITextArchive archive(stream, "");
    EXPECT_EQ(archive.ReadHex(), 65535u);
    EXPECT_EQ(archive.ReadHex(), 65535u);
    EXPECT_EQ(archive.ReadHex(), 4294967295u);
    EXPECT_EQ(archive.ReadHex(), 1u);
    EXPECT_EQ(archive.ReadInt(), -12);
    EXPECT_EQ(archive.ReadUInt(), 99u);
    // Reading stopped right after "99", which is the end of the stream.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
}

TEST(TextArchiveReader, NumberForms)
{
    MemoryStream stream = StreamOf("+7 .5 5. -2.25 1e5 true 1 false 0 Field_Name 4294967295");
    ITextArchive archive(stream, "");
    // A leading '+' is allowed, and a float may start or end with its decimal point.
    EXPECT_EQ(archive.ReadInt(), 7);
    EXPECT_EQ(archive.ReadFloat(), 0.5f);
    EXPECT_EQ(archive.ReadFloat(), 5.0f);
    EXPECT_EQ(archive.ReadFloat(), -2.25f);
    // No exponents: the number ends before "e5", which then reads as a name.
    EXPECT_EQ(archive.ReadFloat(), 1.0f);
    EXPECT_EQ(archive.ReadFieldName(), "e5");
    // true and 1 read as true, false and 0 as false.
    EXPECT_TRUE(archive.ReadBool());
    EXPECT_TRUE(archive.ReadBool());
    EXPECT_FALSE(archive.ReadBool());
    EXPECT_FALSE(archive.ReadBool());
    // A field name stops at '_', and at a character that cannot start a name ReadFieldName returns
    // "" without failing.
    EXPECT_EQ(archive.ReadFieldName(), "Field");
    EXPECT_EQ(archive.ReadFieldName(), "");
}

TEST(TextArchiveReader, StartsAtTheStreamPositionButQuotesWholeLines)
{
    const std::string text = "skipped\nprefix 'unterminated";
    MemoryStream stream = StreamOf(text);
    // Offset 15 skips "skipped\n" (8 characters) and "prefix " (7), leaving the reader at the
    // quote.
    stream.Seek(15, Velk::Stream::SEEK_FROM_START);
    ITextArchive archive(stream, "");
    CaptureStderr();
    try
    {
        archive.ReadString();
        // Reached only if nothing was thrown.
        FAIL();
    }
    catch (const Velk::Exception::Assertion& assertion)
    {
        // The string is never closed, so the report quotes the stream's first line, "skipped",
        // though reading began on the second.
        EXPECT_NE(std::string(assertion.what()).find("Unterminated string\n Line was: skipped"),
                  std::string::npos)
            << assertion.what();
    }
    GetCapturedStderr();
}

// Runs `write` on a writer with the given options and returns the bytes it produced.
std::string Written(int options, const std::function<void(OTextArchive&)>& write)
{
    MemoryStream stream;
    OTextArchive archive(stream, options);
    write(archive);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

void WriteVectorObject(OTextArchive& archive)
{
    archive.BeginObject("Velk::Thing");
    archive.BeginField("Position");
    // false writes the collection inline, "[ a b ]" on the field's line.
    archive.BeginCollection(false);
    for (float component : {0.5f, 2.0f})
    {
        // Each item is wrapped in BeginValue and EndValue.
        archive.BeginValue();
        archive.WriteFloat(component);
        archive.EndValue();
    }
    archive.EndCollection();
    archive.EndField();
    archive.EndObject();
}

TEST(TextArchiveWriter, VectorFieldOnOneLine)
{
    EXPECT_EQ(Written(0, &WriteVectorObject),
              "\"Velk::Thing\" {\n\tPosition [ 0.50000 2.00000 ]\n}\n");
    EXPECT_EQ(Written(OTextArchive::TEXT_ARCHIVE_CRLF, &WriteVectorObject),
              "\"Velk::Thing\" {\r\n\tPosition [ 0.50000 2.00000 ]\r\n}\r\n");
}

TEST(TextArchiveWriter, NestedCollectionsAndValues)
{
    // BeginCollection(true) puts each item on its own line one tab deeper; false puts a nested
    // object on one line with its fields separated by spaces. Strings are double-quoted with both
    // kinds of quote, backslash, tab and newline escaped; WriteHex gives 0x and eight upper-case
    // digits; an empty inline collection is "[ ]".
    std::string text = Written(0,
                               [](OTextArchive& a)
                               {
                                   a.BeginObject("Velk::Actor");
                                   a.BeginField("Name");
                                   a.WriteString("tab\there \"quoted\" 'single' back\\slash\n");
                                   a.EndField();
                                   a.BeginField("Actors");
                                   a.BeginCollection(true);
                                   a.BeginValue();
                                   a.BeginObject("Velk::Image");
                                   a.BeginField("Visible");
                                   a.WriteBool(false);
                                   a.EndField();
                                   a.EndObject();
                                   a.EndValue();
                                   a.EndCollection();
                                   a.EndField();
                                   a.BeginField("Inline");
                                   a.BeginCollection(false);
                                   a.BeginValue();
                                   a.BeginObject("Velk::Key");
                                   a.BeginField("Frame");
                                   a.WriteInt(-3);
                                   a.EndField();
                                   a.BeginField("Color");
                                   a.WriteHex(0xFF00AA11);
                                   a.EndField();
                                   a.EndObject();
                                   a.EndValue();
                                   a.EndCollection();
                                   a.EndField();
                                   a.BeginField("Empty");
                                   a.BeginCollection(false);
                                   a.EndCollection();
                                   a.EndField();
                                   a.BeginField("Count");
                                   a.WriteUInt(4000000000u);
                                   a.EndField();
                                   a.EndObject();
                               });
    EXPECT_EQ(text, "\"Velk::Actor\" {\n"
                    "\tName \"tab\\there \\\"quoted\\\" \\'single\\' back\\\\slash\\n\"\n"
                    "\tActors [\n"
                    "\t\t\"Velk::Image\" {\n"
                    "\t\t\tVisible false\n"
                    "\t\t}\n"
                    "\t]\n"
                    "\tInline [ \"Velk::Key\" { Frame -3 Color 0xFF00AA11 } ]\n"
                    "\tEmpty [ ]\n"
                    "\tCount 4000000000\n"
                    "}\n");

    // And it reads back.
    MemoryStream stream = StreamOf(text);
    ITextArchive archive(stream, "");
    // The reads mirror the writes; where a field name is not checked, ReadFieldName only moves
    // past it.
    EXPECT_EQ(archive.BeginObject(), "Velk::Actor");
    archive.ReadFieldName();
    EXPECT_EQ(archive.ReadString(), "tab\there \"quoted\" 'single' back\\slash\n");
    EXPECT_EQ(archive.ReadFieldName(), "Actors");
    archive.BeginCollection();
    EXPECT_EQ(archive.BeginObject(), "Velk::Image");
    archive.ReadFieldName();
    EXPECT_FALSE(archive.ReadBool());
    archive.EndObject();
    // True once the collection's only item has been read.
    EXPECT_TRUE(archive.IsCollectionEnd());
    archive.EndCollection();
    EXPECT_EQ(archive.ReadFieldName(), "Inline");
    archive.BeginCollection();
    EXPECT_EQ(archive.BeginObject(), "Velk::Key");
    archive.ReadFieldName();
    EXPECT_EQ(archive.ReadInt(), -3);
    archive.ReadFieldName();
    EXPECT_EQ(archive.ReadHex(), 0xFF00AA11u);
    archive.EndObject();
    archive.EndCollection();
    archive.ReadFieldName();
    archive.BeginCollection();
    EXPECT_TRUE(archive.IsCollectionEnd());
    archive.EndCollection();
    archive.ReadFieldName();
    EXPECT_EQ(archive.ReadUInt(), 4000000000u);
    archive.EndObject();
}

TEST(TextArchiveWriter, MismatchedContextPanics)
{
    // Each lambda closes a context that is not the open one: an object with none open, a field
    // inside an object, a collection inside a field, an object inside a value.
    const std::function<void(OTextArchive&)> misuses[] = {
        [](OTextArchive& a) { a.EndObject(); },
        [](OTextArchive& a)
        {
            a.BeginObject("A");
            a.EndField();
        },
        [](OTextArchive& a)
        {
            a.BeginField("F");
            a.EndCollection();
        },
        [](OTextArchive& a)
        {
            a.BeginValue();
            a.EndObject();
        },
    };
    // One capture spans all four misuses; the report text is checked once at the end.
    CaptureStderr();
    for (const auto& misuse : misuses)
        EXPECT_THROW(Written(0, misuse), Velk::Exception::Panic);
    EXPECT_NE(GetCapturedStderr().find("Mismatch archive context"), std::string::npos);
}

} // namespace
