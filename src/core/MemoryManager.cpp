// The arena, its heap table and the manager's public operations. One lock
// guards everything; it is released before any message is written, since
// writing may allocate.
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

// A test-and-test-and-set lock: the sections are short, so waiters spin a
// little, then yield their processor.
class ManagerLock
{
public:
    void Lock()
    {
        while (locked.exchange(true, std::memory_order_acquire))
        {
            for (int spin = 0; locked.load(std::memory_order_relaxed); ++spin)
            {
                if (spin < 64)
                    __builtin_ia32_pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    void Unlock() { locked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked{false};
};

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

MemoryHeap* HeapContaining(const uint8_t* address)
{
    if (state.defaultHeap && Contains(state.defaultHeap, address))
        return state.defaultHeap;
    for (int i = 0; i < state.heapCount; ++i)
        if (Contains(state.heaps[i], address))
            return state.heaps[i];
    return nullptr;
}

// The owner word a block of the default heap gets (its number, and
// UNTRACKED until tracking starts), read by the thread caches without the
// lock.
std::atomic<uint32_t> defaultOwnerWord{0};

void PublishDefaultHeapLocked()
{
    defaultOwnerWord.store(state.defaultHeap->id | state.defaultHeap->blockFlagBase,
                           std::memory_order_relaxed);
}

void SetDefaultHeapLocked(MemoryHeap* heap)
{
    state.defaultHeap = heap;
    PublishDefaultHeapLocked();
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
                              unsigned smallPoolPercent, MemoryHeap*& created)
{
    created = nullptr;
    if (state.heapCount == MAX_HEAPS || state.gapCount == 0)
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
    arena.committed += HeaderSpan();
    const uint32_t id = uint32_t(size_t(start - arena.base) / 4096 + 1);
    if (!InitHeap(heap, start, size, name, alignment, flags, smallPoolPercent, id))
        UnlockAndPanic("Failed to commit system memory");
    int at = state.heapCount++;
    for (; at > 0 && state.heaps[at - 1] > heap; --at)
        state.heaps[at] = state.heaps[at - 1];
    state.heaps[at] = heap;
    created = heap;
    return CreateResult::Created;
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

[[noreturn]] void UnlockAndReportDamage(const MemoryHeap* heap, const void* pointer,
                                        const char* what)
{
    char text[256];
    Format(text, sizeof text, "memory heap \"%s\", block %p: %s\n", heap->name, pointer, what);
    lock.Unlock();
    DebugError(text);
    VELK_PANIC(heapHandleText);
}

// The heap that owns a caller's pointer, with the block and its neighbours
// checked; anything else ends the process with a report.
MemoryHeap* OwnerLocked(void* pointer, const char* foreignText)
{
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    MemoryHeap* heap = state.initialised ? HeapContaining(block) : nullptr;
    if (!heap)
    {
        lock.Unlock();
        ReportAssertion(__FILE__, __LINE__, foreignText);
    }
    const Pool& pool = IsSmallPoolBlock(heap, block) ? heap->small : heap->common;
    if (size_t(block - arena.base) % GRAIN != HEADER_SIZE || block < pool.origin ||
        block >= pool.huge.start)
        UnlockAndReportDamage(heap, pointer,
                              "the pointer is not the start of a block of this heap");
    if (const char* damage = CheckUsedBlock(heap, block))
        UnlockAndReportDamage(heap, pointer, damage);
    return heap;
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
    const bool commitFailed = std::exchange(arena.commitFailed, false);
    lock.Unlock();
    if (commitFailed)
        VELK_PANIC("Failed to commit system memory");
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
    lock.Lock();
    MemoryHeap* owner = OwnerLocked(pointer, deallocateForeignText);
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    if (!blockSize)
    {
        lock.Unlock();
        return nullptr;
    }
    if (ResizeBlock(owner, block, blockSize))
    {
        if (traceFile)
            TraceLocked('r', pointer, pointer, size);
        lock.Unlock();
        return pointer;
    }
    const uint32_t word = Load(block);
    uint32_t alignment = GRAIN;
    uint32_t offset = 0;
    if (word & FILLER)
    {
        const uint32_t fillerWord = Load(block - 4);
        alignment = 1u << ((fillerWord >> 14) & 15);
        offset = ((fillerWord >> 18) & 0xFF) * GRAIN;
    }
    MemoryHeap* target = ResolveLocked(heap);
    uint8_t* moved =
        AllocateBlock(target, blockSize, alignment, offset, LoadShared(block + 4) & UNTRACKED);
    if (moved)
    {
        std::memcpy(moved, pointer, std::min<size_t>((word & SIZE_MASK) - HEADER_SIZE, size));
        FreeBlock(owner, block);
    }
    if (traceFile)
        TraceLocked('r', pointer, moved, size);
    lock.Unlock();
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

HeapFigures FiguresLocked(const MemoryHeap* heap)
{
    HeapFigures figures{AllocatedLocked(heap), FreeLocked(heap), 0, 1, {0, 0}};
    int index = 0;
    for (const Pool* pool : {&heap->small, &heap->common})
    {
        figures.usedCount += pool->usedCount;
        figures.freeCount += pool->smallCount + pool->largeCount;
        if (pool->usedCount)
        {
            const double rest = double(pool->huge.committed + pool->huge.uncommitted);
            const double carved = double(pool->huge.start - pool->origin);
            figures.fragmentation[index] = double(pool->smallCount + pool->largeCount) /
                                           pool->usedCount * (1.0 - rest / (rest + carved));
        }
        ++index;
    }
    return figures;
}

// The tracked blocks: at most 50 of each pool and 100 in all. `truncated`
// tells that tracked blocks were left out.
size_t GatherLeaksLocked(const MemoryHeap* heap, LeakEntry* leaks, bool& truncated)
{
    size_t count = 0;
    truncated = false;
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
    const char* failure = Heap::CheckHeap(heap);
    HeapFigures figures{};
    size_t leakCount = 0;
    bool truncated = false;
    size_t heapSize = heap->size;
    if (!failure)
    {
        figures = FiguresLocked(heap);
        if (reportLeaks)
            leakCount = GatherLeaksLocked(heap, leaks, truncated);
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

// --- Thread caches ----------------------------------------------------------------
// Small blocks released through the global operators rest in a cache of the
// releasing thread, up to a depth for each size, and the next request of
// that size on that thread takes one back without the lock. A cached block
// is still a used block of its heap, marked CACHED in its owner word (a
// second release of it is caught); only blocks of the default heap are
// cached, and a thread's cache goes back to the heap when the thread ends.
constexpr uint32_t CACHE_LIMIT = 512; // largest cached block
constexpr uint32_t CACHE_CLASSES = CACHE_LIMIT / GRAIN + 1;
// Each list holds up to 256 blocks, and up to 64 KiB of the larger ones.
struct CacheDepths
{
    uint16_t of[CACHE_CLASSES];
    constexpr CacheDepths() : of()
    {
        for (uint32_t list = 1; list < CACHE_CLASSES; ++list)
            of[list] = uint16_t(std::min<uint32_t>(256, 65536 / (list * GRAIN)));
    }
};
constexpr CacheDepths cacheDepths;
// A miss takes this many blocks under one hold of the lock; a full list
// gives back half of itself under one hold.
constexpr uint16_t CACHE_REFILL = 32;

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
    CacheState state;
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
    StoreShared(block + 4, LoadShared(block + 4) & ~CACHED);
    return block;
}

void PushCached(ThreadCache& cache, uint32_t list, uint8_t* block)
{
    StoreShared(block + 4, LoadShared(block + 4) | CACHED);
    std::memcpy(block + HEADER_SIZE, &cache.heads[list], sizeof(uint8_t*));
    cache.heads[list] = block;
    ++cache.counts[list];
}

// Every list back to the heaps, under the lock.
void FlushThreadCacheLocked(ThreadCache& cache)
{
    for (uint32_t list = 0; list < CACHE_CLASSES; ++list)
        while (cache.heads[list])
        {
            uint8_t* block = PopCached(cache, list);
            if (MemoryHeap* heap = HeapContaining(block))
                FreeBlock(heap, block);
        }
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

// The owner word a block of the default heap gets, read without the lock.
uint32_t DefaultOwnerWord()
{
    return defaultOwnerWord.load(std::memory_order_relaxed);
}

bool SameHeap(uint32_t owner, uint32_t other)
{
    return ((owner ^ other) & OWNER_HEAP_MASK) == 0;
}

// The slow paths stay out of line, so that the fast ones need few registers.

// Opens a new thread's cache (its flusher runs when the thread ends); false
// when the cache is off.
[[gnu::noinline]] bool OpenThreadCache(ThreadCache& cache)
{
    if (cache.state == CACHE_NEW)
    {
        LockInitialised();
        // A traced run sees every request.
        cache.state = TracingLocked() ? CACHE_OFF : CACHE_OPEN;
        lock.Unlock();
        if (cache.state == CACHE_OPEN)
            threadCacheFlusher.Register();
    }
    return cache.state == CACHE_OPEN;
}

// An empty list, or one whose first block belongs to a heap that is no
// longer the default: the stale blocks go home, and a run of new ones comes
// under one hold of the lock.
[[gnu::noinline]] void* RefillAndTake(ThreadCache& cache, uint32_t blockSize, uint32_t ownerFlags)
{
    const uint32_t list = blockSize / GRAIN;
    LockInitialised();
    MemoryHeap* heap = state.defaultHeap;
    while (cache.heads[list] && !Contains(heap, cache.heads[list]))
    {
        uint8_t* block = PopCached(cache, list);
        if (MemoryHeap* owner = HeapContaining(block))
            FreeBlock(owner, block);
    }
    uint8_t* taken = nullptr;
    if (cache.heads[list])
    {
        taken = PopCached(cache, list) + HEADER_SIZE;
        StoreShared(taken - HEADER_SIZE + 4, heap->id | heap->blockFlagBase | ownerFlags);
    }
    else
        taken = AllocateBlock(heap, blockSize, GRAIN, 0, ownerFlags);
    for (int i = 1; taken && i < CACHE_REFILL && cache.counts[list] < cacheDepths.of[list]; ++i)
    {
        uint8_t* more = AllocateBlock(heap, blockSize, GRAIN, 0, 0);
        if (!more)
            break;
        PushCached(cache, list, more - HEADER_SIZE);
    }
    const bool commitFailed = std::exchange(arena.commitFailed, false);
    lock.Unlock();
    if (commitFailed)
        VELK_PANIC("Failed to commit system memory");
    return taken;
}

// A full list: the block and half of the list go back under one hold.
[[gnu::noinline]] void GiveBackHalf(ThreadCache& cache, uint32_t list, void* pointer)
{
    lock.Lock();
    MemoryHeap* heap = OwnerLocked(pointer, deallocateForeignText);
    FreeBlock(heap, static_cast<uint8_t*>(pointer) - HEADER_SIZE);
    while (cache.counts[list] > cacheDepths.of[list] / 2)
    {
        uint8_t* block = PopCached(cache, list);
        // Cached before the default heap changed, a block may be another's.
        if (MemoryHeap* owner = Contains(heap, block) ? heap : HeapContaining(block))
            FreeBlock(owner, block);
    }
    lock.Unlock();
}

[[gnu::noinline]] void* AllocateMissed(size_t size, uint32_t blockSize, uint32_t ownerFlags)
{
    ThreadCache& cache = threadCache;
    if (blockSize && blockSize <= CACHE_LIMIT && OpenThreadCache(cache))
        return RefillAndTake(cache, blockSize, ownerFlags);
    return AllocateWith(size, 0, 0, nullptr, ownerFlags);
}

[[gnu::noinline]] void DeallocateMissed(void* pointer, uint32_t list)
{
    ThreadCache& cache = threadCache;
    if (list && OpenThreadCache(cache))
    {
        auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
        if (cache.counts[list] < cacheDepths.of[list])
            PushCached(cache, list, block);
        else
            GiveBackHalf(cache, list, pointer);
        return;
    }
    MemoryManager::Deallocate(pointer);
}

} // namespace

void* MemoryManager::AllocateQuick(size_t size, bool tracked)
{
    const uint32_t blockSize = BlockSizeFor(size);
    const uint32_t ownerFlags = tracked ? 0 : UNTRACKED;
    ThreadCache& cache = threadCache;
    // A size of 0 (too large a request) wraps past the limit.
    if (blockSize - 1 < CACHE_LIMIT && cache.state == CACHE_OPEN)
    {
        const uint32_t list = blockSize / GRAIN;
        uint8_t* block = cache.heads[list];
        const uint32_t current = DefaultOwnerWord();
        if (block && SameHeap(LoadShared(block + 4), current))
        {
            cache.heads[list] = NextCached(block);
            --cache.counts[list];
            StoreShared(block + 4, current | ownerFlags);
            return block + HEADER_SIZE;
        }
    }
    return AllocateMissed(size, blockSize, ownerFlags);
}

void MemoryManager::DeallocateQuick(void* pointer)
{
    auto* block = static_cast<uint8_t*>(pointer) - HEADER_SIZE;
    if (block > arena.base && block < arena.base + arena.size)
    {
        const uint32_t word = LoadShared(block);
        const uint32_t owner = LoadShared(block + 4);
        const uint32_t size = word & SIZE_MASK;
        if ((word & (USED | FILLER | FREE)) == USED && !(owner & CACHED) && size <= CACHE_LIMIT &&
            SameHeap(owner, DefaultOwnerWord()))
        {
            ThreadCache& cache = threadCache;
            const uint32_t list = size / GRAIN;
            if (cache.state == CACHE_OPEN && cache.counts[list] < cacheDepths.of[list])
            {
                PushCached(cache, list, block);
                return;
            }
            DeallocateMissed(pointer, list);
            return;
        }
    }
    DeallocateMissed(pointer, 0);
}

void MemoryManager::ReleaseThreadCache()
{
    ThreadCache& cache = threadCache;
    lock.Lock();
    FlushThreadCacheLocked(cache);
    lock.Unlock();
}

void* MemoryManager::Allocate(size_t size, MemoryHeap* heap)
{
    return AllocateWith(size, 0, 0, heap);
}

void* MemoryManager::AllocateUntracked(size_t size, size_t alignment)
{
    if (!alignment)
        return AllocateWith(size, 0, 0, nullptr, UNTRACKED);
    const uint32_t valid = ValidAlignment(alignment);
    VELK_ASSERT_MSG(valid, "Velk::MemoryManager.AllocateAligned: alignment parameter is wrong");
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
    lock.Lock();
    MemoryHeap* heap = OwnerLocked(pointer, deallocateForeignText);
    FreeBlock(heap, static_cast<uint8_t*>(pointer) - HEADER_SIZE);
    if (traceFile)
        TraceLocked('f', pointer, nullptr, 0);
    lock.Unlock();
}

size_t MemoryManager::GetBlockSize(const void* pointer)
{
    const auto* block = static_cast<const uint8_t*>(pointer) - HEADER_SIZE;
    lock.Lock();
    const bool known = state.initialised && HeapContaining(block) &&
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
    const size_t size = AllocatedLocked(ResolveLocked(heap));
    lock.Unlock();
    return size;
}

size_t MemoryManager::GetHeapFreeSize(MemoryHeap* heap)
{
    VELK_ASSERT_MSG(state.initialised || !heap,
                    "Velk::MemoryManager.GetHeapFreeSize(): memory manager was not initialized "
                    "yet (there are no heaps created)");
    LockInitialised();
    const size_t size = FreeLocked(ResolveLocked(heap));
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
    return arena.committed;
}

size_t MemoryManager::GetPeakCommittedSize()
{
    return arena.peakCommitted;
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
    FlushThreadCacheLocked(threadCache);
    MemoryHeap* target = ResolveLocked(heap);
    if (target == state.safeHeap || target == state.crtHeap)
    {
        lock.Unlock();
        ReportAssertion(__FILE__, __LINE__,
                        "Velk::MemoryManager.DestroyHeap: system heaps live until exit");
    }
    uint8_t* start = reinterpret_cast<uint8_t*>(target);
    const size_t size = target->size;
    size_t committed = HeaderSpan();
    for (const Pool* pool : {&target->small, &target->common})
        if (pool->origin)
            committed += size_t(pool->huge.committedEnd - (pool->origin - HEADER_SIZE));
    if (state.defaultHeap == target)
        SetDefaultHeapLocked(state.safeHeap);
    int at = 0;
    while (state.heaps[at] != target)
        ++at;
    std::copy(state.heaps + at + 1, state.heaps + state.heapCount--, state.heaps + at);
    PageMemory::Decommit(start, size);
    arena.committed -= committed;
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
    const size_t bytes = AllocatedLocked(state.safeHeap);
    const uint32_t blocks = state.safeHeap->small.usedCount + state.safeHeap->common.usedCount;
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
    state.safeHeap->blockFlagBase = 0;
    PublishDefaultHeapLocked();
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
    const char* failure = Heap::CheckHeap(ResolveLocked(heap));
    lock.Unlock();
    return failure;
}

} // namespace Velk
