// The engine's memory manager: named heaps carved out of one reserved range
// of address space (the arena), each with its own block format, exact-size
// free lists for small blocks, pages committed as the heap grows,
// consistency checks, usage reports and leak reports.
//
// Two heaps always exist: "SafeHeap", the default heap until the program
// creates its main heap, and "CRTHeap". The global allocation operators of
// the program come here too (MemoryOperators.cpp), so every C++ library in
// the process, Mesa's included, allocates from the default heap.
//
// On x86-64 the block format works in 16-byte grains: a block's header is
// two 32-bit words (size and flags, the owning heap's number), the caller's
// pointer follows it and is 16-byte aligned, free lists link blocks by
// their 32-bit grain number inside the arena. `Allocate(1)` takes a 16-byte
// block and `GetBlockSize` gives 8 for it.
//
// Built with VELK_SYSTEM_ALLOCATOR the same functions sit on the C library's
// allocator (for AddressSanitizer, ThreadSanitizer and Valgrind), heaps are
// names only and the reports say nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Velk
{

// Opaque: the heap header lives inside the arena.
struct MemoryHeap;

enum MemoryHeapFlags : unsigned
{
    HEAP_MAY_SHRINK = 1,
    // Best fit for large blocks and a small pool (the default search).
    HEAP_BEST_FIT = 2,
    HEAP_FIRST_FIT = 4,
    HEAP_QUIET = 8,
};

class MemoryManager
{
public:
    // The heap argument: null is the default heap, CRT_HEAP is "CRTHeap".
    static MemoryHeap* const CRT_HEAP;

    // Null for a size of 0 or when the heap is exhausted.
    static void* Allocate(size_t size, MemoryHeap* heap = nullptr);
    // Exhaustion is written as an error and thrown as Exception::Memory.
    static void* AllocateOrFail(size_t size, MemoryHeap* heap = nullptr);
    // The caller's pointer + offset is a multiple of the alignment, a power
    // of two up to 4096; the offset is a multiple of 16.
    static void* AllocateAligned(size_t size, size_t alignment, size_t offset = 0,
                                 MemoryHeap* heap = nullptr);
    // Null pointer allocates, size 0 frees and returns null. A moved block
    // keeps its alignment. Exhaustion is written as an error and thrown as
    // Exception::Memory; the old block stays valid.
    static void* Reallocate(void* pointer, size_t size, MemoryHeap* heap = nullptr);
    // As Reallocate, but exhaustion returns null quietly (the old block stays
    // valid): for C libraries that cannot take an exception.
    static void* TryReallocate(void* pointer, size_t size);
    // Null is ignored; a pointer the manager did not hand out, a block freed
    // twice or a damaged neighbour ends in a report naming the heap.
    static void Deallocate(void* pointer);
    // The global operators' path to the default heap: each thread works in
    // an arena of its own where it can (a sub-heap with its own lock), and
    // small blocks released here rest in the releasing thread's cache for
    // its next requests, without any lock. A block freed twice is still caught; damage next to
    // a block is found by the next locked operation on its neighbours or by
    // CheckHeap, not at once. An untracked block is one the exit report
    // leaves out (see AllocateUntracked).
    static void* AllocateQuick(size_t size, bool tracked = true);
    // For the global operators when code outside the program asks (the C++
    // run-time, Mesa and the LLVM it loads): a block of the default heap
    // that leak reports do not list, since such libraries keep objects until
    // the process ends. An alignment of 0 is the heap's.
    static void* AllocateUntracked(size_t size, size_t alignment);
    static void DeallocateQuick(void* pointer);
    // Gives the blocks resting in the calling thread's cache back to their
    // heaps, as the thread does when it ends.
    static void ReleaseThreadCache();
    // The bytes the caller may use (at least the size asked for).
    static size_t GetBlockSize(const void* pointer);

    // Bytes handed to callers, and bytes still available, in one heap.
    static size_t GetHeapAllocateSize(MemoryHeap* heap);
    static size_t GetHeapFreeSize(MemoryHeap* heap);
    // Bytes of the arena no heap holds yet.
    static size_t GetArenaFreeSize();
    // Pages committed in the whole arena, now and at most so far.
    static size_t GetCommittedSize();
    static size_t GetPeakCommittedSize();

    // Every kind is placed in the one arena. Null when the arena cannot take
    // the heap (written as an error).
    static MemoryHeap* CreateHeap(int kind, size_t size, const char* name, size_t alignment,
                                  unsigned flags, unsigned smallPoolPercent);
    // Gives the heap's range back to the arena; its blocks are gone. The two
    // system heaps cannot be destroyed. The calling thread's cache is
    // emptied first; a default heap must not be destroyed while other
    // threads may still hold cached blocks of it.
    static void DestroyHeap(MemoryHeap* heap);
    static MemoryHeap* GetDefaultHeap();
    static const char* GetHeapName(MemoryHeap* heap);

    static void StartTrackingMemoryLeaks();
    // Checks and reports one heap, or every heap but "CRTHeap" when null.
    static void ReportHeap(MemoryHeap* heap, bool reportLeaks, bool reportUsage);
    // Null when the heap's blocks agree with its bookkeeping, else the text
    // of the first disagreement.
    static const char* CheckHeap(MemoryHeap* heap);
};

} // namespace Velk
