/*
 * Checks the failure reports. ReportPanic and ReportAssertion build a text naming the file and
 * line, keep it as the last report, write it to standard error and throw it as an exception. An
 * application callback and a fatal hook, both process-wide, hear each report in that order, and
 * the fixture clears both after every test so that none carries into the next. A message that
 * starts with '<' replaces the whole report, long reports are cut, and a report raised while
 * another is being published is not published again.
 */
#include "core/Failure.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// Restores the process-wide hooks whatever a test installed.
class FailureReports : public testing::Test
{
protected:
    void TearDown() override
    {
        Velk::SetFatalHook(nullptr, nullptr);
        Velk::SetExceptionCallback(nullptr);
    }
};

// Returns the text of the Panic thrown by ReportPanic for a fixed file and line, or "no panic" if
// no Panic comes out.
std::string PanicReport(const char* message)
{
    try
    {
        Velk::ReportPanic("Game.cpp", 12, message);
    }
    catch (const Velk::Exception::Panic& panic)
    {
        return panic.what();
    }
    return "no panic";
}

TEST_F(FailureReports, PanicReportNamesFileLineAndMessage)
{
    CaptureStderr();
    std::string report = PanicReport("Texture not found");
    std::string written = GetCapturedStderr();

    EXPECT_EQ(report, "Panic error in file \"Game.cpp\", line 12:\n  Texture not found");
    EXPECT_EQ(std::string(Velk::GetLastReport()), report);
    // The report and its line break, then the box text (there is no display).
    EXPECT_EQ(written.rfind(report + "\n", 0), 0u) << written;
    EXPECT_NE(written.find("[Panic error] " + report), std::string::npos) << written;
}

TEST_F(FailureReports, LessThanMessageIsTheWholeReport)
{
    // Only a '<' followed by text makes the rest the whole report; a lone '<' and an empty message
    // both keep the usual file-and-line heading.
    struct Case
    {
        const char* message;
        const char* report;
    } cases[] = {
        {"<Custom report", "Custom report"},
        {"<", "Panic error in file \"Game.cpp\", line 12:\n  <"},
        {"", "Panic error in file \"Game.cpp\", line 12:\n  "},
    };
    CaptureStderr();
    for (const Case& c : cases)
        EXPECT_EQ(PanicReport(c.message), c.report) << c.message;
    GetCapturedStderr();
}

TEST_F(FailureReports, AssertionReportsWithAndWithoutMessage)
{
    CaptureStderr();
    try
    {
        // Without a message the report ends at the line number, with no colon and no second line.
        Velk::ReportAssertion("Actor.cpp", 40);
        FAIL();
    }
    catch (const Velk::Exception::LogicError& assertion)
    {
        EXPECT_STREQ(assertion.what(), "Assertion failed in file \"Actor.cpp\", line 40");
    }
    try
    {
        // Given as a std::string, a message keeps its leading '<' inside the usual heading.
        Velk::ReportAssertion("Actor.cpp", 41, std::string("<no special form"));
        FAIL();
    }
    catch (const Velk::Exception::Assertion& assertion)
    {
        EXPECT_STREQ(assertion.what(),
                     "Assertion failed in file \"Actor.cpp\", line 41:\n  <no special form");
    }
    EXPECT_NE(GetCapturedStderr().find("[Assertion error]"), std::string::npos);
}

TEST_F(FailureReports, LongReportsAreCutTo511Characters)
{
    CaptureStderr();
    // The 600 characters after the '<' come back as only the first 511.
    std::string report = PanicReport(("<" + std::string(600, 'x')).c_str());
    GetCapturedStderr();
    EXPECT_EQ(report, std::string(511, 'x'));
}

TEST_F(FailureReports, MacroCapturesThisFileAndLine)
{
    CaptureStderr();
    // The +3 must match the distance to the VELK_ASSERT_MSG line below, so inserting a line
    // between them changes the expected text; the file name is the one __FILE__ gives in this
    // build.
    int line = __LINE__ + 3;
    try
    {
        VELK_ASSERT_MSG(1 + 1 == 3, "arithmetic");
        FAIL();
    }
    catch (const Velk::Exception::Assertion& assertion)
    {
        std::string expected = "Assertion failed in file \"tests/core/FailureTest.cpp\", line " +
                               std::to_string(line) + ":\n  arithmetic";
        EXPECT_EQ(assertion.what(), expected);
    }
    GetCapturedStderr();
}

