// The few operating-system services the core needs. The core never includes
// a platform header and never links a platform library: it calls the free
// functions below, which go through a table of functions that a platform
// library (src/platform/) installs at start-up. The runner installs the
// platform before anything else; until then, and for entries a platform
// leaves empty, the core falls back on what standard C++ offers (standard
// error for the debugger channel, the steady clock, no message box). Locks
// and threads have no fallback: creating one before a platform is installed
// is a panic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Velk
{
class CriticalSection;
class LoopbackConnection;
class Mutex;
class Thread;
namespace Detail
{
class PlatformThread;
}
} // namespace Velk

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

// Processor time (kernel and user) used by the whole process so far, in
// units of 100 ns.
uint64_t GetProcessTime();
// Processors the process may run on.
uint32_t GetNumberOfProcessors();

// Full path of the running executable; empty when it cannot be read.
std::string GetExecutablePath();

// Makes the directory the process's working directory.
bool ChangeDirectory(const char* path);

// Asks the desktop to open path (a file, a folder or a URL) with the program
// the user chose for it; does not wait. False when that cannot be started.
bool OpenWithDesktop(const std::string& path);

// What a platform provides. Install copies the entries that are set and
// keeps the others, so that two platform libraries can each fill their part
// (the POSIX one the process, time and locks, the SDL one the message box).
struct Functions
{
    void (*writeDebugText)(const char* text, size_t length) = nullptr;
    void (*showMessageBox)(const char* text, const char* caption, MessageIcon icon) = nullptr;
    void (*terminateProcess)(int exitCode) = nullptr;
    uint32_t (*getCurrentThreadId)() = nullptr;
    void (*sleep)(uint32_t milliseconds) = nullptr;
    uint32_t (*getMsecCount)() = nullptr;
    uint64_t (*getPerformanceCounter)() = nullptr;
    uint64_t (*getPerformanceFrequency)() = nullptr;
    uint64_t (*getProcessTime)() = nullptr;
    uint32_t (*getNumberOfProcessors)() = nullptr;
    std::string (*getExecutablePath)() = nullptr;
    bool (*changeDirectory)(const char* path) = nullptr;
    bool (*openWithDesktop)(const std::string& path) = nullptr;
    // The factories behind Mutex::Create, Mutex::CreateFast,
    // CriticalSection::Create and the operating-system thread of a Thread.
    std::unique_ptr<Mutex> (*createMutex)(const char* name) = nullptr;
    std::unique_ptr<Mutex> (*createFastMutex)() = nullptr;
    std::unique_ptr<CriticalSection> (*createCriticalSection)() = nullptr;
    std::unique_ptr<Detail::PlatformThread> (*createThread)(Thread& owner) = nullptr;
    // Behind LoopbackConnection::Connect.
    std::unique_ptr<LoopbackConnection> (*connectLoopback)(uint16_t port,
                                                           uint32_t timeoutMilliseconds) = nullptr;
};

// Called once at start-up, before any other thread exists.
void Install(const Functions& functions);

} // namespace Velk::Platform
