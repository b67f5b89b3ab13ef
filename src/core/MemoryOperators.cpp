// The program's global allocation and release operators, every form, on the
// memory manager's default heap. On Linux they serve the whole process:
// every C++ library loaded into it (Mesa's shader compiler too, from its own
// threads) allocates through them. A request the heap cannot serve is
// written as the manager's failure line and thrown as std::bad_alloc; the
// forms that must not throw give null.
#include "core/MemoryManager.hpp"

#include "core/Debug.hpp"

#include <cstdio>
#include <new>

namespace
{

constexpr size_t DEFAULT_ALIGNMENT = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

void* TryAllocate(size_t size, size_t alignment)
{
    // A zero-byte request still gets a distinct pointer.
    if (size == 0)
        size = 1;
    return alignment <= DEFAULT_ALIGNMENT ? Velk::MemoryManager::Allocate(size)
                                          : Velk::MemoryManager::AllocateAligned(size, alignment);
}

void* AllocateOrThrow(size_t size, size_t alignment)
{
    if (void* pointer = TryAllocate(size, alignment))
        return pointer;
    char text[160];
    std::snprintf(text, sizeof text, "Failed to allocate %zu bytes from heap \"%s\"\n", size,
                  Velk::MemoryManager::GetHeapName(nullptr));
    Velk::DebugError(text);
    throw std::bad_alloc();
}

} // namespace

void* operator new(size_t size)
{
    return AllocateOrThrow(size, 0);
}

void* operator new[](size_t size)
{
    return AllocateOrThrow(size, 0);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, size_t(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, size_t(alignment));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, 0);
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, size_t(alignment));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, size_t(alignment));
}

void operator delete(void* pointer) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete[](void* pointer) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete(void* pointer, size_t, std::align_val_t) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete[](void* pointer, size_t, std::align_val_t) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}

void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Velk::MemoryManager::DeallocateQuick(pointer);
}
