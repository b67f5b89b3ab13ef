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

} // namespace Velk::Testing
