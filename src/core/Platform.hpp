// The few operating-system services the core needs, implemented once per
// platform under src/platform/. The core never includes a platform header;
// it calls these instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velk::Platform
{

// The debugger channel: writes the bytes in one piece.
void WriteDebugText(const char* text, size_t length);

enum class MessageIcon
{
    Error,
    Warning,
};

// Shows a modal message box when a real display is available and writes the
// text to the debugger channel in every case. Never blocks in automated runs.
void ShowMessageBox(const char* text, const char* caption, MessageIcon icon);

// Ends the process at once with the exit code; no exit-time destructors run.
[[noreturn]] void TerminateProcess(int exitCode);

uint32_t GetCurrentThreadId();
// Sleep (0) gives up the rest of the time slice.
void Sleep(uint32_t milliseconds);
void PauseProcessor();

// Milliseconds of a monotonic clock (wraps after about 49 days).
uint32_t GetMsecCount();
uint64_t GetPerformanceCounter();
uint64_t GetPerformanceFrequency();

// Full path of the running executable; empty when it cannot be read.
std::string GetExecutablePath();

// Makes the directory the process's working directory.
bool ChangeDirectory(const char* path);

// Asks the desktop to open path (a file, a folder or a URL) with the program
// the user chose for it; does not wait. False when that cannot be started.
bool OpenWithDesktop(const std::string& path);

} // namespace Velk::Platform
