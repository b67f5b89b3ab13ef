// Engine allocation entry points.
//
// Every engine allocation that the engine heaps will own (exception texts,
// formatting buffers, the script state) goes through these functions. For now
// they forward to the C run-time heap; the engine heaps replace the bodies
// without touching a single caller.
#pragma once

#include <cstddef>

namespace Velk
{

class MemoryManager
{
public:
    // Null for a size of 0 or when the heap is exhausted.
    static void* Allocate(size_t size);
    // Null pointer allocates, size 0 frees and returns null.
    static void* Reallocate(void* pointer, size_t size);
    // Null is ignored.
    static void Deallocate(void* pointer);
};

} // namespace Velk
