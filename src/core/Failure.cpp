#include "core/Failure.hpp"

#include "core/Debug.hpp"
#include "core/Platform.hpp"

#include <cstdio>

namespace Velk
{

namespace
{

// One buffer for the whole process: a report is expected to end the process,
// so it is not locked; two threads failing at once may mix their texts.
char reportBuffer[512];

FatalHook fatalHook = nullptr;
void* fatalHookContext = nullptr;
ExceptionCallback exceptionCallback = nullptr;

enum class ReportKind
{
    Panic,
    Assertion,
};

// Steps shared by both reports once the text is in the buffer: the debugger
// channel, the message box when nobody else will show the text, the
// application, the fatal hook.
void Publish(const char* caption)
{
    DebugPrint(reportBuffer);
    DebugPrint("\n");

    if (!fatalHook)
        Platform::ShowMessageBox(reportBuffer, caption, Platform::MessageIcon::Error);

    if (exceptionCallback)
        exceptionCallback(std::string(reportBuffer));

    // The host's hook shows the text and ends the process; it does not return.
    if (fatalHook)
        fatalHook(reportBuffer, fatalHookContext);
}

} // namespace

void ReportPanic(const char* file, int line, const char* message)
{
    if (!message)
        message = "";
    if (message[0] == '<' && message[1] != '\0')
        std::snprintf(reportBuffer, sizeof reportBuffer, "%s", message + 1);
    else
        std::snprintf(reportBuffer, sizeof reportBuffer,
                      "Panic error in file \"%s\", line %d:\n  %s", file, line, message);
    Publish("Panic error");
    throw Exception::Panic(reportBuffer);
}

void ReportPanic(const char* file, int line, const std::string& message)
{
    ReportPanic(file, line, message.c_str());
}

void ReportAssertion(const char* file, int line)
{
    std::snprintf(reportBuffer, sizeof reportBuffer, "Assertion failed in file \"%s\", line %d",
                  file, line);
    Publish("Assertion error");
    throw Exception::Assertion(reportBuffer);
}

void ReportAssertion(const char* file, int line, const char* message)
{
    if (!message)
        ReportAssertion(file, line);
    std::snprintf(reportBuffer, sizeof reportBuffer,
                  "Assertion failed in file \"%s\", line %d:\n  %s", file, line, message);
    Publish("Assertion error");
    throw Exception::Assertion(reportBuffer);
}

void ReportAssertion(const char* file, int line, const std::string& message)
{
    ReportAssertion(file, line, message.c_str());
}

void SetFatalHook(FatalHook hook, void* context)
{
    fatalHook = hook;
    fatalHookContext = context;
}

void SetExceptionCallback(ExceptionCallback callback)
{
    exceptionCallback = callback;
}

const char* GetLastReport()
{
    return reportBuffer;
}

} // namespace Velk
