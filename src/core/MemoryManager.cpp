// The arena, its heap table and the manager's public operations. The
// manager's lock guards the tables and every heap of the table; the
// sub-heaps that serve the default heap's threads (see "Thread caches and
// arenas") have a lock each, taken after the manager's when both are held.
// A lock is released before any message is written, since writing may
// allocate.
#include "core/MemoryManager.hpp"

#include "core/Debug.hpp"
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "core/MemoryHeap.hpp"
#include "core/PageMemory.hpp"
#include "core/Platform.hpp"
#include "core/Studio.hpp"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#ifndef VELK_ARENA_SIZE
#define VELK_ARENA_SIZE (size_t(16) << 30)
#endif

namespace Velk
{

MemoryHeap* const MemoryManager::CRT_HEAP = reinterpret_cast<MemoryHeap*>(1);

namespace
{

using namespace Heap;

constexpr int MAX_HEAPS = 16;
constexpr int MAX_GAPS = 18;
constexpr size_t MIN_HEAP = 65536;
constexpr size_t MIN_ARENA = size_t(1) << 30;
// Until the program makes its main heap, everything the process allocates
// (libraries' static data, a test program's whole run) lands in "SafeHeap",
// so on 64-bit it takes a quarter of the arena; untouched, it costs nothing.
constexpr size_t CRT_HEAP_SIZE = 262144;
constexpr unsigned SYSTEM_HEAP_FLAGS = 2;
constexpr unsigned SYSTEM_SMALL_POOL_PERCENT = 50;
constexpr size_t LEAK_LIST_LIMIT = 100;
constexpr size_t LEAK_POOL_LIMIT = 50;
constexpr size_t LEAK_BYTES_SHOWN = 32;

const char* const deallocateForeignText =
    "Velk::MemoryManager.Deallocate(): pointer != NULL but this block was not allocated by "
    "manager (pointer is incorrect)";
const char* const heapHandleText = "Heap handle is wrong or heap is corrupted";

using ManagerLock = SpinLock;

struct Gap
{
    uint8_t* address;
    size_t size;
};

// Zero-initialised before any constructor runs: the first allocation may
// come from a static constructor anywhere in the program.
struct State
{
    bool initialised;
    MemoryHeap* heaps[MAX_HEAPS]; // sorted by address
    int heapCount;
    Gap gaps[MAX_GAPS];
    int gapCount;
    MemoryHeap* safeHeap;
    MemoryHeap* crtHeap;
    MemoryHeap* defaultHeap;
} state;

// Every live sub-heap (arena) of any heap, found by address without the
// manager's lock: a slot changes under the lock only, when a sub-heap is
// made or its parent destroyed.
constexpr int MAX_SUB_HEAPS = 2 * (ARENA_LIMIT - 1);
MemoryHeap* subHeaps[MAX_SUB_HEAPS];
// A sub-heap takes the parent's size, up to this much address space: a
// thread that fills it is served by the parent.
constexpr size_t SUB_HEAP_LIMIT = size_t(256) << 20;

ManagerLock lock;
std::atomic<bool> trackingStarted{false};

void Format(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
}

[[noreturn]] void UnlockAndPanic(const char* text)
{
    lock.Unlock();
    VELK_PANIC(text);
}

size_t ArenaSizeSetting()
{
    // The environment wins over the build's setting: a tool that needs more
    // than the default can ask without a rebuild.
    if (const char* text = std::getenv("VELK_ARENA_SIZE"))
    {
        char* end = nullptr;
        unsigned long long value = std::strtoull(text, &end, 10);
        if (end && (*end == 'G' || *end == 'g'))
            value <<= 30;
        else if (end && (*end == 'M' || *end == 'm'))
            value <<= 20;
        if (value >= MIN_ARENA)
            return size_t(value);
    }
    return VELK_ARENA_SIZE;
}

bool Contains(const MemoryHeap* heap, const uint8_t* address)
{
    const auto* start = reinterpret_cast<const uint8_t*>(heap);
    return address >= start && address < start + heap->size;
}

// The sub-heap holding an address, without any lock; null for none.
MemoryHeap* SubHeapContaining(const uint8_t* address)
{
    for (MemoryHeap*& slot : subHeaps)
    {
        MemoryHeap* heap = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
        if (heap && Contains(heap, address))
            return heap;
    }
    return nullptr;
}

// The lock that guards a heap's pools.
ManagerLock& LockOf(MemoryHeap* heap);

// Calls visit(part) for the heap and each of its sub-heaps, the latter
// under their own locks; the caller holds the manager's lock.
template <typename Visit>
void ForEachPartLocked(MemoryHeap* heap, Visit visit)
{
    visit(heap);
    for (uint32_t i = 0; i < heap->arenaCount; ++i)
    {
        MemoryHeap* sub = heap->arenas[i];
        sub->lock.Lock();
        visit(sub);
        sub->lock.Unlock();
    }
}

// The heap table's heaps, sub-heaps aside: they are found by
// SubHeapContaining.
MemoryHeap* HeapContaining(const uint8_t* address)
{
    if (state.defaultHeap && Contains(state.defaultHeap, address))
        return state.defaultHeap;
    for (int i = 0; i < state.heapCount; ++i)
        if (Contains(state.heaps[i], address))
            return state.heaps[i];
    return nullptr;
}

// Read by the thread caches without the lock: the default heap's block
// flags (UNTRACKED until tracking starts) in the low word, and in the high
// word its generation, which changes with the default heap, so that a
// thread bound to an arena of the old one binds anew.
std::atomic<uint64_t> defaultHeapWord{0};

void PublishDefaultHeapLocked(bool changed)
{
    const uint64_t generation =
        (defaultHeapWord.load(std::memory_order_relaxed) >> 32) + (changed ? 1 : 0);
    defaultHeapWord.store(generation << 32 | state.defaultHeap->blockFlagBase,
                          std::memory_order_relaxed);
}

void SetDefaultHeapLocked(MemoryHeap* heap)
{
    state.defaultHeap = heap;
    PublishDefaultHeapLocked(true);
}

enum class CreateResult
{
    Created,
    TooManyHeaps,
    NoSpace,
};

// Places a heap in the smallest gap that takes it. `size` may shrink when
// the heap allows it; the caller writes the messages.
CreateResult CreateHeapLocked(size_t& size, const char* name, uint32_t alignment, unsigned flags,
                              unsigned smallPoolPercent, MemoryHeap*& created, bool listed = true)
{
    created = nullptr;
    if ((listed && state.heapCount == MAX_HEAPS) || state.gapCount == 0)
        return CreateResult::TooManyHeaps;
    size_t largest = 0;
    for (int i = 0; i < state.gapCount; ++i)
        largest = std::max(largest, state.gaps[i].size);
    largest = largest < MIN_HEAP ? 0 : largest / 4096 * 4096;
    largest = std::min(largest, MAX_HEAP);
    if (largest < size)
    {
        if (!(flags & HEAP_MAY_SHRINK) || largest < MIN_HEAP || largest < size / 8)
            return CreateResult::NoSpace;
        size = largest;
    }
    int chosen = -1;
    for (int i = 0; i < state.gapCount; ++i)
        if (state.gaps[i].size >= size &&
            (chosen < 0 || state.gaps[i].size < state.gaps[chosen].size))
            chosen = i;
    if (chosen < 0)
        UnlockAndPanic("Failed to allocate memory heap");
    Gap& gap = state.gaps[chosen];
    uint8_t* start = gap.address;
    gap.address += size;
    gap.size -= size;
    if (gap.size == 0)
        std::copy(state.gaps + chosen + 1, state.gaps + state.gapCount--, state.gaps + chosen);

    auto* heap = reinterpret_cast<MemoryHeap*>(start);
    if (!PageMemory::Commit(start, HeaderSpan()))
        UnlockAndPanic("Failed to commit system memory");
    AddCommitted(HeaderSpan());
    const uint32_t id = uint32_t(size_t(start - arena.base) / 4096 + 1);
    if (!InitHeap(heap, start, size, name, alignment, flags, smallPoolPercent, id))
        UnlockAndPanic("Failed to commit system memory");
    created = heap;
    if (!listed)
        return CreateResult::Created;
    int at = state.heapCount++;
    for (; at > 0 && state.heaps[at - 1] > heap; --at)
        state.heaps[at] = state.heaps[at - 1];
    state.heaps[at] = heap;
    return CreateResult::Created;
}

// Gives a heap's pages back to the system and its range to the gaps.
void ReleaseHeapRangeLocked(MemoryHeap* heap)
{
    uint8_t* start = reinterpret_cast<uint8_t*>(heap);
    const size_t size = heap->size;
    size_t committed = HeaderSpan();
    for (const Pool* pool : {&heap->small, &heap->common})
        if (pool->origin)
            committed += size_t(pool->huge.committedEnd - (pool->origin - HEADER_SIZE));
    PageMemory::Decommit(start, size);
    SubtractCommitted(committed);
    // The range joins the gaps next to it.
    Gap freed{start, size};
    for (int i = 0; i < state.gapCount;)
    {
        Gap& gap = state.gaps[i];
        if (gap.address + gap.size == freed.address || freed.address + freed.size == gap.address)
        {
            freed.address = std::min(freed.address, gap.address);
            freed.size += gap.size;
            std::copy(state.gaps + i + 1, state.gaps + state.gapCount--, state.gaps + i);
        }
        else
            ++i;
    }
    if (state.gapCount < MAX_GAPS)
        state.gaps[state.gapCount++] = freed;
}

void InitialiseLocked()
{
    arena.pageSize = PageMemory::GetPageSize();
    size_t size = ArenaSizeSetting();
    void* base = nullptr;
    // A process with a limit on its address space gets the largest arena it
    // allows.
    for (; size >= MIN_ARENA && !(base = PageMemory::Reserve(size)); size /= 2)
    {
    }
    if (!base)
        UnlockAndPanic("Failed to allocate system memory");
    arena.base = static_cast<uint8_t*>(base);
    arena.size = size;
    state.gaps[0] = {arena.base, size};
    state.gapCount = 1;
    struct
    {
        MemoryHeap** heap;
        size_t size;
        const char* name;
        const char* failure;
    } systemHeaps[] = {
        {&state.safeHeap, std::min(size / 4, MAX_HEAP), "SafeHeap", "Failed to create SafeHeap"},
        {&state.crtHeap, CRT_HEAP_SIZE, "CRTHeap", "Failed to create CRTHeap"},
    };
    for (auto& system : systemHeaps)
    {
        size_t heapSize = system.size;
        if (CreateHeapLocked(heapSize, system.name, GRAIN, SYSTEM_HEAP_FLAGS,
                             SYSTEM_SMALL_POOL_PERCENT, *system.heap) != CreateResult::Created)
            UnlockAndPanic(system.failure);
        (*system.heap)->blockFlagBase = UNTRACKED;
    }
    SetDefaultHeapLocked(state.safeHeap);
    state.initialised = true;
}

void LockInitialised()
{
    lock.Lock();
    if (!state.initialised)
        InitialiseLocked();
}

bool IsKnownHeap(const MemoryHeap* heap)
{
    for (int i = 0; i < state.heapCount; ++i)
        if (state.heaps[i] == heap)
            return true;
    return false;
}

// The heap argument of an operation; a handle that is not a live heap ends
// the process.
MemoryHeap* ResolveLocked(MemoryHeap* heap)
{
    if (!heap)
        return state.defaultHeap;
    if (heap == MemoryManager::CRT_HEAP)
        return state.crtHeap;
    if (!IsKnownHeap(heap) || heap->self != heap || heap->startMarker != HEAP_START_MARKER ||
        heap->endMarker != HEAP_END_MARKER)
        UnlockAndPanic(heapHandleText);
    return heap;
}

ManagerLock& LockOf(MemoryHeap* heap)
{
    return heap->parent ? heap->lock : lock;
}

// A sub-heap's faults name its parent: the name is the same.
[[noreturn]] void UnlockAndReportDamage(MemoryHeap* heap, const void* pointer, const char* what)
{
    char text[256];
    Format(text, sizeof text, "memory heap \"%s\", block %p: %s\n", heap->name, pointer, what);
    LockOf(heap).Unlock();
    DebugError(text);
    VELK_PANIC(heapHandleText);
}

// Checks that the pointer starts a used block of the heap, whose lock the
// caller holds, and that its neighbours look sound; anything else ends the
// process with a report.
void CheckOwnedLocked(MemoryHeap* heap, void* pointer)
{
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    const Pool& pool = IsSmallPoolBlock(heap, block) ? heap->small : heap->common;
    if (size_t(block - arena.base) % GRAIN != HEADER_SIZE || block < pool.origin ||
        block >= pool.huge.start)
        UnlockAndReportDamage(heap, pointer,
                              "the pointer is not the start of a block of this heap");
    if (const char* damage = CheckUsedBlock(heap, block))
        UnlockAndReportDamage(heap, pointer, damage);
}

// The heap of the table that owns a caller's pointer, checked, under the
// manager's lock.
MemoryHeap* OwnerLocked(void* pointer, const char* foreignText)
{
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    MemoryHeap* heap = state.initialised ? HeapContaining(block) : nullptr;
    if (!heap)
    {
        lock.Unlock();
        ReportAssertion(__FILE__, __LINE__, foreignText);
    }
    CheckOwnedLocked(heap, pointer);
    return heap;
}

// The heap that owns a caller's pointer, checked, with its lock held: a
// sub-heap's own lock, so that threads releasing into different arenas do
// not wait for each other, else the manager's.
MemoryHeap* LockOwner(void* pointer)
{
    if (MemoryHeap* sub = SubHeapContaining(static_cast<uint8_t*>(pointer) - HEADER_SIZE))
    {
        sub->lock.Lock();
        CheckOwnedLocked(sub, pointer);
        return sub;
    }
    lock.Lock();
    return OwnerLocked(pointer, deallocateForeignText);
}

uint32_t ValidAlignment(size_t alignment)
{
    return alignment >= 4 && alignment <= 4096 && (alignment & (alignment - 1)) == 0
               ? uint32_t(std::max<size_t>(alignment, GRAIN))
               : 0;
}

// The allocation trace for the memory benchmark: with VELK_MEMORY_TRACE
// naming a file, every allocation, release and resize of the default heap
// is appended to it as it happens (under the lock, so in the heap's order):
// a kind byte ('a', 'f', 'r'), the pointers and the size, raw.
// bench/memory/compact-trace.py turns the file into the benchmark's form.
FILE* traceFile;
bool traceChecked;

// True when requests are traced; the setting is read once.
bool TracingLocked()
{
    if (!traceChecked)
    {
        traceChecked = true;
        if (const char* path = std::getenv("VELK_MEMORY_TRACE"))
            traceFile = std::fopen(path, "wb");
    }
    return traceFile != nullptr;
}

void TraceLocked(char kind, const void* pointer, const void* result, size_t size)
{
    if (!TracingLocked())
        return;
    const uint64_t record[3] = {uint64_t(uintptr_t(pointer)), uint64_t(uintptr_t(result)),
                                uint64_t(size)};
    std::fputc(kind, traceFile);
    std::fwrite(record, sizeof record, 1, traceFile);
}

// Releases a lock after an allocation; pages the system refused to commit
// end the process.
void UnlockAndCheckCommit(ManagerLock& held)
{
    const bool failed = std::exchange(commitFailed, false);
    held.Unlock();
    if (failed)
        VELK_PANIC("Failed to commit system memory");
}

void* AllocateWith(size_t size, uint32_t alignment, uint32_t offset, MemoryHeap* heap,
                   uint32_t extraFlags = 0)
{
    if (size == 0)
        return nullptr;
    const uint32_t blockSize = BlockSizeFor(size);
    LockInitialised();
    MemoryHeap* target = ResolveLocked(heap);
    if (!alignment)
        alignment = target->alignment;
    void* result =
        blockSize ? AllocateBlock(target, blockSize, alignment, offset, extraFlags) : nullptr;
    if (traceFile || !traceChecked)
        TraceLocked('a', nullptr, result, size);
    UnlockAndCheckCommit(lock);
    return result;
}

void* ReallocateOrNull(void* pointer, size_t size, MemoryHeap* heap)
{
    if (!pointer)
        return AllocateWith(size, 0, 0, heap);
    if (size == 0)
    {
        MemoryManager::Deallocate(pointer);
        return nullptr;
    }
    const uint32_t blockSize = BlockSizeFor(size);
    MemoryHeap* owner = LockOwner(pointer);
    ManagerLock& held = LockOf(owner);
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    if (!blockSize)
    {
        held.Unlock();
        return nullptr;
    }
    if (ResizeBlock(owner, block, blockSize))
    {
        if (traceFile)
            TraceLocked('r', pointer, pointer, size);
        UnlockAndCheckCommit(held);
        return pointer;
    }
    const uint32_t word = Load(block);
    const size_t kept = std::min<size_t>((word & SIZE_MASK) - HEADER_SIZE, size);
    const uint32_t untracked = LoadShared(block + 4) & UNTRACKED;
    uint32_t alignment = GRAIN;
    uint32_t offset = 0;
    if (word & FILLER)
    {
        const uint32_t fillerWord = Load(block - 4);
        alignment = 1u << ((fillerWord >> 14) & 15);
        offset = ((fillerWord >> 18) & 0xFF) * GRAIN;
    }
    // A block of a sub-heap moves within it when the default heap is asked
    // for; another heap is the manager's to serve, outside the sub-heap's
    // lock.
    MemoryHeap* target = owner->parent ? (heap ? nullptr : owner) : ResolveLocked(heap);
    uint8_t* moved =
        target ? AllocateBlock(target, blockSize, alignment, offset, untracked) : nullptr;
    if (moved)
    {
        std::memcpy(moved, pointer, kept);
        FreeBlock(owner, block);
    }
    if (traceFile)
        TraceLocked('r', pointer, moved, size);
    UnlockAndCheckCommit(held);
    if (moved || !owner->parent)
        return moved;
    moved = static_cast<uint8_t*>(AllocateWith(size, alignment, offset, heap, untracked));
    if (moved)
    {
        std::memcpy(moved, pointer, kept);
        MemoryManager::Deallocate(pointer);
    }
    return moved;
}

struct LeakEntry
{
    const void* pointer;
    uint32_t size;
    uint8_t bytes[LEAK_BYTES_SHOWN];
};

struct HeapFigures
{
    size_t allocated;
    size_t free;
    uint32_t usedCount;
    uint32_t freeCount;
    double fragmentation[2];
};

size_t AllocatedLocked(const MemoryHeap* heap)
{
    size_t used = heap->small.usedSize + heap->common.usedSize;
    size_t headers = size_t(heap->small.usedCount + heap->common.usedCount) * HEADER_SIZE +
                     size_t(heap->small.fillerCount + heap->common.fillerCount) * FILLER_SIZE;
    return used - headers;
}

size_t FreeLocked(const MemoryHeap* heap)
{
    size_t free = 0;
    for (const Pool* pool : {&heap->small, &heap->common})
        free += pool->freeSize + pool->huge.committed + pool->huge.uncommitted;
    return free;
}

// A heap's figures are those of the heap and its sub-heaps together.
size_t AllocatedWithArenasLocked(MemoryHeap* heap)
{
    size_t allocated = 0;
    ForEachPartLocked(heap, [&](MemoryHeap* part) { allocated += AllocatedLocked(part); });
    return allocated;
}

size_t FreeWithArenasLocked(MemoryHeap* heap)
{
    size_t free = 0;
    ForEachPartLocked(heap, [&](MemoryHeap* part) { free += FreeLocked(part); });
    return free;
}

// The first damage found in the heap or one of its sub-heaps; null for none.
const char* CheckWithArenasLocked(MemoryHeap* heap)
{
    const char* failure = nullptr;
    ForEachPartLocked(heap,
                      [&](MemoryHeap* part)
                      {
                          if (!failure)
                              failure = Heap::CheckHeap(part);
                      });
    return failure;
}

HeapFigures FiguresLocked(MemoryHeap* heap)
{
    HeapFigures figures{0, 0, 0, 1, {0, 0}};
    // Per pool kind: free-list blocks, used blocks, untouched and carved bytes.
    double freeBlocks[2] = {}, usedBlocks[2] = {}, rest[2] = {}, carved[2] = {};
    ForEachPartLocked(heap,
                      [&](MemoryHeap* part)
                      {
                          figures.allocated += AllocatedLocked(part);
                          figures.free += FreeLocked(part);
                          int index = 0;
                          for (const Pool* pool : {&part->small, &part->common})
                          {
                              figures.usedCount += pool->usedCount;
                              figures.freeCount += pool->smallCount + pool->largeCount;
                              freeBlocks[index] += pool->smallCount + pool->largeCount;
                              usedBlocks[index] += pool->usedCount;
                              if (pool->origin)
                              {
                                  rest[index] +=
                                      double(pool->huge.committed + pool->huge.uncommitted);
                                  carved[index] += double(pool->huge.start - pool->origin);
                              }
                              ++index;
                          }
                      });
    for (int index = 0; index < 2; ++index)
        if (usedBlocks[index] > 0)
            figures.fragmentation[index] = freeBlocks[index] / usedBlocks[index] *
                                           (1.0 - rest[index] / (rest[index] + carved[index]));
    return figures;
}

// The tracked blocks: at most 50 of each pool and 100 in all. `truncated`
// tells that tracked blocks were left out.
size_t GatherLeaksLocked(const MemoryHeap* heap, LeakEntry* leaks, size_t count, bool& truncated)
{
    for (const Pool* pool : {&heap->small, &heap->common})
    {
        size_t fromPool = 0;
        MemoryHeap single = *heap;
        // Walk one pool at a time by hiding the other.
        (pool == &heap->small ? single.common : single.small).origin = nullptr;
        ForEachUsedBlock(&single,
                         [&](uint8_t* pointer, uint32_t size, uint32_t)
                         {
                             if (LoadShared(pointer - HEADER_SIZE + 4) & (UNTRACKED | CACHED))
                                 return true;
                             if (fromPool == LEAK_POOL_LIMIT || count == LEAK_LIST_LIMIT)
                             {
                                 truncated = true;
                                 return false;
                             }
                             LeakEntry& leak = leaks[count++];
                             leak.pointer = pointer;
                             leak.size = size - HEADER_SIZE;
                             std::memcpy(leak.bytes, pointer,
                                         std::min<size_t>(leak.size, LEAK_BYTES_SHOWN));
                             ++fromPool;
                             return true;
                         });
    }
    return count;
}

void PrintLeaks(const char* name, const LeakEntry* leaks, size_t count, bool incomplete)
{
    char line[256];
    size_t total = 0;
    for (size_t i = 0; i < count; ++i)
        total += leaks[i].size;
    Format(line, sizeof line,
           "memory leaks detected in heap \"%s\": total %zu bytes in %zu block(s)\n", name, total,
           count);
    DebugWarning(line);
    for (size_t i = 0; i < count; ++i)
    {
        const LeakEntry& leak = leaks[i];
        Format(line, sizeof line,
               "<  Block #%zu: address: 0x%08llX, size: %u bytes. First bytes:\n", i + 1,
               static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(leak.pointer)),
               leak.size);
        DebugError(line);
        const size_t shown = std::min<size_t>(leak.size, LEAK_BYTES_SHOWN);
        for (size_t from = 0; from < shown; from += 16)
        {
            char hex[16 * 3 + 1] = "";
            char characters[17] = "";
            const size_t end = std::min(shown, from + 16);
            for (size_t at = from; at < end; ++at)
            {
                const uint8_t byte = leak.bytes[at];
                Format(hex + (at - from) * 3, 4, " %02X", byte);
                characters[at - from] = byte < 32 || byte > 127 ? '.' : char(byte);
                characters[at - from + 1] = '\0';
            }
            Format(line, sizeof line, "<   %-48s   <%s>\n", hex, characters);
            DebugError(line);
        }
    }
    if (incomplete)
        DebugPrint("Report is incomplete! Not all leaks are shown.\n");
}

void ReportOneHeap(MemoryHeap* heap, bool reportLeaks, bool reportUsage)
{
    static LeakEntry leaks[LEAK_LIST_LIMIT];
    static ManagerLock reportLock; // one report at a time shares the list above
    char name[sizeof heap->name];
    char line[256];
    reportLock.Lock();
    lock.Lock();
    std::memcpy(name, heap->name, sizeof name);
    const char* failure = CheckWithArenasLocked(heap);
    size_t heapSize = 0;
    ForEachPartLocked(heap, [&](MemoryHeap* part) { heapSize += part->size; });
    HeapFigures figures{};
    size_t leakCount = 0;
    bool truncated = false;
    if (!failure)
    {
        figures = FiguresLocked(heap);
        if (reportLeaks)
            ForEachPartLocked(heap,
                              [&](MemoryHeap* part)
                              {
                                  if (!truncated)
                                      leakCount =
                                          GatherLeaksLocked(part, leaks, leakCount, truncated);
                              });
    }
    lock.Unlock();
    if (failure)
    {
        Format(line, sizeof line, "failed to generate report for heap \"%s\"\n", name);
        DebugWarning(line);
        Format(line, sizeof line, "heap check failed: %s\n", failure);
        DebugWarning(line);
        reportLock.Unlock();
        return;
    }
    if (reportUsage)
    {
        Format(line, sizeof line, "\nUsage report for memory heap \"%s\":\n", name);
        DebugPrint(line);
        Format(line, sizeof line, "  Overall heap size: %zu Kb\n", heapSize / 1024);
        DebugPrint(line);
        Format(line, sizeof line, "  Currently allocated: %zu bytes in %u block(s)\n",
               figures.allocated, figures.usedCount);
        DebugPrint(line);
        Format(line, sizeof line, "  Currently free: %zu bytes in %u block(s)\n", figures.free,
               figures.freeCount);
        DebugPrint(line);
        Format(line, sizeof line, "  Current fragmentation (small/common pool): %.2f / %.2f\n",
               figures.fragmentation[0], figures.fragmentation[1]);
        DebugPrint(line);
    }
    if (reportLeaks && leakCount)
        PrintLeaks(name, leaks, leakCount, truncated);
    reportLock.Unlock();
}

void ReportAtExit()
{
    MemoryManager::ReportHeap(nullptr, true, false);
}

// --- Thread caches and arenas -----------------------------------------------------
// The global operators serve the default heap through arenas: each thread
// is bound to one, the heap itself or one of its sub-heaps (up to
// ARENA_LIMIT in all, handed out in turn), and its requests take that
// arena's lock only, so threads working at once do not queue at one lock.
// A release goes to the block's own arena, whichever thread makes it.
//
// Small blocks released through the operators rest in a cache of the
// releasing thread, up to a depth for each size, and the next request of
// that size on that thread takes one back without any lock. A cached block
// is still a used block of its arena, marked CACHED in its owner word (a
// second release of it is caught); a cache holds blocks of its thread's
// arena only, and goes back to it when the thread ends or binds anew.
constexpr uint32_t CACHE_LIMIT = 512; // largest cached block
constexpr uint32_t CACHE_CLASSES = CACHE_LIMIT / GRAIN + 1;
// Each list holds up to this many blocks, and all lists together up to
// CACHE_BYTES (below).
constexpr uint16_t CACHE_DEPTH = 256;
// A miss takes this many blocks under one hold of the lock; a full list
// gives back half of itself under one hold. When the arena has no free
// block to give and would grow, the miss takes fewer, and the thread's
// other lists go back first: their blocks may merge into one that serves,
// so that blocks resting in a cache do not make the process grow.
constexpr uint16_t CACHE_REFILL = 32;
constexpr uint16_t CACHE_REFILL_GROWING = 4;
// The bytes a thread's lists hold together: a block resting in a cache
// serves no other size, so the cache is kept small beside the heap.
constexpr uint32_t CACHE_BYTES = 32 * 1024;

enum CacheState : uint8_t
{
    CACHE_NEW,  // the thread has not cached yet
    CACHE_OPEN, // serving
    CACHE_OFF,  // the thread is ending, or every request is traced
};

struct ThreadCache
{
    uint8_t* heads[CACHE_CLASSES];
    uint16_t counts[CACHE_CLASSES];
    uint32_t parked; // bytes resting in all lists
    CacheState state;
    // The generation of the default heap the thread was bound for, its
    // arena and that arena's number (0 while unbound).
    uint32_t generation;
    uint32_t owner;
    MemoryHeap* arena;
};

// Trivial, so that it is usable at any time in the thread's life; the
// flusher beside it is made when the thread first caches a block.
thread_local ThreadCache threadCache;

uint8_t* NextCached(const uint8_t* block)
{
    uint8_t* next;
    std::memcpy(&next, block + HEADER_SIZE, sizeof next);
    return next;
}

// Takes the first block of a list; its owner word loses the mark.
uint8_t* PopCached(ThreadCache& cache, uint32_t list)
{
    uint8_t* block = cache.heads[list];
    cache.heads[list] = NextCached(block);
    --cache.counts[list];
    cache.parked -= list * GRAIN;
    StoreShared(block + 4, LoadShared(block + 4) & ~CACHED);
    return block;
}

[[gnu::always_inline]] inline void PushCached(ThreadCache& cache, uint32_t list, uint8_t* block)
{
    StoreShared(block + 4, LoadShared(block + 4) | CACHED);
    std::memcpy(block + HEADER_SIZE, &cache.heads[list], sizeof(uint8_t*));
    cache.heads[list] = block;
    ++cache.counts[list];
    cache.parked += list * GRAIN;
}

// Every list back to the thread's arena, under its lock (the manager's,
// held by the caller or not, for the heap itself).
void FlushThreadCache(ThreadCache& cache, bool managerLockHeld)
{
    uint32_t cached = 0;
    for (uint32_t list = 0; list < CACHE_CLASSES; ++list)
        cached += cache.counts[list];
    if (!cached)
        return;
    MemoryHeap* arena = cache.arena;
    ManagerLock& held = LockOf(arena);
    if (&held != &lock || !managerLockHeld)
        held.Lock();
    for (uint32_t list = 0; list < CACHE_CLASSES; ++list)
        while (cache.heads[list])
            FreeBlock(arena, PopCached(cache, list));
    if (&held != &lock || !managerLockHeld)
        held.Unlock();
}

struct ThreadCacheFlusher
{
    ~ThreadCacheFlusher()
    {
        threadCache.state = CACHE_OFF;
        MemoryManager::ReleaseThreadCache();
    }
    void Register() {}
};

thread_local ThreadCacheFlusher threadCacheFlusher;

uint32_t Generation(uint64_t word)
{
    return uint32_t(word >> 32);
}

// A new sub-heap of the parent, of the parent's kind and name; null when
// the arena has no room (the thread then shares the parent).
MemoryHeap* CreateSubHeapLocked(MemoryHeap* parent)
{
    MemoryHeap** slot = std::find(subHeaps, subHeaps + MAX_SUB_HEAPS, nullptr);
    if (slot == subHeaps + MAX_SUB_HEAPS || parent->arenaCount == ARENA_LIMIT - 1)
        return nullptr;
    size_t size = std::min(parent->size, SUB_HEAP_LIMIT);
    MemoryHeap* sub = nullptr;
    if (CreateHeapLocked(size, parent->name, parent->alignment, parent->flags & ~HEAP_MAY_SHRINK,
                         parent->smallPoolPercent, sub, false) != CreateResult::Created)
        return nullptr;
    sub->parent = parent;
    sub->blockFlagBase = parent->blockFlagBase;
    parent->arenas[parent->arenaCount++] = sub;
    __atomic_store_n(slot, sub, __ATOMIC_RELEASE);
    return sub;
}

// Binds the thread to an arena of the default heap, in turn.
void BindLocked(ThreadCache& cache)
{
    MemoryHeap* parent = state.defaultHeap;
    const uint32_t turn = parent->arenaTurn++ % ARENA_LIMIT;
    MemoryHeap* arena = parent;
    if (turn > 0 && turn <= parent->arenaCount)
        arena = parent->arenas[turn - 1];
    else if (turn > 0)
        if (MemoryHeap* sub = CreateSubHeapLocked(parent))
            arena = sub;
    cache.arena = arena;
    cache.owner = arena->id;
    cache.generation = Generation(defaultHeapWord.load(std::memory_order_relaxed));
}

// The slow paths stay out of line, so that the fast ones need few registers.

// Opens a new thread's cache (its flusher runs when the thread ends) and
// binds the thread anew when the default heap changed; false when the
// cache is off.
[[gnu::noinline]] bool ReadyThreadCache(ThreadCache& cache)
{
    if (cache.state == CACHE_NEW)
    {
        LockInitialised();
        // A traced run sees every request, in the heap's order.
        cache.state = TracingLocked() ? CACHE_OFF : CACHE_OPEN;
        if (cache.state == CACHE_OPEN)
            BindLocked(cache);
        lock.Unlock();
        if (cache.state == CACHE_OPEN)
            threadCacheFlusher.Register();
    }
    if (cache.state != CACHE_OPEN)
        return false;
    if (cache.generation != Generation(defaultHeapWord.load(std::memory_order_relaxed)))
    {
        FlushThreadCache(cache, false);
        lock.Lock();
        BindLocked(cache);
        lock.Unlock();
    }
    return true;
}

// A block of the thread's arena; when a sub-heap is full, the parent serves.
void* AllocateInArena(ThreadCache& cache, size_t size, uint32_t alignment, uint32_t ownerFlags)
{
    MemoryHeap* arena = cache.arena;
    const uint32_t blockSize = BlockSizeFor(size);
    if (arena->parent && blockSize)
    {
        arena->lock.Lock();
        void* result = AllocateBlock(arena, blockSize, alignment ? alignment : arena->alignment, 0,
                                     ownerFlags);
        UnlockAndCheckCommit(arena->lock);
        if (result)
            return result;
    }
    return AllocateWith(size, alignment, 0, nullptr, ownerFlags);
}

// An empty list: a run of new blocks comes under one hold of the arena's
// lock.
[[gnu::noinline]] void* RefillAndTake(ThreadCache& cache, size_t size, uint32_t blockSize,
                                      uint32_t ownerFlags)
{
    const uint32_t list = blockSize / GRAIN;
    MemoryHeap* arena = cache.arena;
    ManagerLock& held = LockOf(arena);
    held.Lock();
    int refill = CACHE_REFILL;
    if (WouldGrow(arena, blockSize))
    {
        for (uint32_t other = 0; other < CACHE_CLASSES; ++other)
            while (cache.heads[other])
                FreeBlock(arena, PopCached(cache, other));
        refill = CACHE_REFILL_GROWING;
    }
    // A run fills at most half of the cache's room.
    refill = int(std::min<uint32_t>(
        uint32_t(refill),
        cache.parked < CACHE_BYTES / 2 ? (CACHE_BYTES / 2 - cache.parked) / blockSize + 1 : 1));
    uint8_t* taken = AllocateBlock(arena, blockSize, GRAIN, 0, ownerFlags);
    for (int i = 1; taken && i < refill && cache.counts[list] < CACHE_DEPTH; ++i)
    {
        uint8_t* more = AllocateBlock(arena, blockSize, GRAIN, 0, 0);
        if (!more)
            break;
        PushCached(cache, list, more - HEADER_SIZE);
    }
    UnlockAndCheckCommit(held);
    return taken ? taken : AllocateWith(size, 0, 0, nullptr, ownerFlags);
}

// A full list or a full cache: the block and half of its list go back
// under one hold; when that list is short, half of every list.
[[gnu::noinline]] void GiveBackHalf(ThreadCache& cache, uint32_t list, void* pointer)
{
    MemoryHeap* heap = LockOwner(pointer);
    FreeBlock(heap, static_cast<uint8_t*>(pointer) - HEADER_SIZE);
    if (cache.parked + list * GRAIN > CACHE_BYTES && cache.counts[list] < 8)
        for (uint32_t other = 0; other < CACHE_CLASSES; ++other)
            for (uint32_t keep = cache.counts[other] / 2; cache.counts[other] > keep;)
                FreeBlock(heap, PopCached(cache, other));
    for (uint32_t keep = std::min<uint32_t>(cache.counts[list], CACHE_DEPTH) / 2;
         cache.counts[list] > keep;)
        FreeBlock(heap, PopCached(cache, list));
    LockOf(heap).Unlock();
}

[[gnu::noinline]] void* AllocateMissed(size_t size, uint32_t blockSize, uint32_t ownerFlags)
{
    ThreadCache& cache = threadCache;
    if (!ReadyThreadCache(cache))
        return AllocateWith(size, 0, 0, nullptr, ownerFlags);
    if (blockSize && blockSize <= CACHE_LIMIT)
        return RefillAndTake(cache, size, blockSize, ownerFlags);
    return AllocateInArena(cache, size, 0, ownerFlags);
}

} // namespace

