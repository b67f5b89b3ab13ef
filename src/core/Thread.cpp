#include "core/Thread.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "core/ThreadList.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace Velk
{

namespace
{

// The calling thread's object, set when an engine thread starts and when
// the main-thread object adopts its thread.
thread_local Thread* currentThread = nullptr;

struct MainThreadState
{
    std::atomic<Thread*> instance{nullptr};
    // The id of the thread building the main object, 0 when none is.
    std::atomic<uint32_t> builder{0};
    std::atomic<bool> destroyed{false};
};
constinit MainThreadState mainState;

std::atomic<uint32_t> timerResolution{0};

// Samples the process's processor time every 250 ms and keeps the last four
// samples; a sample is the share of one processor used since the previous
// one, in units of 1/131072.
class CpuMonitorThread : public Thread
{
public:
    ~CpuMonitorThread() override { Terminate(); }

    uint32_t Run() override
    {
        uint64_t lastTime = Platform::GetProcessTime();
        uint32_t lastMsec = Platform::GetMsecCount();
        uint64_t samples[4] = {};
        uint32_t next = 0;
        uint64_t sum = 0;
        while (!WaitForTerminateRequest(250))
        {
            const uint64_t time = Platform::GetProcessTime();
            const uint32_t msec = Platform::GetMsecCount();
            const uint32_t elapsed = msec - lastMsec;
            if (elapsed == 0)
                continue;
            // Process time in 100 ns units against wall time in milliseconds.
            const uint64_t sample = (time - lastTime) * 131072u / (uint64_t(elapsed) * 10000u);
            lastTime = time;
            lastMsec = msec;
            sum = sum - samples[next] + sample;
            samples[next] = sample;
            next = (next + 1) & 3;
            sampleSum.store(sum, std::memory_order_relaxed);
        }
        return 0;
    }

    static inline std::atomic<uint64_t> sampleSum{0};
};

// Makes the main-thread object on the first thread that needs one; the
// object lasts until the process exits.
void EnsureMainThread()
{
    if (mainState.instance.load(std::memory_order_acquire))
        return;
    const uint32_t self = Platform::GetCurrentThreadId();
    // The main object's own construction, and the monitor's, pass here.
    if (mainState.builder.load(std::memory_order_acquire) == self)
        return;
    if (mainState.destroyed.load(std::memory_order_acquire))
        ReportAssertion(__FILE__, __LINE__,
                        "Trying to initialize main thread singleton but it was already destructed");
    Thread::GetMainThread();
}

} // namespace

Thread* Thread::GetMainThread()
{
    if (Thread* main = mainState.instance.load(std::memory_order_acquire))
        return main;
    if (mainState.destroyed.load(std::memory_order_acquire))
        return nullptr;

    // A local class reaches what this function reaches: the adopting
    // constructor of EmptyThread.
    struct MainThreadObject
    {
        MainThreadObject() : main(AdoptTag{})
        {
            mainState.instance.store(&main, std::memory_order_release);
            monitor = std::make_unique<CpuMonitorThread>();
            monitor->Create(65536, false, 3);
        }
        ~MainThreadObject()
        {
            SetTimerResolution(0);
            monitor.reset();
            mainState.destroyed.store(true, std::memory_order_release);
            mainState.instance.store(nullptr, std::memory_order_release);
        }

        EmptyThread main;
        std::unique_ptr<CpuMonitorThread> monitor;
    };

    uint32_t expected = 0;
    mainState.builder.compare_exchange_strong(expected, Platform::GetCurrentThreadId());
    static MainThreadObject object;
    mainState.builder.store(0, std::memory_order_release);
    return mainState.instance.load(std::memory_order_acquire);
}

Thread::Thread() : platform(Detail::PlatformThread::Create(*this))
{
    EnsureMainThread();
}

Thread::Thread(AdoptTag) : platform(Detail::PlatformThread::Create(*this))
{
    adopted = true;
    platform->AdoptCurrentThread();
    currentThread = this;
}

Thread::~Thread()
{
    if (adopted)
    {
        if (currentThread == this)
            currentThread = nullptr;
    }
    else if (platform->IsCreated())
    {
        // The body of a subclass must have been stopped by the subclass; all
        // that is left to do safely is to ask and wait.
        DebugWarning("thread and its object are destroyed but thread was still alive\n");
        platform->Terminate();
    }
    platform.reset();
    Detail::TLSManager::FreeThreadData(variables);
}

void Thread::Create(uint32_t stackSize, bool suspended, int priority)
{
    platform->Create(stackSize, suspended, priority);
}

void Thread::Terminate()
{
    if (adopted)
        VELK_PANIC("Velk::Posix::Thread.Terminate(): main thread can not be terminated");
    platform->Terminate();
}

uint32_t Thread::Wait()
{
    return platform->Wait();
}

void Thread::Resume()
{
    platform->Resume();
}

void Thread::Suspend()
{
    platform->Suspend();
}

void Thread::Exit(uint32_t exitCode)
{
    platform->Exit(exitCode);
    // The platform's Exit does not come back, but the compiler does not
    // carry that through a virtual call.
    std::abort();
}

bool Thread::IsCreated() const
{
    return platform->IsCreated();
}

bool Thread::IsRunning() const
{
    return platform->IsRunning();
}

bool Thread::IsTerminateRequested() const
{
    return platform->IsTerminateRequested();
}

bool Thread::WaitForTerminateRequest(uint32_t milliseconds)
{
    return platform->WaitForTerminateRequest(milliseconds);
}

uint32_t Thread::GetThreadId() const
{
    return platform->GetThreadId();
}

double Thread::GetThreadTime() const
{
    return platform->GetThreadTime();
}

int Thread::GetPriority() const
{
    return platform->GetPriority();
}

int Thread::SetPriority(int priority)
{
    return platform->SetPriority(priority);
}

void Thread::SetTimerResolution(uint32_t milliseconds)
{
    // Windows ends the previous system timer period and begins the new one;
    // Linux sleeps and timers are as fine as the kernel's clock without one.
    timerResolution.store(milliseconds, std::memory_order_relaxed);
}

uint32_t Thread::GetTimerResolution()
{
    return timerResolution.load(std::memory_order_relaxed);
}

uint32_t Thread::GetNumberOfProcessors()
{
    static const uint32_t count = std::max(1u, Platform::GetNumberOfProcessors());
    return count;
}

float Thread::GetCpuUsage()
{
    const uint64_t sum = CpuMonitorThread::sampleSum.load(std::memory_order_relaxed);
    return float(double(sum) / (double(GetNumberOfProcessors()) * 524288.0));
}

int Thread::GetThreadCount()
{
    return Detail::ThreadList::GetInstance()->GetCount();
}

Thread* Thread::GetCurrentThread()
{
    if (currentThread)
        return currentThread;
    EnsureMainThread();
    return currentThread;
}

uint32_t Detail::RunThreadBody(Thread& owner)
{
    currentThread = &owner;
    uint32_t code = 0;
    try
    {
        code = owner.Run();
    }
    catch (const ThreadExitUnwind& exit)
    {
        code = exit.exitCode;
    }
    catch (...)
    {
        DebugError(Sprintf("unhandled exception were thrown in thread (Id == 0x%08X, handle == "
                           "0x%08X). Thread execution will be terminated now\n",
                           owner.GetThreadId(),
                           static_cast<unsigned>(reinterpret_cast<uintptr_t>(&owner))));
        code = 0;
    }
    return code;
}

void Detail::CallOnExit(Thread& owner)
{
    try
    {
        owner.OnExit();
    }
    catch (...)
    {
    }
    TLSManager::FreeThreadData(owner.variables);
    currentThread = nullptr;
}

} // namespace Velk
