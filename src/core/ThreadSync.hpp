// Lock objects with one interface (`ThreadSync`), the scoped guard used
// throughout the engine, and the spin lock for global data. The concrete
// locks live in the platform layer; code above it creates them through the
// factories below and never names a platform type.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Velk
{

namespace Detail
{

class ThreadSync
{
public:
    ThreadSync() = default;
    ThreadSync(const ThreadSync&) = delete;
    ThreadSync& operator=(const ThreadSync&) = delete;
    virtual ~ThreadSync() = default;

    // Blocks until acquired; recursive for the owner.
    virtual void Lock() = 0;
    // Never blocks; true also when the caller already owns the lock.
    virtual bool TryLock() = 0;
    // True while the caller still holds the lock, false when this call freed it.
    virtual bool Unlock() = 0;

    uint32_t GetOwnerThreadId() const { return ownerThreadId.load(std::memory_order_relaxed); }
    uint32_t GetRecursionCount() const { return recursionCount; }

protected:
    // Concrete destructors call this: a lock held by the destroying thread is
    // released completely, one held by another thread is waited for.
    void ReleaseForDestruction();

    std::atomic<uint32_t> ownerThreadId{0};
    uint32_t recursionCount = 0;
};

} // namespace Detail

class Mutex : public Detail::ThreadSync
{
public:
    // A named mutex is shared by every process of the user that names it.
    static std::unique_ptr<Mutex> Create(const char* name = nullptr);
    // Spins and yields instead of entering the kernel.
    static std::unique_ptr<Mutex> CreateFast();
};

class CriticalSection : public Detail::ThreadSync
{
public:
    static std::unique_ptr<CriticalSection> Create();
};

// Locks for its whole scope.
class ScopedLock
{
public:
    explicit ScopedLock(Detail::ThreadSync* sync);
    ~ScopedLock() { sync->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Detail::ThreadSync* sync;
};

// One byte, no owner, not recursive: for short sections over global data
// that may be used before any lock object could be built.
class SpinLock
{
public:
    void Lock();
    bool TryLock();
    void Unlock() { flag.store(0, std::memory_order_release); }

private:
    std::atomic<uint8_t> flag{0};
};

class ScopedSpinLock
{
public:
    explicit ScopedSpinLock(SpinLock& lock) : lock(lock) { lock.Lock(); }
    ~ScopedSpinLock() { lock.Unlock(); }
    ScopedSpinLock(const ScopedSpinLock&) = delete;
    ScopedSpinLock& operator=(const ScopedSpinLock&) = delete;

private:
    SpinLock& lock;
};

namespace Detail
{
// The back-off shared by the spin lock and the fast mutex: one pause and a
// retry, then yield the time slice once, then sleep 1 ms between attempts.
template <typename TryOnce>
void SpinUntil(TryOnce tryOnce);
} // namespace Detail

} // namespace Velk

#include "core/ThreadSync.inl"
