/*
 * Manages a heap split into a small pool and a common pool. Each pool is a run of blocks in
 * address order ending at an untouched tail (the huge piece), whose pages are committed on demand
 * and partly decommitted again. Free blocks carry a size header and footer and sit on doubly
 * linked lists: exact lists below SMALL_LIMIT, indexed by size in grains and found through a
 * two-level bitmap, plus one unordered large list. AllocateBlock takes a listed block or carves
 * from the tail, and Place then splits off the rest, putting an aligning filler in front when
 * needed. FreeBlock and ResizeBlock merge with free neighbours, using the PREVIOUS_FREE bit and
 * the footer to reach the block behind. CheckUsedBlock and CheckHeap walk these structures and
 * return a message for the first rule broken, or null.
 */
#include "core/MemoryHeap.hpp"

#include "core/PageMemory.hpp"

#include <algorithm>

namespace Velk::Heap
{

Arena arena;
// Set on the calling thread whenever a commit fails; nothing here clears it.
thread_local bool commitFailed;

void AddCommitted(size_t bytes)
{
    // The total rises atomically; the loop then raises peakCommitted to the new total, retrying
    // while another thread changed it and stopping as soon as it is already at least as high.
    const size_t now = __atomic_add_fetch(&arena.committed, bytes, __ATOMIC_RELAXED);
    size_t peak = __atomic_load_n(&arena.peakCommitted, __ATOMIC_RELAXED);
    while (peak < now && !__atomic_compare_exchange_n(&arena.peakCommitted, &peak, now, true,
                                                      __ATOMIC_RELAXED, __ATOMIC_RELAXED))
    {
    }
}

namespace
{

size_t RoundUp(size_t value, size_t step)
{
    // Needs step > 0: 5000 rounded to 4096 gives 8192.
    return (value + step - 1) / step * step;
}

size_t FreeSizeOf(uint32_t word)
{
    // A free header keeps its size in grains above the three flag bits.
    return size_t(word >> 3) * GRAIN;
}

bool CommitPages(uint8_t* at, size_t size)
{
    if (!PageMemory::Commit(at, size))
    {
        commitFailed = true;
        return false;
    }
    AddCommitted(size);
    return true;
}

uint32_t* ListHead(Pool& pool, size_t size)
{
    return size < SMALL_LIMIT ? &pool.lists[size / GRAIN] : &pool.large;
}

void ListInsert(Pool& pool, uint8_t* block, size_t size)
{
    const uint32_t grains = uint32_t(size / GRAIN);
    // Header and footer both hold the size in grains; the footer lets a freed block behind it find
    // this one. The follower's PREVIOUS_FREE bit is left to the caller.
    Store(block, grains << 3 | FREE);
    Store(block + size - 4, grains);
    uint32_t* head = ListHead(pool, size);
    const uint32_t number = NumberOf(block);
    // Pushed at the head: no previous link, the old head as next, and the old head's previous link
    // now points here.
    Store(block + 4, 0);
    Store(block + 8, *head);
    if (*head)
        Store(BlockAt(*head) + 4, number);
    *head = number;
    if (size < SMALL_LIMIT)
    {
        const uint32_t list = grains;
        // The exact list index is the size in grains: 70 grains sets bit 6 of map[2] and bit 2 of
        // mapOfMaps.
        pool.map[list / 32] |= 1u << (list % 32);
        pool.mapOfMaps |= 1u << (list / 32);
        ++pool.smallCount;
    }
    else
        ++pool.largeCount;
    pool.freeSize += size;
}

void ListRemove(Pool& pool, uint8_t* block, size_t size)
{
    const uint32_t previous = Load(block + 4);
    const uint32_t next = Load(block + 8);
    uint32_t* head = ListHead(pool, size);
    // Unlinks from the middle or from the head. The map bit is cleared only once the exact list is
    // empty, and the mapOfMaps bit only once its whole map word is zero.
    if (previous)
        Store(BlockAt(previous) + 8, next);
    else
        *head = next;
    if (next)
        Store(BlockAt(next) + 4, previous);
    if (size < SMALL_LIMIT)
    {
        const uint32_t list = uint32_t(size / GRAIN);
        if (!*head)
        {
            pool.map[list / 32] &= ~(1u << (list % 32));
            if (!pool.map[list / 32])
                pool.mapOfMaps &= ~(1u << (list / 32));
        }
        --pool.smallCount;
    }
    else
        --pool.largeCount;
    pool.freeSize -= size;
}

uint8_t* TakeHead(Pool& pool, uint32_t* head, size_t& size)
{
    uint8_t* block = BlockAt(*head);
    // The size comes from the block's own header, so callers learn how much larger than the
    // request the block is.
    size = FreeSizeOf(Load(block));
    ListRemove(pool, block, size);
    return block;
}

// The smallest non-empty exact list from `list` up, 0 for none.
uint32_t FindList(const Pool& pool, uint32_t list)
{
    if (list >= LIST_COUNT)
        return 0;
    uint32_t word = list / 32;
    // Masks off lists below `list` in its own word; failing that, mapOfMaps points at the first
    // non-empty word above. For list 70 this means bits 6..31 of map[2], then words 3 and up.
    uint32_t bits = pool.map[word] & (~0u << (list % 32));
    if (bits)
        return word * 32 + uint32_t(__builtin_ctz(bits));
    // The word + 1 < 32 guard keeps the shift below the width of uint32_t.
    uint32_t words = word + 1 < 32 ? pool.mapOfMaps & (~0u << (word + 1)) : 0;
    if (!words)
        return 0;
    word = uint32_t(__builtin_ctz(words));
    return word * 32 + uint32_t(__builtin_ctz(pool.map[word]));
}

uint8_t* FindLarge(Pool& pool, size_t size, bool bestFit, size_t& found)
{
    // Best fit takes a block at once when it wastes no more than an eighth.
    const size_t goodEnough = size + size / 8;
    uint8_t* best = nullptr;
    size_t bestSize = ~size_t(0);
    for (uint32_t number = pool.large; number;)
    {
        uint8_t* block = BlockAt(number);
        const size_t blockSize = FreeSizeOf(Load(block));
        // Only a strictly smaller block replaces the current pick, so among equal sizes the one
        // nearest the head wins. First fit stops at the first block big enough. Best fit stops at
        // a block within size + size/8 (80000 accepts up to 90000), or else after the whole list.
        if (blockSize >= size && blockSize < bestSize)
        {
            best = block;
            bestSize = blockSize;
            if (!bestFit || blockSize <= goodEnough)
                break;
        }
        number = Load(block + 8);
    }
    if (best)
    {
        ListRemove(pool, best, bestSize);
        found = bestSize;
    }
    return best;
}

// Takes the first bytes of the pool's untouched tail, committing pages
// ahead in steps so that growth does not call the system each time.
uint8_t* Carve(Pool& pool, size_t size)
{
    HugePiece& huge = pool.huge;
    // Four bytes past the block must remain for the end marker, so size + 4 has to fit in the
    // tail.
    if (!pool.origin || size + 4 > huge.committed + huge.uncommitted)
        return nullptr;
    if (huge.committed < size + 4)
    {
        // Commits the shortfall plus COMMIT_STEP, rounded to pages and clamped to what is left;
        // the test above ensures the clamped amount still covers the need.
        size_t more = RoundUp(size + 4 - huge.committed + COMMIT_STEP, arena.pageSize);
        more = std::min(more, huge.uncommitted);
        if (!CommitPages(huge.committedEnd, more))
            return nullptr;
        huge.committedEnd += more;
        huge.committed += more;
        huge.uncommitted -= more;
    }
    uint8_t* block = huge.start;
    huge.start += size;
    huge.committed -= size;
    // The carved bytes get no header here; Place writes it. The marker moves to the new tail
    // start.
    Store(huge.start, POOL_END_MARKER);
    return block;
}

// A game frees and makes again large buffers (decoded images, vertex
// streams) every few frames: the tail keeps that much committed, so that
// they do not fault their pages in each time.
constexpr size_t DECOMMIT_ABOVE = 64 << 20;
constexpr size_t DECOMMIT_KEEP = 16 << 20;

void GiveToHuge(Pool& pool, uint8_t* block, size_t size)
{
    HugePiece& huge = pool.huge;
    // The block must end where the tail began. It becomes the new tail start and is counted in no
    // list and in no freeSize.
    huge.start = block;
    huge.committed += size;
    Store(block, POOL_END_MARKER);
    // Far more committed than the next steps need: the pages beyond go back
    // to the system, so that a burst of large blocks does not hold memory for
    // the rest of the run.
    if (huge.committed <= DECOMMIT_ABOVE)
        return;
    // Keeps DECOMMIT_KEEP bytes past the marker, rounded up to a page boundary counted from
    // arena.base. With 80 MiB committed, everything past about 16 MiB after the new tail start
    // goes back.
    uint8_t* keep =
        arena.base + RoundUp(size_t(block - arena.base) + 4 + DECOMMIT_KEEP, arena.pageSize);
    if (keep >= huge.committedEnd)
        return;
    const size_t released = size_t(huge.committedEnd - keep);
    PageMemory::Decommit(keep, released);
    SubtractCommitted(released);
    huge.committedEnd = keep;
    huge.committed -= released;
    huge.uncommitted += released;
}

void SetPreviousFree(uint8_t* block, bool isFree)
{
    // Changes only PREVIOUS_FREE in the following block's header, keeping its size and other
    // flags.
    const uint32_t word = LoadShared(block);
    StoreShared(block, isFree ? word | PREVIOUS_FREE : word & ~PREVIOUS_FREE);
}

uint32_t Log2(uint32_t value)
{
    // The trailing zero count equals log2 only for powers of two.
    return uint32_t(__builtin_ctz(value));
}

Pool& PoolOf(MemoryHeap* heap, const uint8_t* block)
{
    return IsSmallPoolBlock(heap, block) ? heap->small : heap->common;
}

// Turns the found free block [block, block + size) into a used block of
// blockSize bytes, behind a filler when aligned, and gives the rest back.
uint8_t* Place(MemoryHeap* heap, Pool& pool, uint8_t* block, size_t size, uint32_t blockSize,
               uint32_t alignment, uint32_t offset, uint32_t ownerFlags)
{
    uint8_t* const next = block + size;
    uint32_t flags = USED;
    uint8_t* used = block;
    if (alignment > GRAIN)
    {
        // gap runs from 1 to alignment. With alignment 64 and an address 16 past a multiple of 64,
        // gap is 48, so the used block starts 48 bytes in, its payload plus offset lands on a
        // multiple of 64, and the filler sits just before it.
        const uintptr_t address = uintptr_t(block + HEADER_SIZE + offset);
        const uint32_t gap = alignment - uint32_t(address & (alignment - 1));
        used = block + gap;
        uint8_t* filler = used - FILLER_SIZE;
        // Room in front of the filler that is large enough for a block is listed as free, and the
        // filler records this with PREVIOUS_FREE so that a later free can merge backward.
        const bool frontFree = gap - FILLER_SIZE >= MIN_BLOCK;
        if (frontFree)
            ListInsert(pool, block, gap - FILLER_SIZE);
        // The filler word holds its size, FILLER, log2(alignment) from bit 14 and the offset in
        // grains from bit 18. The trailing copy lacks PREVIOUS_FREE, and the used block gets
        // FILLER so FreeBlock can step back to it.
        const uint32_t fillerWord =
            FILLER_SIZE | FILLER | Log2(alignment) << 14 | offset / GRAIN << 18;
        Store(filler, fillerWord | (frontFree ? PREVIOUS_FREE : 0));
        Store(filler + FILLER_SIZE - 4, fillerWord);
        flags |= FILLER;
        size -= gap;
        ++pool.fillerCount;
        pool.usedSize += FILLER_SIZE;
    }
    // A remainder large enough for a block is split off, and goes back to the tail when the block
    // ended there. Otherwise the follower's PREVIOUS_FREE stays set, because the free block it
    // followed is still free, only shorter.
    if (size - blockSize >= MIN_BLOCK)
    {
        uint8_t* tail = used + blockSize;
        if (next == pool.huge.start)
            GiveToHuge(pool, tail, size - blockSize);
        else
            ListInsert(pool, tail, size - blockSize);
    }
    else
    {
        // Too small to split: the slack joins the used block, so the follower no longer has a free
        // block behind it.
        blockSize = uint32_t(size);
        if (next != pool.huge.start)
            SetPreviousFree(next, false);
    }
    // No PREVIOUS_FREE is needed: a filler precedes this block, or the taken block followed a used
    // one, because free neighbours are always merged.
    Store(used, blockSize | flags);
    // The second word carries the heap id, which CheckUsedBlock and CheckBlocks compare, plus base
    // and owner flags.
    StoreShared(used + 4, heap->id | heap->blockFlagBase | ownerFlags);
    ++pool.usedCount;
    pool.usedSize += blockSize;
    return used + HEADER_SIZE;
}

struct PoolTexts
{
    const char* origin;
    const char* hugePiece;
    const char* largeCount;
    const char* smallCount;
    const char* freeSizeLists;
    const char* endMarker;
    const char* map;
    const char* mapOfMaps;
    const char* freeSizeBlocks;
    const char* usedSizeBlocks;
    const char* counts;
};

const PoolTexts smallPoolTexts = {
    "SmallPool is corrupted: origin field is wrong",
    "SmallPool is corrupted: hugePiece structure is wrong",
    "SmallPool is corrupted: bigCount field is wrong (amount of free blocks in bigBlocks list "
    "differs)",
    "SmallPool is corrupted: smallCount field is wrong (amount of free blocks in smallBlocks[] "
    "array differs)",
    "SmallPool is corrupted: freeSize field does not correspond to the total size of all free "
    "blocks in small pool",
    "SmallPool is corrupted: POOL_END_MARKER is missing",
    "SmallPool is corrupted: smallMap[] array does not correspond to smallBlocks[] array",
    "SmallPool is corrupted: smallMapMap field does not correspond to smallMap[] array",
    "SmallPool is corrupted: freeSize field does not correspond to real amount of free blocks in "
    "the pool",
    "SmallPool is corrupted: usedSize field does not correspond to real amount of used blocks in "
    "the pool",
    "SmallPool is corrupted: *count fields don't correspond to real amount of blocks in the pool",
};

const PoolTexts commonPoolTexts = {
    "CommonPool is corrupted: origin field is wrong",
    "CommonPool is corrupted: hugePiece structure is wrong",
    "CommonPool is corrupted: bigCount field is wrong (amount of free blocks in bigBlcoks list "
    "differs)",
    "CommonPool is corrupted: smallCount field is wrong (amount of free blocks in smallBlocks[] "
    "array differs)",
    "CommonPool is corrupted: freeSize field does not correspond to the total size of all free "
    "blocks in common pool",
    "CommonPool is corrupted: POOL_END_MARKER is missing",
    "CommonPool is corrupted: smallMap[] array does not correspond to smallBlocks[] array",
    "CommonPool is corrupted: smallMapMap field does not correspond to smallMap[] array",
    "CommonPool is corrupted: freeSize field does not correspond to real amount of free blocks in "
    "the pool",
    "CommonPool is corrupted: usedSize field does not correspond to real amount of used blocks in "
    "the pool",
    "CommonPool is corrupted: *count fields don't correspond to real amount of blocks in the pool",
};

const PoolTexts& TextsOf(const MemoryHeap* heap, const Pool& pool)
{
    return &pool == &heap->small ? smallPoolTexts : commonPoolTexts;
}

// Follows every list of the pool: links, flags, counts, sizes and maps.
const char* CheckLists(const Pool& pool, const PoolTexts& texts)
{
    uint32_t smallCount = 0;
    uint32_t largeCount = 0;
    size_t freeSize = 0;
    uint32_t mapOfMaps = 0;
    // Index LIST_COUNT stands for the large list, walked after the exact lists.
    for (uint32_t list = 0; list <= LIST_COUNT; ++list)
    {
        const bool large = list == LIST_COUNT;
        uint32_t previous = 0;
        for (uint32_t number = large ? pool.large : pool.lists[list]; number;)
        {
            const uint8_t* block = BlockAt(number);
            if (block < pool.origin || block >= pool.huge.start)
                return "Heap is corrupted: one of free blocks contains wrong flags";
            const uint32_t word = Load(block);
            const size_t size = FreeSizeOf(word);
            if ((word & 7) != FREE || size == 0 ||
                (large ? size < SMALL_LIMIT : size != list * GRAIN))
                return "Heap is corrupted: one of free blocks contains wrong flags";
            if (Load(block + 4) != previous)
                return previous ? "Heap is corrupted: FreeBlock.prev field is wrong"
                                : "Heap is corrupted: FreeBlock.prev field is not NULL for first "
                                  "block in list";
            ++(large ? largeCount : smallCount);
            // A cyclic list would otherwise loop forever; more than 2^28 blocks is reported as a
            // count error.
            if (largeCount + smallCount > (1u << 28))
                return texts.counts;
            freeSize += size;
            previous = number;
            number = Load(block + 8);
        }
        if (large)
            break;
        // A map bit must be set exactly when its exact list is non-empty.
        const bool listed = (pool.map[list / 32] >> (list % 32)) & 1;
        if (listed != (pool.lists[list] != 0))
            return texts.map;
        if (pool.map[list / 32])
            mapOfMaps |= 1u << (list / 32);
    }
    if (mapOfMaps != pool.mapOfMaps)
        return texts.mapOfMaps;
    if (largeCount != pool.largeCount)
        return texts.largeCount;
    if (smallCount != pool.smallCount)
        return texts.smallCount;
    if (freeSize != pool.freeSize)
        return texts.freeSizeLists;
    return nullptr;
}

// Walks the pool's blocks in address order.
const char* CheckBlocks(const MemoryHeap* heap, const Pool& pool, const PoolTexts& texts,
                        size_t& walked)
{
    enum class Kind
    {
        None,
        Used,
        Free,
        Filler
    } previous = Kind::None;
    size_t freeSize = 0, usedSize = 0;
    uint32_t freeCount = 0, usedCount = 0, fillerCount = 0;
    const uint8_t* block = pool.origin;
    while (block < pool.huge.start)
    {
        const uint32_t word = Load(block);
        size_t size;
        if (word & USED)
        {
            size = word & SIZE_MASK;
            if ((LoadShared(block + 4) & OWNER_HEAP_MASK) != heap->id)
                return "UsedBlock is corrupted: heap field is wrong";
            // A used block carries FILLER exactly when a filler precedes it, and PREVIOUS_FREE
            // exactly when a free block does.
            if (((word & FILLER) != 0) != (previous == Kind::Filler) ||
                ((word & PREVIOUS_FREE) != 0) != (previous == Kind::Free) || (word & FREE))
                return "UsedBlock is corrupted: wrong block type before the block";
            ++usedCount;
            usedSize += size;
            previous = Kind::Used;
        }
        else if (word & FILLER)
        {
            size = word & FILLER_SIZE_MASK;
            // Both filler copies must agree apart from PREVIOUS_FREE, and an alignment exponent
            // below 5 is refused.
            if (size != FILLER_SIZE || Load(block + size - 4) != (word & ~PREVIOUS_FREE) ||
                ((word >> 14) & 15) < 5 || (word & (USED | FREE)))
                return "FillerBlock is corrupted: align field is wrong";
            if (((word & PREVIOUS_FREE) != 0) != (previous == Kind::Free))
                return "FillerBlock is corrupted: wrong block type before the block";
            const uint8_t* used = block + size;
            if (used >= pool.huge.start)
                return "Heap pool is corrupted: there is unexpected free or filler block at the "
                       "end of pool";
            const uint32_t alignment = 1u << ((word >> 14) & 15);
            const uint32_t offset = ((word >> 18) & 0xFF) * GRAIN;
            // The block after a filler must be used and flagged FILLER, and its payload at the
            // recorded offset must sit on the recorded alignment.
            if (!(Load(used) & USED) || !(Load(used) & FILLER) ||
                (uintptr_t(used + HEADER_SIZE + offset) & (alignment - 1)))
                return "Heap is corrupted: align or offset fields of FillerBlock don't "
                       "correspond to real data alignment of UsedBlock";
            ++fillerCount;
            usedSize += size;
            previous = Kind::Filler;
        }
        else if ((word & 7) == FREE)
        {
            size = FreeSizeOf(word);
            if (size == 0 || block + size > pool.huge.start || Load(block + size - 4) != word >> 3)
                return "FreeBlock corrupted: block contains wrong flags";
            // Two free blocks in a row, or a filler followed by a free block, break the merging
            // rule.
            if (previous == Kind::Free || previous == Kind::Filler)
                return "FreeBlock is corrupted: wrong block type before the block";
            ++freeCount;
            freeSize += size;
            previous = Kind::Free;
        }
        else
            return "FreeBlock corrupted: block contains wrong flags";
        if (size == 0 || block + size > pool.huge.start)
            return "Heap is corrupted: field heapSize differs from the total size of all blocks "
                   "in heap";
        block += size;
    }
    if (block != pool.huge.start)
        return "Heap is corrupted: field heapSize differs from the total size of all blocks in "
               "heap";
    // Freeing or shrinking the last block returns its space to the tail, so a free block or a
    // filler here means corruption.
    if (previous == Kind::Free || previous == Kind::Filler)
        return "Heap pool is corrupted: there is unexpected free or filler block at the end of "
               "pool";
    if (Load(pool.huge.start) != POOL_END_MARKER)
        return texts.endMarker;
    if (freeSize != pool.freeSize)
        return texts.freeSizeBlocks;
    if (usedSize != pool.usedSize)
        return texts.usedSizeBlocks;
    if (freeCount != pool.smallCount + pool.largeCount || usedCount != pool.usedCount ||
        fillerCount != pool.fillerCount)
        return texts.counts;
    walked += size_t(block - pool.origin);
    return nullptr;
}

} // namespace

size_t HeaderSpan()
{
    // Pools start this many bytes after the heap header, on a page boundary.
    return RoundUp(sizeof(MemoryHeap), arena.pageSize);
}

bool InitHeap(MemoryHeap* heap, uint8_t* start, size_t size, const char* name, uint32_t alignment,
              uint32_t flags, unsigned smallPoolPercent, uint32_t id)
{
    std::memset(heap, 0, sizeof *heap);
    heap->startMarker = HEAP_START_MARKER;
    heap->self = heap;
    heap->size = size;
    // The memset above leaves the last name byte zero, so a long name stays terminated.
    std::strncpy(heap->name, name && *name ? name : "Heap", sizeof heap->name - 1);
    heap->alignment = alignment;
    heap->flags = flags;
    heap->id = id;
    heap->smallPoolPercent = smallPoolPercent;
    heap->endMarker = HEAP_END_MARKER;

    uint8_t* area = start + HeaderSpan();
    uint8_t* const end = start + size;
    size_t smallSize = 0;
    // Flag value 2 together with a nonzero percent enables the small pool, capped at 50 percent.
    // Dividing by 1024 first keeps size times percent from overflowing. 64 MiB at 10 percent gives
    // 6710272 bytes, or 6713344 after rounding to 4096-byte pages.
    if ((flags & 2) && smallPoolPercent)
        smallSize =
            RoundUp(size / 1024 * std::min(smallPoolPercent, 50u) / 100 * 1024, arena.pageSize);
    struct
    {
        Pool* pool;
        uint8_t* from;
        uint8_t* to;
        size_t firstCommit;
    } pools[] = {{&heap->small, area, area + smallSize, 32 * 1024},
                 {&heap->common, area + smallSize, end, 256 * 1024}};
    for (auto& part : pools)
    {
        // A pool of one page or less keeps a null origin, which the allocator and the checks treat
        // as absent.
        if (part.to <= part.from + arena.pageSize)
            continue;
        Pool& pool = *part.pool;
        // The first commit covers firstCommit plus four bytes for the end marker, rounded to pages
        // and clamped to the pool.
        const size_t commit =
            std::min(RoundUp(part.firstCommit + 4, arena.pageSize), size_t(part.to - part.from));
        if (!CommitPages(part.from, commit))
            return false;
        // origin sits HEADER_SIZE past the pool start; CheckHeap expects it to sit HEADER_SIZE
        // past a GRAIN boundary.
        pool.origin = part.from + HEADER_SIZE;
        pool.huge.start = pool.origin;
        pool.huge.committedEnd = part.from + commit;
        // Committed bytes are counted from origin, so huge.start + committed equals committedEnd,
        // as CheckHeap requires.
        pool.huge.committed = size_t(pool.huge.committedEnd - pool.origin);
        pool.huge.uncommitted = size_t(part.to - pool.huge.committedEnd);
        Store(pool.origin, POOL_END_MARKER);
    }
    return true;
}

uint8_t* AllocateBlock(MemoryHeap* heap, uint32_t blockSize, uint32_t alignment, uint32_t offset,
                       uint32_t ownerFlags)
{
    // An aligned request asks for alignment extra bytes, so Place has room to slide the payload
    // forward to an aligned spot with a filler in front.
    const size_t wanted = alignment > GRAIN ? size_t(blockSize) + alignment : blockSize;
    Pool& small = heap->small;
    Pool& common = heap->common;
    Pool* pool = nullptr;
    uint8_t* block = nullptr;
    size_t size = 0;
    const auto take = [&](Pool& from, uint32_t* head)
    {
        pool = &from;
        block = TakeHead(from, head, size);
    };
    const auto carve = [&](Pool& from)
    {
        block = Carve(from, wanted);
        pool = &from;
        size = wanted;
    };
    if (wanted < SMALL_LIMIT)
    {
        const uint32_t list = uint32_t(wanted / GRAIN);
        // A free block already committed and touched is split before the
        // untouched tail grows: a larger exact list first (found through the
        // maps at once), then the large list, and only then new memory.
        if (small.origin)
        {
            // Any block on the large list is at least SMALL_LIMIT and so fits a small request; its
            // head is taken without a search. A failed carve leaves block null, and the common
            // pool is then tried in the same order.
            if (small.lists[list])
                take(small, &small.lists[list]);
            else if (uint32_t larger = FindList(small, list + 1))
                take(small, &small.lists[larger]);
            else if (small.large)
                take(small, &small.large);
            else
                carve(small);
        }
        if (!block)
        {
            if (common.lists[list])
                take(common, &common.lists[list]);
            else if (uint32_t larger = FindList(common, list + 1))
                take(common, &common.lists[larger]);
            else if (common.large)
                take(common, &common.large);
            else
                carve(common);
        }
    }
    else
    {
        // Flag value 2 switches the large-list search to best fit. The common pool is tried before
        // the small one, each first through its large list and then through its tail.
        const bool bestFit = heap->flags & 2;
        for (Pool* from : {&common, &small})
        {
            if (!from->origin)
                continue;
            pool = from;
            if ((block = FindLarge(*from, wanted, bestFit, size)))
                break;
            if ((carve(*from), block))
                break;
        }
    }
    if (!block)
        return nullptr;
    return Place(heap, *pool, block, size, blockSize, alignment, offset, ownerFlags);
}

bool WouldGrow(const MemoryHeap* heap, uint32_t blockSize)
{
    // Looks only at the small pool when it exists. It returns true when that pool has no large
    // block and no exact list from blockSize / GRAIN upward.
    const Pool& pool = heap->small.origin ? heap->small : heap->common;
    return !pool.large && !FindList(pool, blockSize / GRAIN);
}

bool ResizeBlock(MemoryHeap* heap, uint8_t* block, uint32_t newSize)
{
    const uint32_t word = Load(block);
    const uint32_t size = word & SIZE_MASK;
    Pool& pool = PoolOf(heap, block);
    uint8_t* const next = block + size;
    if (newSize == size)
        return true;
    if (newSize > size)
    {
        // A small-pool block may not grow to SMALL_LIMIT or beyond, so large blocks stay out of
        // the small pool.
        if (&pool == &heap->small && newSize >= SMALL_LIMIT)
            return false;
        if (next == pool.huge.start)
        {
            // At the pool end the tail is carved directly behind the block, so the new bytes are
            // contiguous with it.
            if (!Carve(pool, newSize - size))
                return false;
        }
        else
        {
            const uint32_t nextWord = Load(next);
            if ((nextWord & 7) != FREE)
                return false;
            const size_t nextSize = FreeSizeOf(nextWord);
            if (size + nextSize < newSize)
                return false;
            ListRemove(pool, next, nextSize);
            // Growing 256 bytes to 384 into a 512-byte free neighbour leaves 384 bytes, listed at
            // block + 384 when they reach MIN_BLOCK. The block after that keeps PREVIOUS_FREE,
            // because a free block is still behind it.
            const size_t rest = size + nextSize - newSize;
            if (rest >= MIN_BLOCK)
                ListInsert(pool, block + newSize, rest);
            else
            {
                // Too little would be left to list, so the whole neighbour is absorbed and the
                // follower loses PREVIOUS_FREE.
                newSize = uint32_t(size + nextSize);
                if (block + newSize != pool.huge.start)
                    SetPreviousFree(block + newSize, false);
            }
        }
        Store(block, (word & ~SIZE_MASK) | newSize);
        pool.usedSize += newSize - size;
        return true;
    }
    // Shrinking: the cut-off tail goes back to the pool tail, merges with a free follower, or is
    // listed alone with the follower marked.
    const size_t rest = size - newSize;
    uint8_t* tail = block + newSize;
    Store(block, (word & ~SIZE_MASK) | newSize);
    pool.usedSize -= rest;
    if (next == pool.huge.start)
        GiveToHuge(pool, tail, rest);
    else
    {
        const uint32_t nextWord = Load(next);
        if ((nextWord & 7) == FREE)
        {
            const size_t nextSize = FreeSizeOf(nextWord);
            ListRemove(pool, next, nextSize);
            ListInsert(pool, tail, rest + nextSize);
        }
        else
        {
            SetPreviousFree(next, true);
            ListInsert(pool, tail, rest);
        }
    }
    return true;
}

void FreeBlock(MemoryHeap* heap, uint8_t* block)
{
    const uint32_t word = Load(block);
    const uint32_t size = word & SIZE_MASK;
    Pool& pool = PoolOf(heap, block);
    uint8_t* start = block;
    size_t total = size;
    uint32_t startWord = word;
    --pool.usedCount;
    pool.usedSize -= size;
    // A later free of the same pointer must not find a used block here.
    Store(block, 0);
    if (word & FILLER)
    {
        // The filler's trailing copy sits just before the block and gives its size; the freed span
        // starts at the filler.
        const uint32_t fillerSize = Load(block - 4) & FILLER_SIZE_MASK;
        start = block - fillerSize;
        total += fillerSize;
        startWord = Load(start);
        --pool.fillerCount;
        pool.usedSize -= fillerSize;
    }
    // PREVIOUS_FREE on the span's first word means a free block lies behind it; that block's
    // footer gives its size in grains.
    if (startWord & PREVIOUS_FREE)
    {
        const size_t previousSize = size_t(Load(start - 4)) * GRAIN;
        start -= previousSize;
        ListRemove(pool, start, previousSize);
        total += previousSize;
    }
    // Freeing 256 bytes with 128 free behind and 512 free after yields one 896-byte free block
    // starting 128 bytes earlier. A span ending at the tail rejoins it instead, which may decommit
    // pages.
    uint8_t* next = block + size;
    if (next == pool.huge.start)
    {
        GiveToHuge(pool, start, total);
        return;
    }
    const uint32_t nextWord = Load(next);
    if ((nextWord & 7) == FREE)
    {
        const size_t nextSize = FreeSizeOf(nextWord);
        ListRemove(pool, next, nextSize);
        total += nextSize;
    }
    else
        SetPreviousFree(next, true);
    ListInsert(pool, start, total);
}

const char* CheckUsedBlock(const MemoryHeap* heap, const uint8_t* block)
{
    const uint32_t word = Load(block);
    const uint32_t owner = LoadShared(block + 4);
    // The CACHED owner bit also counts as not in use.
    if (!(word & USED) || (word & FREE) || (owner & CACHED))
        return "the block is not in use: freed twice, or not a block of this heap";
    if ((owner & OWNER_HEAP_MASK) != heap->id)
        return "UsedBlock is corrupted: heap field is wrong";
    const Pool& pool = IsSmallPoolBlock(heap, block) ? heap->small : heap->common;
    const uint32_t size = word & SIZE_MASK;
    if (size < MIN_BLOCK || block + size > pool.huge.start)
        return "Heap is corrupted: field heapSize differs from the total size of all blocks in "
               "heap";
    if (word & FILLER)
    {
        const uint32_t fillerWord = Load(block - 4);
        if ((fillerWord & (USED | FILLER | FREE)) != FILLER ||
            (fillerWord & FILLER_SIZE_MASK) != FILLER_SIZE ||
            (Load(block - FILLER_SIZE) & ~PREVIOUS_FREE) != fillerWord)
            return "FillerBlock is corrupted: align field is wrong";
    }
    const uint8_t* start = word & FILLER ? block - FILLER_SIZE : block;
    // A free block behind must have a plausible footer size and a matching free header at that
    // distance.
    if (Load(start) & PREVIOUS_FREE)
    {
        const size_t previousSize = size_t(Load(start - 4)) * GRAIN;
        if (previousSize == 0 || previousSize > size_t(start - pool.origin) ||
            Load(start - previousSize) != (uint32_t(previousSize / GRAIN) << 3 | FREE))
            return "UsedBlock is corrupted: wrong block type before the block";
    }
    const uint8_t* next = block + size;
    // A block ending at the tail must be followed by the end marker.
    if (next == pool.huge.start)
        return Load(next) == POOL_END_MARKER ? nullptr : TextsOf(heap, pool).endMarker;
    const uint32_t nextWord = Load(next);
    if (nextWord & USED)
    {
        // A used follower cannot carry FILLER or PREVIOUS_FREE, because this block is neither a
        // filler nor free.
        if ((nextWord & (FILLER | FREE | PREVIOUS_FREE)) ||
            (LoadShared(next + 4) & OWNER_HEAP_MASK) != heap->id)
            return "UsedBlock is corrupted: wrong block type before the block";
    }
    else if (nextWord & FILLER)
    {
        if ((nextWord & (FREE | PREVIOUS_FREE)) || (nextWord & FILLER_SIZE_MASK) != FILLER_SIZE ||
            Load(next + FILLER_SIZE - 4) != nextWord)
            return "FillerBlock is corrupted: wrong block type before the block";
    }
    else if ((nextWord & 7) == FREE)
    {
        const size_t nextSize = FreeSizeOf(nextWord);
        if (nextSize == 0 || next + nextSize > pool.huge.start ||
            Load(next + nextSize - 4) != nextWord >> 3)
            return "FreeBlock corrupted: block contains wrong flags";
    }
    else
        return "FreeBlock corrupted: block contains wrong flags";
    return nullptr;
}

const char* CheckHeap(const MemoryHeap* heap)
{
    size_t walked = 0;
    for (const Pool* pool : {&heap->small, &heap->common})
    {
        const PoolTexts& texts = TextsOf(heap, *pool);
        if (!pool->origin)
        {
            // A pool with no origin must have an all-zero tail record.
            if (pool->huge.start || pool->huge.committed || pool->huge.uncommitted)
                return "SmallHeap is corrupted: pool.origin == NULL but pool.hugePiece is not "
                       "zeroed";
            continue;
        }
        const uint8_t* heapStart = reinterpret_cast<const uint8_t*>(heap);
        // origin must lie inside the heap and sit HEADER_SIZE past a GRAIN boundary counted from
        // arena.base.
        if (pool->origin < heapStart || pool->origin >= heapStart + heap->size ||
            size_t(pool->origin - arena.base) % GRAIN != HEADER_SIZE)
            return texts.origin;
        const HugePiece& huge = pool->huge;
        if (huge.start < pool->origin || huge.committedEnd > heapStart + heap->size ||
            huge.start + huge.committed != huge.committedEnd)
            return texts.hugePiece;
        // The lists are checked before the walk in address order.
        if (const char* failure = CheckLists(*pool, texts))
            return failure;
        if (const char* failure = CheckBlocks(heap, *pool, texts, walked))
            return failure;
    }
    return nullptr;
}

} // namespace Velk::Heap
