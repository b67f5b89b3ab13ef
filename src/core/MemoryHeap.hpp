// The inside of the memory manager: the heap header, its two pools and the
// block format, and the operations on one heap. Callers hold the heap's
// lock (the manager's, or a sub-heap's own); nothing here writes a message
// or allocates.
//
// Blocks are multiples of 16 bytes and start 8 bytes past a 16-byte
// boundary, so that the caller's pointer after the 8-byte header is 16-byte
// aligned. Word 0 of every block tells its kind:
// - used: size | USED | FILLER_BEFORE | PREVIOUS_FREE, word 1 (the owner
//   word) the owning heap's number | UNTRACKED | CACHED;
// - free: size in grains << 3 | FREE, word 1 the previous and word 2 the
//   next block of its list (grain numbers in the arena, 0 for none), the
//   last word the size in grains again so that the next block finds the
//   start (grains, so that a free block may span up to 4 GiB);
// - filler (the padding in front of an aligned block, 16 bytes): size |
//   FILLER | log2 of the alignment << 14 | offset / 16 << 18, repeated in
//   its last word.
// The untouched tail of a pool (the huge piece) starts with POOL_END_MARKER.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

namespace Velk::Heap
{

constexpr uint32_t GRAIN = 16;
constexpr uint32_t HEADER_SIZE = 8;
constexpr uint32_t MIN_BLOCK = 16;
// Blocks below this size live in the exact-size lists.
constexpr uint32_t SMALL_LIMIT = 4096;
constexpr uint32_t LIST_COUNT = SMALL_LIMIT / GRAIN;
constexpr uint32_t MAP_WORDS = LIST_COUNT / 32;
// The largest block the size field holds.
constexpr uint32_t MAX_BLOCK = 0x3FFFFFF0;

constexpr uint32_t USED = 1;
constexpr uint32_t FILLER = 2; // on a used block: a filler precedes it
constexpr uint32_t FREE = 4;
constexpr uint32_t PREVIOUS_FREE = 1u << 31;
// In the owner word of a used block: the exit report leaves it out; it
// rests in a thread's cache of released blocks.
constexpr uint32_t UNTRACKED = 1u << 30;
constexpr uint32_t CACHED = 1u << 31;
constexpr uint32_t OWNER_HEAP_MASK = 0x3FFFFFFF; // heaps are numbered by their page
constexpr uint32_t SIZE_MASK = 0x3FFFFFF0;
constexpr uint32_t FILLER_SIZE_MASK = 0x1FF0;
constexpr uint32_t FILLER_SIZE = 16;
constexpr uint32_t POOL_END_MARKER = 0x3FFFFFFE;
// The largest heap: its free blocks must fit their size field.
constexpr size_t MAX_HEAP = size_t(1) << 32;

constexpr uint32_t HEAP_START_MARKER = 0xA56AA95A;
constexpr uint32_t HEAP_END_MARKER = 0x5459CA65;
constexpr size_t COMMIT_STEP = 512 * 1024;

inline uint32_t Load(const uint8_t* at)
{
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

inline void Store(uint8_t* at, uint32_t word)
{
    std::memcpy(at, &word, 4);
}

// The words of a used block that one thread may write while another reads
// them: a thread marks a block it caches in the owner word without the lock
// (only the block's holder writes that word), and a release of the block
// before it, under the heap's lock, sets word 0's PREVIOUS_FREE bit (only
// the lock's holder writes word 0). Neither word has two writers at once, so
// plain stores do; the accesses are atomic only so that a reader sees a
// whole word.
inline uint32_t LoadShared(const uint8_t* at)
{
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(at), __ATOMIC_RELAXED);
}

inline void StoreShared(uint8_t* at, uint32_t word)
{
    __atomic_store_n(reinterpret_cast<uint32_t*>(at), word, __ATOMIC_RELAXED);
}

// A test-and-test-and-set lock: the sections are short, so waiters spin a
// little, then yield their processor. A plain word, so that it lives in a
// heap's header and is unlocked when zeroed.
struct SpinLock
{
    bool locked;