void* MemoryManager::AllocateQuick(size_t size, bool tracked)
{
    const uint32_t blockSize = BlockSizeFor(size);
    const uint32_t ownerFlags = tracked ? 0 : UNTRACKED;
    ThreadCache& cache = threadCache;
    // A size of 0 (too large a request) wraps past the limit.
    if (blockSize - 1 < CACHE_LIMIT)
    {
        const uint32_t list = blockSize / GRAIN;
        uint8_t* block = cache.heads[list];
        const uint64_t current = defaultHeapWord.load(std::memory_order_relaxed);
        if (block && cache.generation == Generation(current))
        {
            cache.heads[list] = NextCached(block);
            --cache.counts[list];
            cache.parked -= list * GRAIN;
            StoreShared(block + 4, cache.owner | uint32_t(current) | ownerFlags);
            return block + HEADER_SIZE;
        }
    }
    return AllocateMissed(size, blockSize, ownerFlags);
}

void MemoryManager::DeallocateQuick(void* pointer)
{
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    ThreadCache& cache = threadCache;
    if (block > arena.base && block < arena.base + arena.size)
    {
        const uint32_t word = LoadShared(block);
        const uint32_t owner = LoadShared(block + 4);
        const uint32_t size = word & SIZE_MASK;
        // A block of the thread's own arena, not cached yet, and the thread
        // still bound for the default heap.
        if ((word & (USED | FILLER | FREE)) == USED && size <= CACHE_LIMIT &&
            (owner & (OWNER_HEAP_MASK | CACHED)) == cache.owner &&
            cache.generation == Generation(defaultHeapWord.load(std::memory_order_relaxed)) &&
            cache.state == CACHE_OPEN)
        {
            const uint32_t list = size / GRAIN;
            if (cache.counts[list] < CACHE_DEPTH && cache.parked + size <= CACHE_BYTES)
            {
                PushCached(cache, list, block);
                return;
            }
            GiveBackHalf(cache, list, pointer);
            return;
        }
    }
    Deallocate(pointer);
}

