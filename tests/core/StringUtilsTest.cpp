/*
 * Checks Velk's string helpers. Sprintf returns results of up to 16383 characters whole and panics
 * beyond that. FormatToBuffer truncates, returns the full length and writes nothing when there is
 * no room. The file also covers fixed number formats, a table of text transforms run as a
 * parameterised suite, SplitByChar, and conversions between UTF-8 and UTF-16. Helpers that take
 * extra arguments are wrapped in one-argument functions, so every table row fits one
 * function-pointer type.
 */
#include "core/StringUtils.hpp"
#include "core/Exception.hpp"

#include <cstring>
#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

TEST(Sprintf, ResultsUpTo16383CharactersComeBackWhole)
{
    for (int length : {0, 1023, 1024, 3000, 4091, 4092, 16383})
    {
        // Width length-2 pads 0 with zeros, so length 3000 gives "x|" plus 2998 digits, 3000 in
        // all. For lengths 0 and 1 the width clamps to 0 and the lone digit still makes "x|0", so
        // only the prefix is checked.
        std::string result = Velk::Sprintf("%s|%0*d", "x", length - 2 > 0 ? length - 2 : 0, 0);
        if (length >= 2)
        {
            EXPECT_EQ(result.size(), static_cast<size_t>(length)) << length;
        }
        EXPECT_EQ(result.substr(0, 2), "x|");
    }
}

TEST(Sprintf, LongerResultsPanic)
{
    CaptureStderr();
    // Both widths produce results past the 16383-character limit.
    for (int width : {16384, 20000})
    {
        try
        {
            Velk::Sprintf("%0*d", width, 7);
            FAIL() << width;
        }
        catch (const Velk::Exception::Panic& panic)
        {
            EXPECT_NE(
                std::string(panic.what()).find("Velk::Sprintf(): resulting string is too long"),
                std::string::npos);
        }
    }
    GetCapturedStderr();
}

TEST(FormatToBuffer, CutsAndAlwaysTerminates)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The return is the 11 characters the full text needs, while only 7 characters and the
    // terminator fit in 8 bytes.
    EXPECT_EQ(Velk::FormatToBuffer(sizeof buffer, buffer, "%s", "abcdefghijk"), 11);
    EXPECT_STREQ(buffer, "abcdefg");

    // A size of 1 leaves room only for the terminator, yet the return still counts all 5 digits.
    EXPECT_EQ(Velk::FormatToBuffer(1, buffer, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "");
}

