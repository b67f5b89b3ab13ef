/*
 * Wraps a recursive pthread mutex and keeps the base class's owner thread id and recursion count.
 * Only the holding thread writes these, so Unlock can refuse a thread that does not hold the lock.
 */
#include "platform/posix/CriticalSection.hpp"

#include "core/Failure.hpp"
#include "core/Platform.hpp"

namespace Velk::Posix
{

CriticalSection::CriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

CriticalSection::~CriticalSection()
{
    ReleaseForDestruction();
    pthread_mutex_destroy(&mutex);
}

void CriticalSection::Lock()
{
    pthread_mutex_lock(&mutex);
    // These are written only after the mutex is held, so no two threads ever change them at once.
    ownerThreadId.store(Platform::GetCurrentThreadId(), std::memory_order_relaxed);
    ++recursionCount;
}

bool CriticalSection::TryLock()
{
    if (pthread_mutex_trylock(&mutex) != 0)
        return false;
    ownerThreadId.store(Platform::GetCurrentThreadId(), std::memory_order_relaxed);
    ++recursionCount;
    return true;
}

bool CriticalSection::Unlock()
{
    if (GetOwnerThreadId() != Platform::GetCurrentThreadId())
        VELK_PANIC("This thread has not entered into critical section");
    // The count is read before the release: after it, another owner's.
    const bool stillHeld = --recursionCount > 0;
    if (!stillHeld)
        ownerThreadId.store(0, std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex);
    return stillHeld;
}

} // namespace Velk::Posix