void MemoryManager::ReleaseThreadCache()
{
    FlushThreadCache(threadCache, false);
}

void* MemoryManager::Allocate(size_t size, MemoryHeap* heap)
{
    return AllocateWith(size, 0, 0, heap);
}

void* MemoryManager::AllocateUntracked(size_t size, size_t alignment)
{
    const uint32_t valid = alignment ? ValidAlignment(alignment) : 0;
    VELK_ASSERT_MSG(valid || !alignment,
                    "Velk::MemoryManager.AllocateAligned: alignment parameter is wrong");
    ThreadCache& cache = threadCache;
    if (size && ReadyThreadCache(cache))
        return AllocateInArena(cache, size, valid, UNTRACKED);
    return AllocateWith(size, valid, 0, nullptr, UNTRACKED);
}

void* MemoryManager::AllocateOrFail(size_t size, MemoryHeap* heap)
{
    if (void* pointer = Allocate(size, heap))
        return pointer;
    if (size == 0)
        return nullptr;
    lock.Lock();
    MemoryHeap* target = ResolveLocked(heap);
    char text[160];
    Format(text, sizeof text, "Failed to allocate %zu bytes from heap \"%s\" (%p)\n", size,
           target->name, static_cast<void*>(target));
    lock.Unlock();
    DebugError(text);
    throw Exception::Memory("Failed to allocate memory");
}

