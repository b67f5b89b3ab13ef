// The memory manager's functions over the C library's allocator, built with
// VELK_SYSTEM_ALLOCATOR for AddressSanitizer, ThreadSanitizer and Valgrind,
// which watch malloc and free. Heaps are names only; the checks and reports
// are theirs, so ours say nothing. The global operators are not replaced.
#include "core/Debug.hpp"
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace Velk
{

// Holds only a name: no memory belongs to a heap, and every allocation goes to the C library
// whatever heap is passed.
struct MemoryHeap
{
    char name[48];
};

// A marker address that is never dereferenced; Resolve maps it to slot 1, named "CRTHeap".
MemoryHeap* const MemoryManager::CRT_HEAP = reinterpret_cast<MemoryHeap*>(1);

namespace
{

constexpr int MAX_HEAPS = 16;

// Slot 0 is the initial default heap and slot 1 stands for CRT_HEAP; CreateHeap hands out the rest
// in order.
MemoryHeap heaps[MAX_HEAPS] = {{"SafeHeap"}, {"CRTHeap"}};
// The next free slot; being atomic, concurrent CreateHeap calls each get a distinct slot.
std::atomic<int> heapCount{2};
// A null heap argument resolves to this; it points at slot 0 until a heap is created.
std::atomic<MemoryHeap*> defaultHeap{&heaps[0]};

bool ValidAlignment(size_t alignment)
{
    // Only powers of two from 4 to 4096 pass: 64 passes because 64 & 63 is 0, and 48 fails because
    // 48 & 47 is 32.
    return alignment >= 4 && alignment <= 4096 && (alignment & (alignment - 1)) == 0;
}

MemoryHeap* Resolve(MemoryHeap* heap)
{
    // Null means the current default heap, CRT_HEAP means slot 1, and any other pointer is taken
    // as a slot.
    return !heap ? defaultHeap.load() : heap == MemoryManager::CRT_HEAP ? &heaps[1] : heap;
}

} // namespace

void* MemoryManager::Allocate(size_t size, MemoryHeap*)
{
    // A zero size gives null without calling malloc, and both callers that check for failure treat
    // that as success.
    return size ? std::malloc(size) : nullptr;
}

void* MemoryManager::AllocateOrFail(size_t size, MemoryHeap* heap)
{
    void* pointer = Allocate(size, heap);
    // Only a null result for a nonzero size is a failure; the heap's name goes into the debug
    // message before the throw.
    if (pointer || !size)
        return pointer;
    char text[160];
    std::snprintf(text, sizeof text, "Failed to allocate %zu bytes from heap \"%s\" (%p)\n", size,
                  Resolve(heap)->name, static_cast<void*>(Resolve(heap)));
    DebugError(text);
    throw Exception::Memory("Failed to allocate memory");
}

void* MemoryManager::AllocateAligned(size_t size, size_t alignment, size_t offset, MemoryHeap*)
{
    VELK_ASSERT_MSG(ValidAlignment(alignment),
                    "Velk::MemoryManager.AllocateAligned: alignment parameter is wrong");
    VELK_ASSERT_MSG(offset % alignment == 0,
                    "Velk::MemoryManager.AllocateAligned: offsets need the engine's heaps");
    void* pointer = nullptr;
    // posix_memalign needs a multiple of sizeof(void*), so an alignment of 4 is raised to 8 where
    // pointers are 8 bytes. The offset assertion allows only multiples of the alignment, so the
    // returned pointer itself is aligned.
    if (!size || posix_memalign(&pointer, std::max(alignment, sizeof(void*)), size) != 0)
        return nullptr;
    return pointer;
}

void* MemoryManager::TryReallocate(void* pointer, size_t size)
{
    // Size zero frees the block and returns null, so Reallocate never treats a shrink to zero as a
    // failure.
    if (size == 0)
    {
        std::free(pointer);
        return nullptr;
    }
    return std::realloc(pointer, size);
}

void* MemoryManager::Reallocate(void* pointer, size_t size, MemoryHeap*)
{
    void* result = TryReallocate(pointer, size);
    if (result || !size)
        return result;
    char text[160];
    std::snprintf(text, sizeof text,
                  "Failed to reallocate memory block, pointer == %p, newSize == %zu bytes\n",
                  pointer, size);
    DebugError(text);
    throw Exception::Memory("Failed to reallocate memory block");
}

void MemoryManager::Deallocate(void* pointer)
{
    std::free(pointer);
}

void* MemoryManager::AllocateQuick(size_t size)
{
    return Allocate(size);
}

void* MemoryManager::AllocateUntracked(size_t size, size_t alignment)
{
    // An alignment of zero means no particular alignment is wanted.
    return alignment ? AllocateAligned(size, alignment) : Allocate(size);
}

void MemoryManager::DeallocateQuick(void* pointer)
{
    std::free(pointer);
}

size_t MemoryManager::GetBlockSize(const void* pointer)
{
    // The usable size of the block, which can exceed the size that was requested.
    return malloc_usable_size(const_cast<void*>(pointer));
}

size_t MemoryManager::GetHeapAllocateSize(MemoryHeap*)
{
    // glibc's total bytes in use; the heap argument is ignored.
    return mallinfo2().uordblks;
}

size_t MemoryManager::GetHeapFreeSize(MemoryHeap*)
{
    // glibc's total free bytes held by the allocator, for any heap.
    return mallinfo2().fordblks;
}

size_t MemoryManager::GetArenaFreeSize()
{
    // A fixed figure; no arena is measured.
    return size_t(1) << 32;
}

size_t MemoryManager::GetCommittedSize()
{
    const struct mallinfo2 info = mallinfo2();
    // Heap space obtained from the system (arena) plus the bytes in mmap-ed blocks (hblkhd).
    return info.arena + info.hblkhd;
}

size_t MemoryManager::GetPeakCommittedSize()
{
    // No peak is tracked, so the current figure is returned.
    return GetCommittedSize();
}

MemoryHeap* MemoryManager::CreateHeap(int, size_t, const char* name, size_t alignment, unsigned,
                                      unsigned)
{
    VELK_ASSERT_MSG(ValidAlignment(alignment),
                    "Velk::MemoryManager.CreateHeap: alignment parameter is wrong");
    // Every caller gets its own index. Past MAX_HEAPS the count is reset to 16 and null is
    // returned.
    const int index = heapCount.fetch_add(1);
    if (index >= MAX_HEAPS)
    {
        heapCount = MAX_HEAPS;
        return nullptr;
    }
    MemoryHeap* heap = &heaps[index];
    // A null or empty name becomes "Heap"; longer names are cut to 47 characters.
    std::snprintf(heap->name, sizeof heap->name, "%s", name && *name ? name : "Heap");
    MemoryHeap* safeHeap = &heaps[0];
    // The first created heap replaces slot 0 as the default; later heaps leave the default as it
    // is.
    defaultHeap.compare_exchange_strong(safeHeap, heap);
    return heap;
}

void MemoryManager::DestroyHeap(MemoryHeap* heap)
{
    MemoryHeap* target = heap;
    // Only a heap that is the current default changes anything: the default goes back to slot 0,
    // and the slot is never reused.
    defaultHeap.compare_exchange_strong(target, &heaps[0]);
}

MemoryHeap* MemoryManager::GetDefaultHeap()
{
    return defaultHeap.load();
}

const char* MemoryManager::GetHeapName(MemoryHeap* heap)
{
    return Resolve(heap)->name;
}

// Leak tracking, heap reports and heap checks do nothing here.
void MemoryManager::StartTrackingMemoryLeaks() {}

void MemoryManager::ReportHeap(MemoryHeap*, bool, bool) {}

const char* MemoryManager::CheckHeap(MemoryHeap*)
{
    return nullptr;
}

} // namespace Velk
