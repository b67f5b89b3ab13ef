/*
 * Backs an engine thread object with a pthread, guarding all its flags with one mutex and
 * signalling every change through one condition variable timed on the monotonic clock. Create
 * starts the pthread, waits for it to publish its id, adds it to the ThreadList and only then lets
 * it run. Until then the new thread waits in RunOnThread for running or terminateRequested.
 * Terminate only sets a flag the body must notice, then joins through Wait, where one caller joins
 * and the others wait for joinable to clear. AdoptCurrentThread wraps a thread that already runs;
 * such a thread ends through Exit rather than RunOnThread.
 */
#include "platform/posix/Thread.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "core/ThreadList.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <sys/resource.h>

namespace Velk::Posix
{

namespace
{

// Locks the mutex for a scope and unlocks it on every return and exception.
class Guard
{
public:
    explicit Guard(pthread_mutex_t& mutex) : mutex(mutex) { pthread_mutex_lock(&mutex); }
    ~Guard() { pthread_mutex_unlock(&mutex); }

private:
    pthread_mutex_t& mutex;
};

// Nice offsets of the priorities -3 (idle) .. 3 (time-critical).
constexpr int NICE_OFFSETS[] = {19, 10, 5, 0, -5, -10, -20};

// Set by the first refused setpriority, so the warning is printed only once per process.
std::atomic<bool> priorityRefusalReported{false};

int ProcessNiceValue()
{
    // Read once. getpriority can legitimately return -1, so errno is cleared and tested instead of
    // the return value; on error the base is 0.
    static const int base = []
    {
        errno = 0;
        const int value = ::getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? value : 0;
    }();
    return base;
}

double ThreadClockSeconds(clockid_t clock)
{
    timespec time{};
    if (::clock_gettime(clock, &time) != 0)
        return 0.0;
    // For example, 2 s and 500000000 ns give 2.5.
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

unsigned ShortHandle(pthread_t handle)
{
    // Keeps only the low 16 bits of the handle, for the four hex digits of the log line.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle) & 0xFFFF);
}

} // namespace

Thread::Thread(Velk::Thread& owner) : owner(owner)
{
    pthread_mutex_init(&mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // Waits time out against CLOCK_MONOTONIC, so a change of wall-clock time does not move
    // WaitForTerminateRequest's deadline.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&changed, &attributes);
    pthread_condattr_destroy(&attributes);
}

Thread::~Thread()
{
    // An adopted thread is removed from the list here; a thread from Create removes itself in
    // RunOnThread.
    if (adopted && created)
    {
        Detail::ThreadList::GetInstance()->DeleteFromList(threadId);
        created = running = false;
    }
    if (joinable)
        pthread_join(handle, nullptr);
    pthread_cond_destroy(&changed);
    pthread_mutex_destroy(&mutex);
}

uint32_t Thread::RoundStackSize(uint32_t stackSize)
{
    // Zero keeps the default stack and anything up to 65535 becomes 64 KiB; larger sizes round up
    // to 4 KiB, so 70000 becomes 73728.
    if (stackSize == 0)
        return 0;
    if (stackSize <= 65535)
        return 65536;
    return (stackSize + 4095) / 4096 * 4096;
}

int Thread::NiceValueOf(int priority, int base)
{
    // The priority is clamped to -3..3 and picks an offset, which is added to the process's nice
    // value and clamped to -20..19. Priority 2 with base 5 gives -5; priority -3 with base 5 gives
    // 24, clamped to 19.
    return std::clamp(base + NICE_OFFSETS[std::clamp(priority, -3, 3) + 3], -20, 19);
}

bool Thread::IsSelf() const
{
    // The handle means something only while the thread is joinable or adopted.
    return (joinable || adopted) && pthread_equal(handle, pthread_self());
}

void Thread::Create(uint32_t stackSize, bool suspended, int requestedPriority)
{
    pthread_mutex_lock(&mutex);
    if (created)
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Create(): thread is already created");
    }
    // The previous run has ended; reclaim it.
    if (joinable && !joining)
    {
        pthread_join(handle, nullptr);
        joinable = false;
    }

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (uint32_t size = RoundStackSize(stackSize))
        pthread_attr_setstacksize(&attributes, size);
    // Reset to zero because the loop below waits for the new thread to store its id.
    threadId = 0;
    running = false;
    listed = false;
    terminateRequested = false;
    const int result = pthread_create(&handle, &attributes, &Entry, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Failed to create thread");
    }
    joinable = true;
    // The mutex is released while waiting; the new thread publishes its id and then waits for
    // running or terminateRequested.
    while (threadId == 0)
        pthread_cond_wait(&changed, &mutex);
    const uint32_t id = threadId;
    pthread_mutex_unlock(&mutex);

    // The thread waits at its gate until it is listed; when the list refuses
    // it, it ends without running its body.
    try
    {
        Detail::ThreadList::GetInstance()->AddToList(id, &owner);
    }
    catch (...)
    {
        {
            Guard guard(mutex);
            // On a refused listing, the parked thread is woken with terminateRequested so it skips
            // its body, it is joined, and the exception is passed on; listed stays false, so no
            // exit callback runs and nothing is removed from the list.
            terminateRequested = true;
            pthread_cond_broadcast(&changed);
        }
        Wait();
        throw;
    }
    {
        Guard guard(mutex);
        // listed is set before running, because RunOnThread reads it after the body to decide on
        // the exit callback and on removal from the list.
        listed = true;
        created = true;
    }
    DebugPrint(Sprintf("New thread is created, Id == 0x%04x, handle == 0x%04x\n", id,
                       ShortHandle(handle)));
    // Applied while the thread still waits at its gate, so the body starts with its priority
    // already set.
    SetPriority(requestedPriority);
    if (!suspended)
    {
        Guard guard(mutex);
        running = true;
        pthread_cond_broadcast(&changed);
    }
}

void Thread::AdoptCurrentThread()
{
    {
        Guard guard(mutex);
        handle = pthread_self();
        threadId = Platform::GetCurrentThreadId();
        adopted = true;
        // The calling thread is taken as it is and counts as running at once; it is never
        // joinable, so Wait returns exitCode without blocking.
        created = true;
        running = true;
        listed = true;
    }
    Detail::ThreadList::GetInstance()->AddToList(threadId, &owner);
}

void Thread::Resume()
{
    pthread_mutex_lock(&mutex);
    if (!created)
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Resume(): thread was not created, was terminated or has "
                   "finished");
    }
    // Resuming a thread that is already running changes nothing.
    if (!running)
    {
        running = true;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&mutex);
}

