// Runs a call that is expected to end in one of the engine's reports and
// returns the report's text ("" when the call returns normally). Reports of
// another kind fall through to the test.
#pragma once

#include "core/Exception.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Velk::Testing
{

template <typename Report = Exception::Panic, typename Call>
std::string ReportOf(Call call)
{
    testing::internal::CaptureStderr();
    std::string report;
    try
    {
        call();
    }
    catch (const Report& caught)
    {
        report = caught.what();
    }
    catch (...)
    {
        testing::internal::GetCapturedStderr();
        throw;
    }
    testing::internal::GetCapturedStderr();
    return report;
}

template <typename Call>
std::string AssertionOf(Call call)
{
    return ReportOf<Exception::Assertion>(call);
}

// The message of the assertion a call raises, without the report's first
// line naming the source file; "no failure" when the call returns normally.
template <typename Call>
std::string AssertionMessageOf(Call call)
{
    const std::string report = AssertionOf(call);
    if (report.empty())
        return "no failure";
    const size_t lineBreak = report.find(":\n  ");
    return lineBreak == std::string::npos ? report : report.substr(lineBreak + 4);
}

} // namespace Velk::Testing
