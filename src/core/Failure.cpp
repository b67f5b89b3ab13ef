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

// Set while this thread publishes a report. A report raised meanwhile on the
// same thread (by the application's listener or the hook) is not published:
// the first report is the one the player sees. Per thread, because the
// application holds a worker thread's report while the main thread raises
// it again where the listener may run.
thread_local bool publishing = false;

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
    struct Done
    {
        ~Done() { publishing = false; }
    } done;

    DebugPrint(reportBuffer);
    DebugPrint("\n");

    if (!fatalHook)
        Platform::ShowMessageBox(reportBuffer, caption, Platform::MessageIcon::Error);

    // Whatever the listener does (fail in turn, raise a script error that a
    // script's pcall would catch), the report goes on to the hook: nothing
    // of the game runs after a failure.
    if (exceptionCallback)
    {
        try
        {
            exceptionCallback(std::string(reportBuffer));
        }
        catch (...)
        {
        }
    }

    // The host's hook shows the text and ends the process; it does not return.
    if (fatalHook)
        fatalHook(reportBuffer, fatalHookContext);
}

// Formats a report into the shared buffer and publishes it, unless another
// report is being published: then the text goes into the exception alone.
template <typename Format>
[[noreturn]] void Report(const char* caption, bool panic, Format format)
{
    if (publishing)
    {
        char nested[sizeof reportBuffer];
        format(nested, sizeof nested);
        if (panic)
            throw Exception::Panic(nested);
        throw Exception::Assertion(nested);
    }
    publishing = true;
    format(reportBuffer, sizeof reportBuffer);
    Publish(caption);
    if (panic)
        throw Exception::Panic(reportBuffer);
    throw Exception::Assertion(reportBuffer);
}

} // namespace

void ReportPanic(const char* file, int line, const char* message)
{
    if (!message)
        message = "";
    Report("Panic error", true,
           [&](char* buffer, size_t size)
           {
               if (message[0] == '<' && message[1] != '\0')
                   std::snprintf(buffer, size, "%s", message + 1);
               else
                   std::snprintf(buffer, size, "Panic error in file \"%s\", line %d:\n  %s", file,
                                 line, message);
           });
}

void ReportPanic(const char* file, int line, const std::string& message)
{
    ReportPanic(file, line, message.c_str());
}

void ReportAssertion(const char* file, int line)
{
    Report("Assertion error", false,
           [&](char* buffer, size_t size) {
               std::snprintf(buffer, size, "Assertion failed in file \"%s\", line %d", file, line);
           });
}

void ReportAssertion(const char* file, int line, const char* message)
{
    if (!message)
        ReportAssertion(file, line);
    Report("Assertion error", false,
           [&](char* buffer, size_t size)
           {
               std::snprintf(buffer, size, "Assertion failed in file \"%s\", line %d:\n  %s", file,
                             line, message);
           });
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