void Thread::Suspend()
{
    pthread_mutex_lock(&mutex);
    if (!created)
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Suspend(): thread was not created, was terminated or has "
                   "finished");
    }
    // Only the thread itself may suspend, since it then waits on the condition variable for Resume
    // or a terminate request.
    if (!IsSelf())
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Suspend(): function can only be called from the thread "
                   "itself");
    }
    running = false;
    pthread_cond_broadcast(&changed);
    while (!running && !terminateRequested)
        pthread_cond_wait(&changed, &mutex);
    // running is set again even when the thread was woken by a terminate request.
    running = true;
    pthread_mutex_unlock(&mutex);
}

void Thread::Terminate()
{
    bool self = false;
    {
        Guard guard(mutex);
        if (!created)
            return;
        self = IsSelf();
        if (!self)
        {
            // No thread is stopped by force: the body must watch IsTerminateRequested or
            // WaitForTerminateRequest, and Wait below blocks until the body returns.
            terminateRequested = true;
            pthread_cond_broadcast(&changed);
        }
    }
    if (self)
        VELK_PANIC("Velk::Posix::Thread.Terminate(): function can only be called from other "
                   "context");
    Wait();
}

void Thread::Exit(uint32_t code)
{
    bool self = false;
    bool live = false;
    bool isMain = false;
    {
        Guard guard(mutex);
        self = IsSelf();
        live = created && running;
        isMain = adopted;
    }
    if (!self)
        VELK_PANIC("Velk::Posix::Thread.Exit(): function can not be called from other context");
    VELK_ASSERT(live);
    // A thread from Create leaves by throwing ThreadExitUnwind with the code, unwinding its own
    // stack instead of calling pthread_exit.
    if (!isMain)
        throw Detail::ThreadExitUnwind{code};

    // The main thread has no entry of ours to unwind to: it ends here, and
    // the process goes on while other threads run.
    Detail::CallOnExit(owner);
    {
        Guard guard(mutex);
        exitCode = code;
        finishedTime = ThreadClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        created = running = false;
    }
    // Removed from the list outside the mutex, after created is cleared.
    Detail::ThreadList::GetInstance()->DeleteFromList(threadId);
    {
        Guard guard(mutex);
        threadId = 0;
    }
    pthread_exit(nullptr);
}