void* MemoryManager::AllocateAligned(size_t size, size_t alignment, size_t offset, MemoryHeap* heap)
{
    const uint32_t valid = ValidAlignment(alignment);
    VELK_ASSERT_MSG(valid, "Velk::MemoryManager.AllocateAligned: alignment parameter is wrong");
    offset %= valid;
    VELK_ASSERT_MSG(offset % GRAIN == 0,
                    "Velk::MemoryManager.AllocateAligned: offset must be a multiple of 16");
    return AllocateWith(size, valid, uint32_t(offset), heap);
}

void* MemoryManager::Reallocate(void* pointer, size_t size, MemoryHeap* heap)
{
    void* result = ReallocateOrNull(pointer, size, heap);
    if (result || size == 0)
        return result;
    char text[160];
    Format(text, sizeof text,
           "Failed to reallocate memory block, pointer == %p, newSize == %zu bytes\n", pointer,
           size);
    DebugError(text);
    throw Exception::Memory("Failed to reallocate memory block");
}

void* MemoryManager::TryReallocate(void* pointer, size_t size)
{
    return ReallocateOrNull(pointer, size, nullptr);
}

void MemoryManager::Deallocate(void* pointer)
{
    if (!pointer)
        return;
    MemoryHeap* heap = LockOwner(pointer);
    FreeBlock(heap, static_cast<uint8_t*>(pointer) - HEADER_SIZE);
    if (traceFile)
        TraceLocked('f', pointer, nullptr, 0);
    LockOf(heap).Unlock();
}

