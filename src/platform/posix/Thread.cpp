#include "platform/posix/Thread.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"

#include <algorithm>
#include <sys/resource.h>

namespace Velk::Posix
{

namespace
{

class Guard
{
public:
    explicit Guard(pthread_mutex_t& mutex) : mutex(mutex) { pthread_mutex_lock(&mutex); }
    ~Guard() { pthread_mutex_unlock(&mutex); }

private:
    pthread_mutex_t& mutex;
};

// Nice values for the priorities -3 (idle) .. 3 (time-critical).
constexpr int NICE_VALUES[] = {19, 10, 5, 0, -5, -10, -20};

} // namespace

Thread::Thread(Velk::Thread& owner) : owner(owner)
{
    pthread_mutex_init(&mutex, nullptr);
    pthread_cond_init(&changed, nullptr);
}

Thread::~Thread()
{
    if (joinable)
        pthread_join(handle, nullptr);
    pthread_cond_destroy(&changed);
    pthread_mutex_destroy(&mutex);
}

uint32_t Thread::RoundStackSize(uint32_t stackSize)
{
    if (stackSize == 0)
        return 0;
    if (stackSize <= 65535)
        return 65536;
    return (stackSize + 4095) / 4096 * 4096;
}

void Thread::Create(uint32_t stackSize, bool suspended, int priority)
{
    pthread_mutex_lock(&mutex);
    if (created)
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Create(): thread is already created");
    }
    // The previous run has ended; reclaim it.
    if (joinable)
    {
        pthread_join(handle, nullptr);
        joinable = false;
    }

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (uint32_t size = RoundStackSize(stackSize))
        pthread_attr_setstacksize(&attributes, size);
    threadId = 0;
    running = !suspended;
    const int result = pthread_create(&handle, &attributes, &Entry, this);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        running = false;
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Failed to create thread");
    }
    joinable = true;
    created = true;
    while (threadId == 0)
        pthread_cond_wait(&changed, &mutex);
    const uint32_t id = threadId;
    pthread_mutex_unlock(&mutex);

    DebugPrint(Sprintf("New thread is created, Id == 0x%04x, handle == 0x%04x\n", id,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle) & 0xFFFF)));
    priority = std::clamp(priority, -3, 3);
    if (priority != 0)
        setpriority(PRIO_PROCESS, id, NICE_VALUES[priority + 3]);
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
    if (!running)
    {
        running = true;
        pthread_cond_broadcast(&changed);
    }
    pthread_mutex_unlock(&mutex);
}

uint32_t Thread::Wait()
{
    pthread_mutex_lock(&mutex);
    if (!joinable)
    {
        const uint32_t code = exitCode;
        pthread_mutex_unlock(&mutex);
        return code;
    }
    if (pthread_equal(handle, pthread_self()))
    {
        pthread_mutex_unlock(&mutex);
        VELK_PANIC("Velk::Posix::Thread.Wait(): function can only be called from other context");
    }
    const pthread_t joined = handle;
    pthread_mutex_unlock(&mutex);
    if (pthread_join(joined, nullptr) != 0)
        VELK_PANIC("Failed to wait for thread termination");
    Guard guard(mutex);
    joinable = false;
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

void* Thread::Entry(void* argument)
{
    static_cast<Thread*>(argument)->RunBody();
    return nullptr;
}

void Thread::RunBody()
{
    {
        Guard guard(mutex);
        threadId = Platform::GetCurrentThreadId();
        pthread_cond_broadcast(&changed);
        while (!running)
            pthread_cond_wait(&changed, &mutex);
    }
    uint32_t code = 0;
    try
    {
        code = owner.Run();
    }
    catch (...)
    {
        DebugError(Sprintf("unhandled exception were thrown in thread (Id == 0x%08X, handle == "
                           "0x%08X). Thread execution will be terminated now\n",
                           threadId, static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle))));
        code = 0;
    }
    Guard guard(mutex);
    exitCode = code;
    created = false;
    running = false;
    pthread_cond_broadcast(&changed);
}

} // namespace Velk::Posix
