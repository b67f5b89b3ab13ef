/*
 * Implements the lock release that runs before a recursive lock is destroyed, the scoped guard's
 * acquire, and a spin lock that retries one compare-exchange through the shared back-off.
 */
#include "core/ThreadSync.hpp"

#include "core/Failure.hpp"
#include "core/Platform.hpp"

namespace Velk
{

void Detail::ThreadSync::ReleaseForDestruction()
{
    if (GetOwnerThreadId() == Platform::GetCurrentThreadId())
    {
        // Each Unlock frees one recursion level and returns false when the last level is freed.
        while (Unlock())
        {
        }
        return;
    }
    if (GetOwnerThreadId() != 0)
    {
        Lock();
        Unlock();
    }
}

ScopedLock::ScopedLock(Detail::ThreadSync* sync) : sync(sync)
{
    VELK_ASSERT(sync != nullptr);
    sync->Lock();
}

bool SpinLock::TryLock()
{
    uint8_t expected = 0;
    return flag.compare_exchange_strong(expected, 1, std::memory_order_acquire);
}

void SpinLock::Lock()
{
    Detail::SpinUntil([this] { return TryLock(); });
}

} // namespace Velk