size_t MemoryManager::GetBlockSize(const void* pointer)
{
    const auto* block = static_cast<const uint8_t*>(pointer) - HEADER_SIZE;
    lock.Lock();
    const bool known = state.initialised && (HeapContaining(block) || SubHeapContaining(block)) &&
                       size_t(block - arena.base) % GRAIN == HEADER_SIZE;
    lock.Unlock();
    VELK_ASSERT_MSG(known, "Velk::MemoryManager.GetBlockSize(): pointer != NULLbut this block was "
                           "not allocated by manager (pointer is incorrect)");
    return (Load(block) & SIZE_MASK) - HEADER_SIZE;
}

size_t MemoryManager::GetHeapAllocateSize(MemoryHeap* heap)
{
    VELK_ASSERT_MSG(state.initialised || !heap,
                    "Velk::MemoryManager.GetHeapAllocateSize(): memory manager was not "
                    "initialized yet (there are no heaps created)");
    LockInitialised();
    const size_t size = AllocatedWithArenasLocked(ResolveLocked(heap));
    lock.Unlock();
    return size;
}

size_t MemoryManager::GetHeapFreeSize(MemoryHeap* heap)
{
    VELK_ASSERT_MSG(state.initialised || !heap,
                    "Velk::MemoryManager.GetHeapFreeSize(): memory manager was not initialized "
                    "yet (there are no heaps created)");
    LockInitialised();
    const size_t size = FreeWithArenasLocked(ResolveLocked(heap));
    lock.Unlock();
    return size;
}