uint32_t Thread::Wait()
{
    pthread_mutex_lock(&mutex);
    // A thread never started, already joined or adopted returns the last exit code without
    // blocking.
    if (!joinable)
    {
        const uint32_t code = exitCode;
        pthread_mutex_unlock(&mutex);
        return code;
    }
    if (IsSelf())
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Wait(): function can only be called from other context");
    }
    // One waiter joins; any other waits for it to be done.
    if (joining)
    {
        while (joinable)
            pthread_cond_wait(&changed, &mutex);
        const uint32_t code = exitCode;
        pthread_mutex_unlock(&mutex);
        return code;
    }
    joining = true;
    // The handle is copied so the join runs without the mutex, which RunOnThread still needs in
    // order to finish.
    const pthread_t joined = handle;
    pthread_mutex_unlock(&mutex);
    const int result = pthread_join(joined, nullptr);
    Guard guard(mutex);
    joining = false;
    joinable = false;
    // Wakes any other waiters, who are blocked until joinable clears.
    pthread_cond_broadcast(&changed);
    if (result != 0)
        VELK_PANIC("Failed to wait for thread termination");
    return exitCode;
}

bool Thread::IsCreated() const
{
    Guard guard(mutex);
    return created;
}

bool Thread::IsRunning() const
{
    Guard guard(mutex);
    return created && running;
}

bool Thread::IsTerminateRequested() const
{
    Guard guard(mutex);
    return terminateRequested;
}

bool Thread::WaitForTerminateRequest(uint32_t milliseconds)
{
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The deadline carries nanoseconds into seconds: 1500 ms from 0.8 s gives 1 s plus 1.3e9 ns,
    // normalised to 2.3 s.
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    Guard guard(mutex);
    // The loop covers spurious wakeups; the result is the flag itself, not whether the wait timed
    // out.
    while (!terminateRequested)
        if (pthread_cond_timedwait(&changed, &mutex, &deadline) == ETIMEDOUT)
            break;
    return terminateRequested;
}

uint32_t Thread::GetThreadId() const
{
    Guard guard(mutex);
    return threadId;
}

double Thread::GetThreadTime() const
{
    Guard guard(mutex);
    // A live thread's CPU clock is read; after the thread ends, the time saved at its end is
    // returned instead.
    if (created && (joinable || adopted))
    {
        clockid_t clock;
        if (pthread_getcpuclockid(handle, &clock) == 0)
            return ThreadClockSeconds(clock);
    }
    return finishedTime;
}

int Thread::GetPriority() const
{
    Guard guard(mutex);
    return priority;
}

int Thread::SetPriority(int requested)
{
    requested = std::clamp(requested, -3, 3);
    int previous = 0;
    uint32_t id = 0;
    {
        Guard guard(mutex);
        previous = priority;
        priority = requested;
        // Without an id only the value is stored; Create applies it once the thread is listed.
        id = created ? threadId : 0;
    }
    if (id != 0)
        ApplyPriority(id, requested);
    return previous;
}

void Thread::ApplyPriority(uint32_t id, int requested)
{
    // setpriority with PRIO_PROCESS and a thread id changes the nice value of that one thread.
    if (::setpriority(PRIO_PROCESS, id, NiceValueOf(requested, ProcessNiceValue())) == 0)
        return;
    // Raising priority needs privilege. A refusal is reported once, and GetPriority still returns
    // the requested value.
    if (errno == EACCES || errno == EPERM)
    {
        if (!priorityRefusalReported.exchange(true))
            DebugWarning("thread priority can not be raised without the privilege to do so; "
                         "threads keep their priorities\n");
        return;
    }
    // The thread may have ended meanwhile.
    if (errno == ESRCH)
        return;
    VELK_PANIC("Failed to set thread priority");
}

// The pthread start routine; argument is the Thread passed to pthread_create.
void* Thread::Entry(void* argument)
{
    static_cast<Thread*>(argument)->RunOnThread();
    return nullptr;
}

void Thread::RunOnThread()
{
    bool runBody = false;
    {
        Guard guard(mutex);
        threadId = Platform::GetCurrentThreadId();
        pthread_cond_broadcast(&changed);
        while (!running && !terminateRequested)
            pthread_cond_wait(&changed, &mutex);
        // A terminate request wins even when running is also set, so the body never starts.
        runBody = running && !terminateRequested;
    }
    uint32_t code = 0;
    if (runBody)
        code = Detail::RunThreadBody(owner);
    bool wasListed = false;
    {
        Guard guard(mutex);
        wasListed = listed;
    }
    // Only a thread that was added to the list gets its exit callback.
    if (wasListed)
        Detail::CallOnExit(owner);
    const double time = ThreadClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    Guard guard(mutex);
    // A terminated thread reports 0 whatever its body returned.
    exitCode = terminateRequested ? 0 : code;
    finishedTime = time;
    if (listed)
        Detail::ThreadList::GetInstance()->DeleteFromList(threadId);
    listed = false;
    created = false;
    running = false;
    threadId = 0;
    // Wakes Create, Wait and any waiter on the flags. Wait's pthread_join returns only once this
    // function has returned.
    pthread_cond_broadcast(&changed);
}

} // namespace Velk::Posix
