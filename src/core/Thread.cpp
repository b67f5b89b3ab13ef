#include "core/Thread.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"

#include <atomic>

namespace Velk
{

namespace
{
std::atomic<int> threadCount{0};
}

Thread::Thread() : platform(Detail::PlatformThread::Create(*this))
{
    ++threadCount;
}

int Thread::GetThreadCount()
{
    return threadCount.load();
}

Thread::~Thread()
{
    --threadCount;
    // A body still running here would run on a destroyed object; the
    // subclass must have stopped it. The thread cannot be killed safely, so
    // it is waited for after the warning.
    if (platform->IsCreated())
    {
        DebugWarning("thread and its object are destroyed but thread was still alive\n");
        if (!platform->IsRunning())
            platform->Resume();
        platform->Wait();
    }
}

void Thread::Create(uint32_t stackSize, bool suspended, int priority)
{
    platform->Create(stackSize, suspended, priority);
}

void Thread::Resume()
{
    platform->Resume();
}

uint32_t Thread::Wait()
{
    return platform->Wait();
}

bool Thread::IsCreated() const
{
    return platform->IsCreated();
}

bool Thread::IsRunning() const
{
    return platform->IsRunning();
}

} // namespace Velk
