/*
 * Keeps a registry of 256 indexes, made of a used-index bitmask and one record per index, under
 * one spin lock. GetData builds each thread's values lazily in 32-pointer blocks of the thread's
 * table. A table joins a global list when it first keeps a value, so Free can reach every thread's
 * values. Values are detached under the lock and ended after it is released. A per-index
 * generation lets GetData notice a Free that ran while it built a value without the lock.
 */
#include "core/TLSManager.hpp"

#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"
#include "core/Thread.hpp"
#include "core/ThreadSync.hpp"

#include <cstring>
#include <new>
#include <vector>

namespace Velk::Detail
{

namespace
{

// What Allocate stored for an index; GetData copies it out under the lock so it can call the
// initialiser without holding the lock.
struct Record
{
    TLSManager::Initializer initializer = nullptr;
    TLSManager::Destructor destructor = nullptr;
    void* argument = nullptr;
    size_t size = 0;
};

// The registry lives in constant-initialised statics, so that thread
// variables work during static initialisation and until the process ends.
constinit SpinLock registryLock;
// One bit per index in 8 words of 32; the reserved index 31 starts as bit 31 of word 0, so word 0
// hands out 0..30 only.
constinit std::atomic<uint32_t> usedIndexes[TLSManager::INDEX_COUNT / 32] = {
    {1u << TLSManager::RESERVED_INDEX}, {0}, {0}, {0}, {0}, {0}, {0}, {0}};
constinit Record records[TLSManager::INDEX_COUNT];
// Raised by every Free, so that a value made for an index that was freed
// meanwhile is recognised.
constinit uint32_t generations[TLSManager::INDEX_COUNT] = {};

uint32_t Bit(uint32_t index)
{
    return 1u << (index & 31);
}

bool IsUsed(uint32_t index)
{
    return (usedIndexes[index >> 5].load(std::memory_order_acquire) & Bit(index)) != 0;
}

// The values of a thread the engine did not start.
struct ForeignVariables
{
    ThreadVariables table;
    ~ForeignVariables() { TLSManager::FreeThreadData(table); }
};

// Engine threads keep values in their Thread object; any other thread gets a thread_local table
// whose destructor frees its values when that thread ends.
ThreadVariables& CurrentTable()
{
    if (Thread* thread = Thread::GetCurrentThread())
        return thread->GetVariables();
    static thread_local ForeignVariables foreign;
    return foreign.table;
}

struct Ending
{
    void* value;
    TLSManager::Destructor destructor;
    void* argument;
};

// Destructor first, then the memory; callers run this only after releasing registryLock, so
// destructors never run under the spin lock.
void End(const std::vector<Ending>& endings)
{
    for (const Ending& ending : endings)
    {
        if (ending.destructor)
            ending.destructor(ending.value, ending.argument);
        MemoryManager::Deallocate(ending.value);
    }
}

} // namespace

// The table list: tables that hold at least one block, under registryLock.
struct TableList
{
    static inline ThreadVariables* first = nullptr;
};

uint32_t TLSManager::Allocate(size_t size, Initializer initializer, void* argument,
                              Destructor destructor)
{
    {
        ScopedSpinLock lock(registryLock);
        for (uint32_t word = 0; word < INDEX_COUNT / 32; ++word)
        {
            const uint32_t used = usedIndexes[word].load(std::memory_order_relaxed);
            if (used == ~0u)
                continue;
            // ctz of the inverted word gives its lowest clear bit: used 0x80000007 gives bit 3, so
            // the index is word*32 + 3.
            const uint32_t index = word * 32 + uint32_t(__builtin_ctz(~used));
            records[index] = Record{initializer, destructor, argument, size};
            usedIndexes[word].store(used | Bit(index), std::memory_order_release);
            return index;
        }
    }
    // Reached only when all 8 words are full; the lock was released on leaving the block above.
    VELK_PANIC("Failed to allocate TLS index: no more indexes available");
}

bool TLSManager::IsAllocated(uint32_t index)
{
    return index < INDEX_COUNT && index != RESERVED_INDEX && IsUsed(index);
}

void* TLSManager::GetData(uint32_t index)
{
    if (index >= INDEX_COUNT)
        return nullptr;
    if (!IsAllocated(index))
        VELK_ASSERT_MSG(false, "Velk::Detail::TLSManager.GetData: tlsIndex parameter is wrong");

    ThreadVariables& table = CurrentTable();
    std::atomic<ThreadVariables::Block*>& blockSlot = table.blocks[index >> 5];
    // Fast path without the lock: these acquire loads pair with the release stores below, so a
    // pointer seen here is fully built.
    if (ThreadVariables::Block* block = blockSlot.load(std::memory_order_acquire))
        if (void* value = block->values[index & 31].load(std::memory_order_acquire))
            return value;

    // First access on this thread. Memory is taken and the initialiser runs
    // outside the registry's lock; the value is kept only when its index was
    // not freed meanwhile.
    Record record;
    uint32_t generation = 0;
    bool needBlock = false;
    {
        ScopedSpinLock lock(registryLock);
        record = records[index];
        generation = generations[index];
        needBlock = blockSlot.load(std::memory_order_relaxed) == nullptr;
    }
    void* newBlock = nullptr;
    if (needBlock)
    {
        newBlock = MemoryManager::Allocate(sizeof(ThreadVariables::Block));
        if (!newBlock)
            throw std::bad_alloc();
        new (newBlock) ThreadVariables::Block();
    }
    // A zero size still gets one byte, so the stored pointer is non-null and the fast path finds
    // it next time.
    void* value = MemoryManager::Allocate(record.size ? record.size : 1);
    if (!value)
    {
        MemoryManager::Deallocate(newBlock);
        throw std::bad_alloc();
    }
    std::memset(value, 0, record.size ? record.size : 1);
    if (record.initializer)
        record.initializer(value, record.size, record.argument);

    bool kept = false;
    {
        ScopedSpinLock lock(registryLock);
        // A Free in between clears the bit or, if the index was allocated again, leaves a higher
        // generation: snapshot 4 against current 5 discards the value.
        if (IsUsed(index) && generations[index] == generation)
        {
            if (!blockSlot.load(std::memory_order_relaxed))
            {
                blockSlot.store(static_cast<ThreadVariables::Block*>(newBlock),
                                std::memory_order_release);
                newBlock = nullptr;
            }
            // The table joins the list at its head once, when it first keeps a value, so Free only
            // walks tables that can hold values.
            if (!table.linked)
            {
                table.linked = true;
                table.previous = nullptr;
                table.next = TableList::first;
                if (table.next)
                    table.next->previous = &table;
                TableList::first = &table;
            }
            blockSlot.load(std::memory_order_relaxed)
                ->values[index & 31]
                .store(value, std::memory_order_release);
            kept = true;
        }
    }
    MemoryManager::Deallocate(newBlock);
    if (!kept)
    {
        // A discarded value is ended with its record's destructor before the assertion.
        End({Ending{value, record.destructor, record.argument}});
        VELK_ASSERT_MSG(false, "Velk::Detail::TLSManager.GetData: tlsIndex parameter is wrong");
    }
    return value;
}

void TLSManager::Free(uint32_t index)
{
    if (index >= INDEX_COUNT)
        return;
    std::vector<Ending> endings;
    {
        ScopedSpinLock lock(registryLock);
        if (!IsUsed(index) || index == RESERVED_INDEX)
            return;
        const Record record = records[index];
        for (ThreadVariables* table = TableList::first; table; table = table->next)
        {
            ThreadVariables::Block* block =
                table->blocks[index >> 5].load(std::memory_order_relaxed);
            if (!block)
                continue;
            // Exchanging with null means that of Free and FreeThreadData only the first to reach a
            // value ends it.
            if (void* value =
                    block->values[index & 31].exchange(nullptr, std::memory_order_acq_rel))
                endings.push_back(Ending{value, record.destructor, record.argument});
        }
        records[index] = Record{};
        // Record, generation and bit all change under the lock, which a GetData that built a value
        // meanwhile checks before keeping it.
        ++generations[index];
        usedIndexes[index >> 5].fetch_and(~Bit(index), std::memory_order_release);
    }
    End(endings);
}

void TLSManager::FreeThreadData(ThreadVariables& table)
{
    std::vector<Ending> endings;
    ThreadVariables::Block* blocks[8] = {};
    {
        ScopedSpinLock lock(registryLock);
        if (table.linked)
        {
            if (table.previous)
                table.previous->next = table.next;
            else
                TableList::first = table.next;
            if (table.next)
                table.next->previous = table.previous;
            table.previous = table.next = nullptr;
            table.linked = false;
        }
        for (uint32_t b = 0; b < 8; ++b)
        {
            // Block b holds indexes b*32 to b*32+31, so b*32 + i below gives the index back.
            blocks[b] = table.blocks[b].exchange(nullptr, std::memory_order_acq_rel);
            if (!blocks[b])
                continue;
            for (uint32_t i = 0; i < 32; ++i)
                if (void* value = blocks[b]->values[i].exchange(nullptr, std::memory_order_acq_rel))
                {
                    // Free detaches values before clearing the record under the same lock, so a
                    // value found here still has the record that made it.
                    const Record& record = records[b * 32 + i];
                    endings.push_back(Ending{value, record.destructor, record.argument});
                }
        }
    }
    End(endings);
    for (ThreadVariables::Block* block : blocks)
        MemoryManager::Deallocate(block);
}

} // namespace Velk::Detail
