/*
 * Checks what the debug output functions write to standard error. Plain prints pass their text
 * through unchanged, while warnings and errors get a prefix. For warnings and errors, a leading
 * '<' removes both the prefix and the '<'; for prints the '<' stays.
 */
#include "core/Debug.hpp"

#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

enum class Kind
{
    Print,
    Warning,
    Error,
};

struct Case
{
    Kind kind;
    const char* text;
    // The exact text expected on standard error, compared whole.
    const char* written;
};

// Shows the quoted input text in the parameterised test names and failure messages.
void PrintTo(const Case& c, std::ostream* stream)
{
    *stream << '"' << c.text << '"';
}

class DebugOutput : public testing::TestWithParam<Case>
{
};

TEST_P(DebugOutput, WritesWithTheRightPrefix)
{
    const Case& c = GetParam();
    CaptureStderr();
    switch (c.kind)
    {
    case Kind::Print:
        Velk::DebugPrint(c.text);
        break;
    case Kind::Warning:
        Velk::DebugWarning(c.text);
        break;
    case Kind::Error:
        Velk::DebugError(std::string(c.text));
        break;
    }
    EXPECT_EQ(GetCapturedStderr(), c.written);
}

// A lone "<" in a warning still gets the prefix and keeps the '<'.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebugOutput,
    testing::Values(Case{Kind::Print, "plain\n", "plain\n"}, Case{Kind::Print, "<kept", "<kept"},
                    Case{Kind::Warning, "low memory\n", "Warning: low memory\n"},
                    Case{Kind::Warning, "<raw text", "raw text"},
                    Case{Kind::Warning, "<", "Warning: <"},
                    Case{Kind::Error, "bad file\n", "Error: bad file\n"},
                    Case{Kind::Error, "<only this", "only this"}));

// Null pointers to any of the three functions must produce no output at all.
TEST(DebugOutputNull, NullTextsWriteNothing)
{
    CaptureStderr();
    Velk::DebugPrint(static_cast<const char*>(nullptr));
    Velk::DebugWarning(static_cast<const char*>(nullptr));
    Velk::DebugError(static_cast<const char*>(nullptr));
    EXPECT_EQ(GetCapturedStderr(), "");
}

} // namespace
