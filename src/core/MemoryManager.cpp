#include "core/MemoryManager.hpp"

#include <cstdlib>

namespace Velk
{

void* MemoryManager::Allocate(size_t size)
{
    if (size == 0)
        return nullptr;
    return std::malloc(size);
}

void* MemoryManager::Reallocate(void* pointer, size_t size)
{
    if (size == 0)
    {
        std::free(pointer);
        return nullptr;
    }
    return std::realloc(pointer, size);
}

void MemoryManager::Deallocate(void* pointer)
{
    std::free(pointer);
}

} // namespace Velk