size_t MemoryManager::GetArenaFreeSize()
{
    LockInitialised();
    size_t free = 0;
    for (int i = 0; i < state.gapCount; ++i)
        free += state.gaps[i].size;
    lock.Unlock();
    return free;
}

size_t MemoryManager::GetCommittedSize()
{
    return __atomic_load_n(&arena.committed, __ATOMIC_RELAXED);
}

size_t MemoryManager::GetPeakCommittedSize()
{
    return __atomic_load_n(&arena.peakCommitted, __ATOMIC_RELAXED);
}

MemoryHeap* MemoryManager::CreateHeap(int, size_t size, const char* name, size_t alignment,
                                      unsigned flags, unsigned smallPoolPercent)
{
    const uint32_t valid = ValidAlignment(alignment);
    VELK_ASSERT_MSG(valid, "Velk::MemoryManager.CreateHeap: alignment parameter is wrong");
    if (!(flags & (HEAP_BEST_FIT | HEAP_FIRST_FIT)))
        flags |= HEAP_BEST_FIT;
    size = std::min((size + 4095) / 4096 * 4096, MAX_HEAP);
    if (size < MIN_HEAP)
        size = MIN_HEAP;
    if (!name || !*name)
        name = "Heap";
    const size_t requested = size;

    LockInitialised();
    MemoryHeap* heap = nullptr;
    const CreateResult result = CreateHeapLocked(size, name, valid, flags, smallPoolPercent, heap);
    const bool first = heap && state.defaultHeap == state.safeHeap;
    if (first)
        SetDefaultHeapLocked(heap);
    lock.Unlock();

    char text[256];
    if (result == CreateResult::TooManyHeaps)
    {
        Format(text, sizeof text, "Failed to create memory heap \"%s\": too many heaps created\n",
               name);
        DebugError(text);
    }
    else if (result == CreateResult::NoSpace)
    {
        Format(text, sizeof text,
               "Failed to create memory heap \"%s\": not enough free space in Arena, requested "
               "heap size == %zu Kb\n",
               name, requested / 1024);
        DebugError(text);
    }
    else if (size < requested && !(flags & HEAP_QUIET))
    {
        Format(text, sizeof text,
               "Heap \"%s\" size was been decreased due to insufficiency of free space\n", name);
        DebugWarning(text);
    }
    if (first)
        StartTrackingMemoryLeaks();
    return heap;
}

