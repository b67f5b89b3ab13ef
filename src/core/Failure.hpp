// Failure reports: panics and assertions with their fixed report texts, the
// process-wide fatal hook, and the exception thrown when no hook ends the
// process. Report sites use the macros below so that the report names the
// source file and line. Reports stay active in release builds.
#pragma once

#include "core/Exception.hpp"

#include <string>

namespace Velk
{

using FatalHook = void (*)(const char* report, void* context);
// Receives a copy of every report while the application is alive.
using ExceptionCallback = void (*)(const std::string& report);

[[noreturn]] void ReportPanic(const char* file, int line, const char* message);
[[noreturn]] void ReportPanic(const char* file, int line, const std::string& message);
[[noreturn]] void ReportAssertion(const char* file, int line);
[[noreturn]] void ReportAssertion(const char* file, int line, const char* message);
[[noreturn]] void ReportAssertion(const char* file, int line, const std::string& message);

void SetFatalHook(FatalHook hook, void* context);
void SetExceptionCallback(ExceptionCallback callback);

// The text of the most recent report (at most 511 characters).
const char* GetLastReport();

} // namespace Velk

#define VELK_PANIC(message) ::Velk::ReportPanic(__FILE__, __LINE__, (message))

#define VELK_ASSERT(condition)                                                                     \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            ::Velk::ReportAssertion(__FILE__, __LINE__);                                           \
    } while (0)

#define VELK_ASSERT_MSG(condition, message)                                                        \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            ::Velk::ReportAssertion(__FILE__, __LINE__, (message));                                \
    } while (0)
