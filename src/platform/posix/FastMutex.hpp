// A mutex that never enters the kernel when uncontended: one word changed by
// compare-exchange, contention resolved by yielding and short sleeps.
#pragma once

#include "core/ThreadSync.hpp"

#include <atomic>

namespace Velk::Posix
{

class FastMutex : public Velk::Mutex
{
public:
    FastMutex() = default;
    ~FastMutex() override;

    void Lock() override;
    bool TryLock() override;
    bool Unlock() override;

private:
    bool TryAcquire();

    std::atomic<uint32_t> flag{0};
};

} // namespace Velk::Posix