// Shared log of the hook and callback calls; each test that reads it clears it first.
std::vector<std::string> events;

void RecordingHook(const char* report, void* context)
{
    // The context is the pointer given to SetFatalHook, read back here as text.
    events.push_back(std::string("hook:") + static_cast<const char*>(context) + ":" + report);
}

void RecordingCallback(const std::string& report)
{
    events.push_back("application:" + report);
}

TEST_F(FailureReports, ApplicationHearsFirstThenTheHookAndNoBoxIsShown)
{
    events.clear();
    static char context[] = "ctx";
    Velk::SetFatalHook(&RecordingHook, context);
    Velk::SetExceptionCallback(&RecordingCallback);

    CaptureStderr();
    // A hook that returns lets the report end in the thrown exception.
    EXPECT_THROW(Velk::ReportPanic("a.cpp", 1, "<stop"), Velk::Exception::RuntimeError);
    std::string written = GetCapturedStderr();

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], "application:stop");
    EXPECT_EQ(events[1], "hook:ctx:stop");
    // With a hook installed, standard error gets only the report and its line break, without the
    // "[Panic error]" box text seen in the first test.
    EXPECT_EQ(written, "stop\n");
}

// A script error raised by a listener is a foreign object thrown through the
// report (Lua built as C++ throws its own type).
struct ScriptError
{
};

// What the application's callback does with a report never stops the report:
// one that fails in turn, or raises a script error, still leaves the first
// report to the hook, published once, and ends in that report's exception.
TEST_F(FailureReports, ReportRaisedWhilePublishingIsNotPublishedAgain)
{
    struct
    {
        const char* name;
        void (*callback)(const std::string&);
    } cases[] = {
        {"fails again",
         [](const std::string& report)
         {
             events.push_back("application:" + report);
             Velk::ReportPanic("listener.cpp", 2, "<second");
         }},
        {"asserts",
         [](const std::string& report)
         {
             events.push_back("application:" + report);
             Velk::ReportAssertion("listener.cpp", 3);
         }},
        {"raises a script error",
         [](const std::string& report)
         {
             events.push_back("application:" + report);
             throw ScriptError();
         }},
    };
    static char context[] = "ctx";
    for (const auto& c : cases)
    {
        // Both hooks are set again for every case, since the fixture clears them only after the
        // whole test.
        events.clear();
        Velk::SetFatalHook(&RecordingHook, context);
        Velk::SetExceptionCallback(c.callback);
        CaptureStderr();
        std::string thrown;
        try
        {
            Velk::ReportPanic("a.cpp", 1, "<first");
        }
        catch (const Velk::Exception::Panic& panic)
        {
            thrown = panic.what();
        }
        catch (...)
        {
            thrown = "something else";
        }
        // Whether the callback reports again, asserts or throws a foreign type, standard error,
        // the thrown exception, the event log and the last report all hold only the first report.
        EXPECT_EQ(GetCapturedStderr(), "first\n") << c.name;
        EXPECT_EQ(thrown, "first") << c.name;
        EXPECT_EQ(events, (std::vector<std::string>{"application:first", "hook:ctx:first"}))
            << c.name;
        EXPECT_STREQ(Velk::GetLastReport(), "first") << c.name;
    }
    // Once the first report is over, the next one is published as usual.
    Velk::SetExceptionCallback(&RecordingCallback);
    events.clear();
    CaptureStderr();
    // The recording hook is still the one installed in the loop, which is why it appears in the
    // events below.
    EXPECT_THROW(Velk::ReportPanic("b.cpp", 1, "<next"), Velk::Exception::Panic);
    EXPECT_EQ(GetCapturedStderr(), "next\n");
    EXPECT_EQ(events, (std::vector<std::string>{"application:next", "hook:ctx:next"}));
}

TEST_F(FailureReports, PanicIsCaughtAsStandardException)
{
    CaptureStderr();
    // The macro form throws a type derived from std::exception, so generic handlers catch it.
    EXPECT_THROW(VELK_PANIC("anything"), std::exception);
    GetCapturedStderr();
}

} // namespace