void MemoryManager::DestroyHeap(MemoryHeap* heap)
{
    LockInitialised();
    // The calling thread's cached blocks must not point into the range that
    // goes (another thread's cache is its own to keep away from the heap).
    ThreadCache& cache = threadCache;
    FlushThreadCache(cache, true);
    MemoryHeap* target = ResolveLocked(heap);
    if (target == state.safeHeap || target == state.crtHeap)
    {
        lock.Unlock();
        ReportAssertion(__FILE__, __LINE__,
                        "Velk::MemoryManager.DestroyHeap: system heaps live until exit");
    }
    if (state.defaultHeap == target)
        SetDefaultHeapLocked(state.safeHeap);
    if (cache.arena == target || (cache.arena && cache.arena->parent == target))
    {
        cache.generation = 0;
        cache.owner = 0;
        cache.arena = nullptr;
    }
    int at = 0;
    while (state.heaps[at] != target)
        ++at;
    std::copy(state.heaps + at + 1, state.heaps + state.heapCount--, state.heaps + at);
    for (uint32_t i = 0; i < target->arenaCount; ++i)
    {
        MemoryHeap* sub = target->arenas[i];
        __atomic_store_n(std::find(subHeaps, subHeaps + MAX_SUB_HEAPS, sub), nullptr,
                         __ATOMIC_RELEASE);
        ReleaseHeapRangeLocked(sub);
    }
    ReleaseHeapRangeLocked(target);
    lock.Unlock();
}