TEST(FormatToBuffer, NoBufferOrNoRoomWritesNothing)
{
    char buffer[4] = "abc";
    // A zero size or a null buffer gives -1 and leaves the buffer as it was.
    EXPECT_EQ(Velk::FormatToBuffer(0, buffer, "%d", 1), -1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(Velk::FormatToBuffer(4, nullptr, "%d", 1), -1);
}

TEST(FormatToBuffer, NullFormatIsAnAssertion)
{
    char buffer[4];
    CaptureStderr();
    const char* format = nullptr;
    EXPECT_THROW(Velk::FormatToBuffer(sizeof buffer, buffer, format), Velk::Exception::Assertion);
    GetCapturedStderr();
}

TEST(NumberTexts, FixedFormats)
{
    // Written as a subtraction because the literal 2147483648 does not fit an int, so negating it
    // would give a long.
    EXPECT_EQ(Velk::IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(Velk::UIntToString(4294967295u), "4294967295");
    // Floats always come out with five decimals, padded with zeros.
    EXPECT_EQ(Velk::FloatToString(1.0f), "1.00000");
    EXPECT_EQ(Velk::FloatToString(-0.125f), "-0.12500");
}

// One table row. The name prints in failure messages and becomes the test name, and the function
// maps input to the expected text.
struct TextCase
{
    const char* name;
    std::string (*function)(const std::string&);
    std::string input;
    std::string expected;
};

// gtest finds this overload by argument lookup and uses it to print a row, instead of a raw byte
// dump.
void PrintTo(const TextCase& c, std::ostream* stream)
{
    *stream << c.name;
}

std::string TrimRightDots(const std::string& text)
{
    return Velk::TrimRight(text, ". ");
}
std::string TrimRightNothing(const std::string& text)
{
    return Velk::TrimRight(text, "");
}
std::string SubstringFrom2Count3(const std::string& text)
{
    return Velk::Substring(text, 2, 3);
}
std::string DoubleEveryA(const std::string& text)
{
    return Velk::ReplaceAll(text, "a", "aa");
}
std::string DeleteAb(const std::string& text)
{
    // A null replacement deletes each match.
    return Velk::ReplaceAll(text, "ab", nullptr);
}
std::string ReplaceNull(const std::string& text)
{
    // A null pattern leaves the text as it is.
    return Velk::ReplaceAll(text, nullptr, "x");
}

// Case changes leave non-ASCII bytes alone, and Trim strips spaces but not tabs. In "replace scans
// on", scanning resumes after each inserted "aa", so it does not match again inside the inserted
// text.
const TextCase textCases[] = {
    {"lower", &Velk::ToLower, "MiXeD 123 \xC3\x84", "mixed 123 \xC3\x84"},
    {"upper", &Velk::ToUpper, "MiXeD z{ \xC3\xA4", "MIXED Z{ \xC3\xA4"},
    {"trim", &Velk::Trim, "  both ends  ", "both ends"},
    {"trim keeps tabs", &Velk::Trim, "\t x \t", "\t x \t"},
    {"trim all spaces", &Velk::Trim, "    ", ""},
    {"trim right set", &TrimRightDots, "Error text. . ", "Error text"},
    {"trim right empty set", &TrimRightNothing, "keep.. ", "keep.. "},
    {"substring", &SubstringFrom2Count3, "abcdefg", "cde"},
    {"substring clipped", &SubstringFrom2Count3, "abcd", "cd"},
    {"substring past end", &SubstringFrom2Count3, "ab", ""},
    {"replace scans on", &DoubleEveryA, "banana", "baanaanaa"},
    {"replace with null deletes", &DeleteAb, "xabyab", "xy"},
    {"replace null does nothing", &ReplaceNull, "same", "same"},
};

class TextUtilities : public testing::TestWithParam<TextCase>
{
};

TEST_P(TextUtilities, Transform)
{
    EXPECT_EQ(GetParam().function(GetParam().input), GetParam().expected);
}

// Test names may hold only letters, digits and underscores, so "trim keeps tabs" becomes
// "trim_keeps_tabs".
INSTANTIATE_TEST_SUITE_P(Cases, TextUtilities, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<TextCase>& info)
                         {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(TextUtilities, SplitByChar)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(Velk::SplitByChar("a;b;c", ';'), (List{"a", "b", "c"}));
    // Empty pieces between separators are kept, but a trailing separator adds none, and empty
    // input gives no pieces.
    EXPECT_EQ(Velk::SplitByChar("a;;b;", ';'), (List{"a", "", "b"}));
    EXPECT_EQ(Velk::SplitByChar(";a", ';'), (List{"", "a"}));
    EXPECT_EQ(Velk::SplitByChar("", ';'), List{});
}

TEST(TextUtilities, ToUpperChar)
{
    EXPECT_EQ(Velk::ToUpperChar('q'), 'Q');
    EXPECT_EQ(Velk::ToUpperChar('Q'), 'Q');
    EXPECT_EQ(Velk::ToUpperChar('5'), '5');
}

// Lead bytes give the length of their sequence. Continuation bytes 0x80 to 0xBF, and bytes from
// 0xF8 up, give 0.
TEST(Utf8, SequenceLengthByLeadByte)
{
    struct
    {
        unsigned char lead;
        int length;
    } cases[] = {{0x41, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC3, 2},
                 {0xE2, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 0}, {0xFF, 0}};
    for (auto c : cases)
        EXPECT_EQ(Velk::Utf8SequenceLength(c.lead), c.length) << int(c.lead);
}

TEST(Utf8, WideRoundTripWithSurrogatePairs)
{
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE"; // A é € 🎮
    const std::u16string wide = Velk::Utf8ToWide(text);
    // The four-byte sequence becomes a surrogate pair of two UTF-16 units.
    EXPECT_EQ(wide, (std::u16string{u'A', 0x00E9, 0x20AC, 0xD83C, 0xDFAE}));
    EXPECT_EQ(Velk::WideToUtf8(wide), text);
}

TEST(Utf8, StrayBytesStandForThemselves)
{
    // A byte that cannot start a sequence becomes the unit with the same value.
    EXPECT_EQ(Velk::Utf8ToWide("\x80x\xFF"), (std::u16string{0x80, u'x', 0xFF}));
}

TEST(Utf8, WidenMapsBytesOneToOne)
{
    // Widen does no UTF-8 decoding, so each byte becomes one unit.
    EXPECT_EQ(Velk::Widen("a\xE9"), (std::u16string{u'a', 0xE9}));
}

} // namespace