    void Lock()
    {
        while (__atomic_exchange_n(&locked, true, __ATOMIC_ACQUIRE))
        {
            for (int spin = 0; __atomic_load_n(&locked, __ATOMIC_RELAXED); ++spin)
            {
                if (spin < 64)
                    __builtin_ia32_pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    void Unlock() { __atomic_store_n(&locked, false, __ATOMIC_RELEASE); }
};

// The default heap of the global operators is served by up to this many
// arenas: the heap itself and sub-heaps with their own locks and pools, so
// that threads allocating at once do not wait for each other.
constexpr uint32_t ARENA_LIMIT = 8;

struct HugePiece
{
    uint8_t* start;   // where the next carved block begins
    size_t committed; // committed bytes from start
    uint8_t* committedEnd;
    size_t uncommitted; // reserved bytes after committedEnd
};

struct Pool
{
    uint8_t* origin;
    uint32_t large;             // list of free blocks of SMALL_LIMIT bytes and more
    uint32_t lists[LIST_COUNT]; // exact-size lists, index = size / 16
    uint32_t map[MAP_WORDS];    // bit n of word w: list 32 w + n is not empty
    uint32_t mapOfMaps;         // bit w: map word w is not zero
    HugePiece huge;
    uint32_t largeCount;
    uint32_t smallCount;
    uint32_t usedCount;
    uint32_t fillerCount;
    size_t freeSize;
    size_t usedSize;
};

} // namespace Velk::Heap

namespace Velk
{

struct MemoryHeap
{
    uint32_t startMarker;
    MemoryHeap* self;
    size_t size;
    char name[48];
    uint32_t alignment;
    uint32_t flags;
    uint32_t blockFlagBase;
    uint32_t id; // the number used blocks carry
    uint32_t smallPoolPercent;
    Heap::Pool small;
    Heap::Pool common;
    uint32_t endMarker;
    // A sub-heap serving threads of its parent (it carries the parent's
    // name and is reported with it); null for a heap of its own.
    MemoryHeap* parent;
    // A parent's sub-heaps, and the turn of the next thread to be bound.
    MemoryHeap* arenas[Heap::ARENA_LIMIT - 1];
    uint32_t arenaCount;
    uint32_t arenaTurn;
    // A sub-heap's own lock; a heap of its own is guarded by the manager's.
    alignas(64) Heap::SpinLock lock;
};

} // namespace Velk

namespace Velk::Heap
{

// The arena: set once by the manager before any heap exists.
struct Arena
{
    uint8_t* base = nullptr;
    size_t size = 0;
    size_t pageSize = 4096;
    // Changed under different heaps' locks: atomic.
    size_t committed = 0;
    size_t peakCommitted = 0;
};
extern Arena arena;
// Set when the system refused to commit pages for the calling thread; the
// manager panics once its lock is released.
extern thread_local bool commitFailed;

void AddCommitted(size_t bytes);
inline void SubtractCommitted(size_t bytes)
{
    __atomic_sub_fetch(&arena.committed, bytes, __ATOMIC_RELAXED);
}

inline uint8_t* BlockAt(uint32_t number)
{
    return arena.base + (size_t(number) << 4) + HEADER_SIZE;
}

inline uint32_t NumberOf(const uint8_t* block)
{
    return uint32_t(size_t(block - arena.base) >> 4);
}

// Bytes of the header rounded so that the pools start on a page.
size_t HeaderSpan();
// Sets up a heap over [start, start + size); the header's pages must be
// committed. False when the pools' first pages cannot be committed.
bool InitHeap(MemoryHeap* heap, uint8_t* start, size_t size, const char* name, uint32_t alignment,
              uint32_t flags, unsigned smallPoolPercent, uint32_t id);

// The block size for a request, 0 when it is too large.
inline uint32_t BlockSizeFor(size_t size)
{
    if (size > MAX_BLOCK - HEADER_SIZE - GRAIN)
        return 0;
    uint32_t block = uint32_t((size + HEADER_SIZE + GRAIN - 1) & ~size_t(GRAIN - 1));
    return block < MIN_BLOCK ? MIN_BLOCK : block;
}

// The caller's pointer, or null when neither pool has room. `ownerFlags`
// (UNTRACKED) join the heap's own in the block's owner word.
uint8_t* AllocateBlock(MemoryHeap* heap, uint32_t blockSize, uint32_t alignment, uint32_t offset,
                       uint32_t ownerFlags);
// True when a small block of this size would take new memory from the
// untouched tail: no free block of the pool that serves it first fits.
bool WouldGrow(const MemoryHeap* heap, uint32_t blockSize);
// Resizes in place; false when the block must move.
bool ResizeBlock(MemoryHeap* heap, uint8_t* block, uint32_t newSize);
void FreeBlock(MemoryHeap* heap, uint8_t* block);

// Checks a used block and its neighbour before it is freed or resized.
// Null when they look sound, else what is wrong.
const char* CheckUsedBlock(const MemoryHeap* heap, const uint8_t* block);
// Walks the whole heap. Null when sound.
const char* CheckHeap(const MemoryHeap* heap);

inline bool IsSmallPoolBlock(const MemoryHeap* heap, const uint8_t* block)
{
    return heap->small.origin && block < heap->common.origin;
}

// Calls visit(callerPointer, blockSize, word0) for every used block, small
// pool first, in address order; stops when visit returns false.
template <typename Visit>
void ForEachUsedBlock(const MemoryHeap* heap, Visit visit)
{
    for (const Pool* pool : {&heap->small, &heap->common})
    {
        if (!pool->origin)
            continue;
        for (uint8_t* block = pool->origin; block < pool->huge.start;)
        {
            uint32_t word = Load(block);
            size_t size = (word & USED)     ? word & SIZE_MASK
                          : (word & FILLER) ? word & FILLER_SIZE_MASK
                                            : size_t(word >> 3) * GRAIN;
            if (size == 0)
                return;
            if ((word & USED) && !visit(block + HEADER_SIZE, uint32_t(size), word))
                return;
            block += size;
        }
    }
}

} // namespace Velk::Heap
