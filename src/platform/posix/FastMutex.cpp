/*
 * A lock on one word, where 0 is free and 1 is held. TryAcquire takes it by compare-exchange, and
 * Lock makes one TryLock and then spins on TryAcquire. Re-entry by the owner only raises the
 * count.
 */
#include "platform/posix/FastMutex.hpp"

#include "core/Failure.hpp"
#include "core/Platform.hpp"

namespace Velk::Posix
{

FastMutex::~FastMutex()
{
    ReleaseForDestruction();
}

bool FastMutex::TryAcquire()
{
    uint32_t expected = 0;
    if (!flag.compare_exchange_strong(expected, 1, std::memory_order_acquire))
        return false;
    ownerThreadId.store(Platform::GetCurrentThreadId(), std::memory_order_relaxed);
    recursionCount = 1;
    return true;
}

bool FastMutex::TryLock()
{
    if (TryAcquire())
        return true;
    // Only the holder stores its own id, so a match means the thread is re-entering.
    if (GetOwnerThreadId() == Platform::GetCurrentThreadId())
    {
        ++recursionCount;
        return true;
    }
    return false;
}

void FastMutex::Lock()
{
    if (TryLock())
        return;
    Detail::SpinUntil([this] { return TryAcquire(); });
}

bool FastMutex::Unlock()
{
    if (GetOwnerThreadId() != Platform::GetCurrentThreadId())
        VELK_PANIC("Mutex is not owned by this thread");
    if (--recursionCount > 0)
        return true;
    ownerThreadId.store(0, std::memory_order_relaxed);
    // Release order hands the section's writes to the next thread that acquires, and the owner is
    // cleared before that.
    flag.store(0, std::memory_order_release);
    return false;
}

} // namespace Velk::Posix
