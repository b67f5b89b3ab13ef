// Operating-system services of the core over POSIX: the debugger channel is
// standard error, time is CLOCK_MONOTONIC, the executable is /proc/self/exe.
// InstallPlatform hands them to the core with the locks, threads, file
// system and profile system of this library.
#include "platform/posix/PosixPlatform.hpp"

#include "core/CoreUtils.hpp"
#include "core/Platform.hpp"
#include "core/Thread.hpp"
#include "core/ThreadSync.hpp"
#include "platform/posix/CriticalSection.hpp"
#include "platform/posix/FastMutex.hpp"
#include "platform/posix/FileSystem.hpp"
#include "platform/posix/LoopbackConnection.hpp"
#include "platform/posix/Mutex.hpp"
#include "platform/posix/ProfileSystem.hpp"
#include "platform/posix/Thread.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Velk::Posix
{

namespace
{

void WriteDebugText(const char* text, size_t length)
{
    while (length > 0)
    {
        // write may take only part of the text. The loop resumes after what was written, retries
        // interrupted calls and drops the rest on any other error.
        ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void TerminateProcess(int exitCode)
{
    // What the game printed before the failure still reaches its output;
    // nothing else of the process's teardown runs.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

uint32_t GetCurrentThreadId()
{
    // The kernel's id for the thread is asked for once per thread and cached.
    static thread_local uint32_t id = static_cast<uint32_t>(::syscall(SYS_gettid));
    return id;
}

void Sleep(uint32_t milliseconds)
{
    // Zero gives up the time slice instead of sleeping.
    if (milliseconds == 0)
    {
        ::sched_yield();
        return;
    }
    // Example: 1500 ms becomes 1 s and 500000000 ns.
    timespec duration{static_cast<time_t>(milliseconds / 1000),
                      static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left into duration, so an interrupted sleep resumes with
    // only the remainder.
    while (::nanosleep(&duration, &duration) != 0 && errno == EINTR)
    {
    }
}

uint32_t GetMsecCount()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds since an unspecified start. Cutting the value to 32 bits makes it wrap about
    // every 49.7 days, so only differences between readings are meaningful across a wrap.
    return static_cast<uint32_t>(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

uint64_t GetPerformanceCounter()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The count is in nanoseconds, matching the frequency of 1000000000 per second returned below.
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

uint64_t GetPerformanceFrequency()
{
    return 1000000000u;
}

uint64_t GetProcessTime()
{
    timespec time{};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time) != 0)
        return 0;
    // CPU time of the whole process in 100 ns units: 1.5 s gives 15000000. The result is 0 when
    // the clock cannot be read.
    return uint64_t(time.tv_sec) * 10000000u + uint64_t(time.tv_nsec) / 100u;
}

uint32_t GetNumberOfProcessors()
{
    cpu_set_t set;
    // Only the processors this process may run on are counted. If that fails, the online count is
    // used, and 1 when that fails too.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return uint32_t(CPU_COUNT(&set));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? uint32_t(online) : 1u;
}

// Reaps the programs OpenWithDesktop starts, so that no finished child
// lingers: it looks at them every 100 ms and ends when none is left.
class ChildReaperThread : public Velk::Thread
{
public:
    ~ChildReaperThread() override { Terminate(); }

    // The lock keeps the list and the active flag consistent between callers and Run.
    void Add(pid_t child)
    {
        ScopedLock scoped(lock.get());
        children.push_back(child);
        // The child is listed before any new run starts, so a new run never finds the list empty
        // when it first looks.
        if (!active)
        {
            // The previous run has given up its children and is ending.
            Wait();
            Create(65536);
            active = true;
        }
    }

    uint32_t Run() override
    {
        while (!WaitForTerminateRequest(100))
        {
            ScopedLock scoped(lock.get());
            // waitpid with WNOHANG returns 0 for a child that is still running. A child that has
            // been reaped, or one for which waitpid fails, is dropped from the list.
            std::erase_if(children,
                          [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; });
            if (children.empty())
            {
                // active is cleared under the lock, so any Add after this point starts a new run
                // instead of relying on this one.
                active = false;
                break;
            }
        }
        return 0;
    }

private:
    std::unique_ptr<Velk::CriticalSection> lock = Velk::CriticalSection::Create();
    std::vector<pid_t> children;
    bool active = false;
};

std::string GetExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not end the text with a null byte. A result that fills the whole buffer may
    // have been cut off, so it is refused with an empty string.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof buffer))
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

bool ChangeDirectory(const char* path)
{
    return ::chdir(path) == 0;
}

bool OpenWithDesktop(const std::string& path)
{
    // The path is one argument of xdg-open, never text for a shell.
    std::string program = "xdg-open";
    std::string argument = path;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp looks xdg-open up on PATH and passes this process's environment. If spawning
    // fails, the function returns false and the reaper is never started.
    if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0)
        return false;
    // The reaper is created on first use and shared by every later call.
    static ChildReaperThread reaper;
    reaper.Add(child);
    return true;
}

} // namespace

void InstallPlatform()
{
    // The core receives plain function pointers and factories. The lambdas tie the core's abstract
    // mutexes, critical sections and threads to this library's classes.
    Platform::Functions functions;
    functions.writeDebugText = &WriteDebugText;
    functions.terminateProcess = &TerminateProcess;
    functions.getCurrentThreadId = &GetCurrentThreadId;
    functions.sleep = &Sleep;
    functions.getMsecCount = &GetMsecCount;
    functions.getPerformanceCounter = &GetPerformanceCounter;
    functions.getPerformanceFrequency = &GetPerformanceFrequency;
    functions.getProcessTime = &GetProcessTime;
    functions.getNumberOfProcessors = &GetNumberOfProcessors;
    functions.getExecutablePath = &GetExecutablePath;
    functions.changeDirectory = &ChangeDirectory;
    functions.openWithDesktop = &OpenWithDesktop;
    functions.createMutex = [](const char* name) -> std::unique_ptr<Velk::Mutex>
    { return std::make_unique<Mutex>(name); };
    functions.createFastMutex = []() -> std::unique_ptr<Velk::Mutex>
    { return std::make_unique<FastMutex>(); };
    functions.createCriticalSection = []() -> std::unique_ptr<Velk::CriticalSection>
    { return std::make_unique<CriticalSection>(); };
    functions.createThread = [](Velk::Thread& owner) -> std::unique_ptr<Detail::PlatformThread>
    { return std::make_unique<Thread>(owner); };
    functions.connectLoopback = &LoopbackConnection::Connect;
    Platform::Install(functions);

    // The file system and the profile system are installed as this library's POSIX classes, after
    // the core has its functions.
    PlatformSingleton<Velk::FileSystem>::Install<FileSystem>();
    PlatformSingleton<Velk::ProfileSystem>::Install<ProfileSystem>();
}

} // namespace Velk::Posix