MemoryHeap* MemoryManager::GetDefaultHeap()
{
    LockInitialised();
    MemoryHeap* heap = state.defaultHeap;
    lock.Unlock();
    return heap;
}

const char* MemoryManager::GetHeapName(MemoryHeap* heap)
{
    LockInitialised();
    const char* name = ResolveLocked(heap)->name;
    lock.Unlock();
    return name;
}

void MemoryManager::StartTrackingMemoryLeaks()
{
    if (trackingStarted.exchange(true))
        return;
    LockInitialised();
    size_t bytes = 0;
    uint32_t blocks = 0;
    ForEachPartLocked(state.safeHeap,
                      [&](MemoryHeap* part)
                      {
                          bytes += AllocatedLocked(part);
                          blocks += part->small.usedCount + part->common.usedCount;
                      });
    lock.Unlock();
    // Tracking may start in a static constructor, before a platform can name
    // the executable: such a program is not the editor.
    if ((bytes > 2048 || blocks > 64) && (Platform::GetExecutablePath().empty() || !IsStudio()))
    {
        char text[512];
        Format(text, sizeof text,
               "untracked memory allocations were detected before entering main(): total %zu "
               "bytes in %u block(s).\n    Check if there are any global objects which allocate "
               "memory in their constructors or during their lifetime.\n    You should call "
               "StartTrackingMemoryLeaks() function in their constructors or initialize them "
               "another way\n",
               bytes, blocks);
        DebugWarning(text);
    }
    lock.Lock();
    ForEachPartLocked(state.safeHeap, [](MemoryHeap* part) { part->blockFlagBase = 0; });
    PublishDefaultHeapLocked(false);
    lock.Unlock();
    std::atexit(ReportAtExit);
}

void MemoryManager::ReportHeap(MemoryHeap* heap, bool reportLeaks, bool reportUsage)
{
    if (!reportLeaks && !reportUsage)
        return;
    if (heap)
    {
        LockInitialised();
        MemoryHeap* target = ResolveLocked(heap);
        lock.Unlock();
        ReportOneHeap(target, reportLeaks, reportUsage);
        return;
    }
    MemoryHeap* heaps[MAX_HEAPS];
    LockInitialised();
    const int count = state.heapCount;
    std::copy(state.heaps, state.heaps + count, heaps);
    MemoryHeap* crtHeap = state.crtHeap;
    lock.Unlock();
    for (int i = 0; i < count; ++i)
        if (heaps[i] != crtHeap)
            ReportOneHeap(heaps[i], reportLeaks, reportUsage);
}

const char* MemoryManager::CheckHeap(MemoryHeap* heap)
{
    LockInitialised();
    const char* failure = CheckWithArenasLocked(ResolveLocked(heap));
    lock.Unlock();
    return failure;
}

} // namespace Velk
