/*
 * Routes each operating-system service the core uses through one table of function pointers. The
 * table starts filled at compile time with standard-C++ fallbacks, and Install overwrites it entry
 * by entry. Every Platform function forwards to its entry, so callers never check whether a
 * platform exists. The lock, thread and loopback factories have no fallback and start null. Mutex
 * and thread creation report a panic through Required while theirs is empty, and Connect gives
 * null.
 */
#include "core/Platform.hpp"

#include "core/Failure.hpp"
#include "core/LoopbackConnection.hpp"
#include "core/Thread.hpp"
#include "core/ThreadSync.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

namespace Velk
{

namespace
{

// What the core does without a platform: enough for static initialisation
// and for a report to reach standard error.
void FallbackWriteDebugText(const char* text, size_t length)
{
    // Flushed at once so the text is already out if the next step ends the process.
    std::fwrite(text, 1, length, stderr);
    std::fflush(stderr);
}

void FallbackShowMessageBox(const char* text, const char* caption, Platform::MessageIcon)
{
    // Writes one line such as "[Error] text" through the installed debug writer rather than
    // straight to stderr, so a platform's writer still receives it.
    std::string line = std::string("[") + caption + "] " + text + "\n";
    Platform::WriteDebugText(line.data(), line.size());
}

[[noreturn]] void FallbackTerminateProcess(int exitCode)
{
    // _Exit runs no exit handlers, destructors or stream flushes, so every open C stream is
    // flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

uint32_t FallbackGetCurrentThreadId()
{
    // Never 0, which the locks read as "no owner".
    static std::atomic<uint32_t> lastId{0};
    // Each thread takes the next counter value on its first call; the pre-increment makes the
    // first id 1, and the atomic keeps two threads from drawing the same one.
    static thread_local uint32_t id = ++lastId;
    return id;
}

void FallbackSleep(uint32_t milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint64_t FallbackGetPerformanceCounter()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

uint64_t FallbackGetPerformanceFrequency()
{
    return 1000000000u;
}

uint32_t FallbackGetMsecCount()
{
    // Nanoseconds divided by 10^6, then cut to 32 bits: 5,000,000,000 ns gives 5000, and the count
    // wraps after about 49 days.
    return uint32_t(FallbackGetPerformanceCounter() / 1000000u);
}

uint64_t FallbackGetProcessTime()
{
    // clock() counts processor time in CLOCKS_PER_SEC ticks; dividing gives seconds and
    // multiplying by 1e7 gives 100 ns units, so 0.25 s becomes 2,500,000.
    return uint64_t(double(std::clock()) / CLOCKS_PER_SEC * 1e7);
}

uint32_t FallbackGetNumberOfProcessors()
{
    // hardware_concurrency may report 0 when it cannot tell; the max keeps the count at 1 or more.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string FallbackGetExecutablePath()
{
    return std::string();
}

bool FallbackChangeDirectory(const char* path)
{
    std::error_code error;
    std::filesystem::current_path(path, error);
    return !error;
}

bool FallbackOpenWithDesktop(const std::string&)
{
    return false;
}

// Constant-initialised, so that code run during static initialisation finds
// it filled whatever the order of the files.
constinit Platform::Functions installed{
    .writeDebugText = &FallbackWriteDebugText,
    .showMessageBox = &FallbackShowMessageBox,
    .terminateProcess = &FallbackTerminateProcess,
    .getCurrentThreadId = &FallbackGetCurrentThreadId,
    .sleep = &FallbackSleep,
    .getMsecCount = &FallbackGetMsecCount,
    .getPerformanceCounter = &FallbackGetPerformanceCounter,
    .getPerformanceFrequency = &FallbackGetPerformanceFrequency,
    .getProcessTime = &FallbackGetProcessTime,
    .getNumberOfProcessors = &FallbackGetNumberOfProcessors,
    .getExecutablePath = &FallbackGetExecutablePath,
    .changeDirectory = &FallbackChangeDirectory,
    .openWithDesktop = &FallbackOpenWithDesktop,
};

// Hands the factory back only once it is known to be set; a null one reports a panic whose message
// names the object, such as "a mutex".
template <class Function>
Function Required(Function function, const char* what)
{
    if (!function)
        ReportPanic(__FILE__, __LINE__, std::string("No platform is installed to create ") + what);
    return function;
}

} // namespace

namespace Platform
{

void Install(const Functions& functions)
{
    // Copies only non-null entries, so a second platform library can fill its part without
    // clearing the first's; passing null never restores a fallback.
    auto take = [](auto& entry, auto given)
    {
        if (given)
            entry = given;
    };
    take(installed.writeDebugText, functions.writeDebugText);
    take(installed.showMessageBox, functions.showMessageBox);
    take(installed.terminateProcess, functions.terminateProcess);
    take(installed.getCurrentThreadId, functions.getCurrentThreadId);
    take(installed.sleep, functions.sleep);
    take(installed.getMsecCount, functions.getMsecCount);
    take(installed.getPerformanceCounter, functions.getPerformanceCounter);
    take(installed.getPerformanceFrequency, functions.getPerformanceFrequency);
    take(installed.getProcessTime, functions.getProcessTime);
    take(installed.getNumberOfProcessors, functions.getNumberOfProcessors);
    take(installed.getExecutablePath, functions.getExecutablePath);
    take(installed.changeDirectory, functions.changeDirectory);
    take(installed.openWithDesktop, functions.openWithDesktop);
    // These five entries have no fallback in the initial table, so they stay null until a platform
    // supplies them.
    take(installed.createMutex, functions.createMutex);
    take(installed.createFastMutex, functions.createFastMutex);
    take(installed.createCriticalSection, functions.createCriticalSection);
    take(installed.createThread, functions.createThread);
    take(installed.connectLoopback, functions.connectLoopback);
}

void WriteDebugText(const char* text, size_t length)
{
    installed.writeDebugText(text, length);
}

void ShowMessageBox(const char* text, const char* caption, MessageIcon icon)
{
    installed.showMessageBox(text, caption, icon);
}

void TerminateProcess(int exitCode)
{
    installed.terminateProcess(exitCode);
    // A platform's function that came back: the process ends anyway.
    FallbackTerminateProcess(exitCode);
}

uint32_t GetCurrentThreadId()
{
    return installed.getCurrentThreadId();
}

void Sleep(uint32_t milliseconds)
{
    installed.sleep(milliseconds);
}

// Only x86 has the spin-wait hint; on other processors the call does nothing.
void PauseProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

uint32_t GetMsecCount()
{
    return installed.getMsecCount();
}

uint64_t GetPerformanceCounter()
{
    return installed.getPerformanceCounter();
}

uint64_t GetPerformanceFrequency()
{
    return installed.getPerformanceFrequency();
}

uint64_t GetProcessTime()
{
    return installed.getProcessTime();
}

uint32_t GetNumberOfProcessors()
{
    return installed.getNumberOfProcessors();
}

std::string GetExecutablePath()
{
    return installed.getExecutablePath();
}

bool ChangeDirectory(const char* path)
{
    return installed.changeDirectory(path);
}

bool OpenWithDesktop(const std::string& path)
{
    return installed.openWithDesktop(path);
}

} // namespace Platform

std::unique_ptr<Mutex> Mutex::Create(const char* name)
{
    return Required(installed.createMutex, "a mutex")(name);
}

std::unique_ptr<Mutex> Mutex::CreateFast()
{
    return Required(installed.createFastMutex, "a fast mutex")();
}

std::unique_ptr<CriticalSection> CriticalSection::Create()
{
    return Required(installed.createCriticalSection, "a critical section")();
}

std::unique_ptr<Detail::PlatformThread> Detail::PlatformThread::Create(Thread& owner)
{
    return Required(installed.createThread, "a thread")(owner);
}

std::unique_ptr<LoopbackConnection> LoopbackConnection::Connect(uint16_t port,
                                                                uint32_t timeoutMilliseconds)
{
    // A missing entry gives null here rather than a panic, unlike the lock and thread factories.
    if (!installed.connectLoopback)
        return nullptr;
    return installed.connectLoopback(port, timeoutMilliseconds);
}

} // namespace Velk
