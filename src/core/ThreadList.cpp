/*
 * Keeps up to 64 live threads in a fixed entry array, found by system id through 32 singly linked
 * hash chains; a null thread pointer marks an entry free. Every method takes the spin lock, and
 * AddToList and DeleteFromList panic only after releasing it.
 */
#include "core/ThreadList.hpp"

#include "core/Failure.hpp"

namespace Velk::Detail
{

constinit ThreadList ThreadList::instance;

ThreadList* ThreadList::GetInstance()
{
    return &instance;
}

uint32_t ThreadList::Chain(uint32_t threadId)
{
    // Mixes two bit ranges of the id into 10 bits, then folds them into 5: id 0x1234 gives k 140,
    // chain 12 ^ 4 = 8.
    const uint32_t k = ((threadId >> 2) ^ (threadId >> 12)) & 0x3FF;
    return (k & 0x1F) ^ (k >> 5);
}

void ThreadList::AddToList(uint32_t threadId, Thread* thread)
{
    const char* failure = nullptr;
    {
        ScopedSpinLock scoped(lock);
        Entry** chain = &chains[Chain(threadId)];
        for (Entry* entry = *chain; entry; entry = entry->next)
            if (entry->threadId == threadId)
                failure = "Velk::Detail::ThreadList.AddToList(): threadId is duplicated";
        // The first entry with no thread is reused; the new entry goes at the head of its chain.
        Entry* free = nullptr;
        if (!failure)
        {
            for (Entry& entry : entries)
                if (!entry.thread)
                {
                    free = &entry;
                    break;
                }
            if (!free)
                failure = "Velk::Detail::ThreadList.AddToList(): too many threads in list";
        }
        if (free)
        {
            free->threadId = threadId;
            free->thread = thread;
            free->next = *chain;
            *chain = free;
            ++count;
        }
    }
    if (failure)
        VELK_PANIC(failure);
}

void ThreadList::DeleteFromList(uint32_t threadId)
{
    {
        ScopedSpinLock scoped(lock);
        // link points at the pointer to the current entry, so unlinking needs no previous entry;
        // resetting the entry frees it for AddToList.
        for (Entry** link = &chains[Chain(threadId)]; *link; link = &(*link)->next)
        {
            Entry* entry = *link;
            if (entry->threadId != threadId)
                continue;
            *link = entry->next;
            *entry = Entry();
            --count;
            return;
        }
    }
    VELK_PANIC("Velk::Detail::ThreadList.DeleteFromList(): threadId not found");
}

Thread* ThreadList::Find(uint32_t threadId) const
{
    ScopedSpinLock scoped(lock);
    for (const Entry* entry = chains[Chain(threadId)]; entry; entry = entry->next)
        if (entry->threadId == threadId)
            return entry->thread;
    return nullptr;
}

int ThreadList::GetCount() const
{
    ScopedSpinLock scoped(lock);
    return count;
}

} // namespace Velk::Detail
