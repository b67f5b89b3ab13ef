// The registry of live engine threads: at most 64, found by their system id
// through 32 hash chains, guarded by a spin lock. Threads join it when they
// start (the main thread when its object is made) and leave it when they end.
//
// The list is constant-initialised and never destroyed: a service destroyed
// at exit after the thread objects' own statics (one made before the first
// thread) still stops its thread, which then leaves the list.
#pragma once

#include "core/ThreadSync.hpp"

#include <cstdint>

namespace Velk
{
class Thread;
}

namespace Velk::Detail
{

class ThreadList
{
public:
    static constexpr int MAX_THREADS = 64;

    static ThreadList* GetInstance();

    // Panics for an id already listed and when 64 threads are listed.
    void AddToList(uint32_t threadId, Thread* thread);
    // Panics for an id not listed.
    void DeleteFromList(uint32_t threadId);
    // Null when the id is not listed.
    Thread* Find(uint32_t threadId) const;
    int GetCount() const;
    // Calls visit (threadId, thread) for every listed thread, under the
    // list's lock: visit must not use the list.
    template <typename Visit>
    void ForEach(Visit visit) const;

private:
    constexpr ThreadList() = default;
    static ThreadList instance;

    struct Entry
    {
        uint32_t threadId = 0;
        Thread* thread = nullptr;
        Entry* next = nullptr;
    };

    static uint32_t Chain(uint32_t threadId);

    Entry entries[MAX_THREADS];
    Entry* chains[32] = {};
    int count = 0;
    mutable SpinLock lock;
};

template <typename Visit>
void ThreadList::ForEach(Visit visit) const
{
    ScopedSpinLock scoped(lock);
    for (const Entry& entry : entries)
        if (entry.thread)
            visit(entry.threadId, entry.thread);
}

} // namespace Velk::Detail
