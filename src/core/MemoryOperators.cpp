// The program's global allocation and release operators, every form, on the
// memory manager's default heap. On Linux they serve the whole process:
// every C++ library loaded into it (Mesa's shader compiler too, from its own
// threads) allocates through them. A request the heap cannot serve is
// written as the manager's failure line and thrown as std::bad_alloc; the
// forms that must not throw give null. Blocks asked for by other libraries
// are untracked (see FromProgram).
#include "core/MemoryManager.hpp"

#include "core/Debug.hpp"

#include <cstdio>
#include <new>

namespace
{

constexpr size_t DEFAULT_ALIGNMENT = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The program's own code, as the linker lays it out.
extern "C" const char __executable_start[];
extern "C" const char etext[];

// A request made from the program's own code gives a tracked block; one
// made by another library (libstdc++ itself, Mesa, the LLVM it loads, with
// objects kept until the process ends) an untracked block, so that the
// exit-time leak report lists the program's leaks only.
bool FromProgram(const void* caller)
{
    return caller >= __executable_start && caller < etext;
}

void* TryAllocate(size_t size, size_t alignment, const void* caller)
{
    // A zero-byte request still gets a distinct pointer.
    if (size == 0)
        size = 1;
    if (alignment <= DEFAULT_ALIGNMENT)
        alignment = 0;
    if (!alignment)
        return Velk::MemoryManager::AllocateQuick(size, FromProgram(caller));
    if (!FromProgram(caller))
        return Velk::MemoryManager::AllocateUntracked(size, alignment);
    return Velk::MemoryManager::AllocateAligned(size, alignment);
}

void* AllocateOrThrow(size_t size, size_t alignment, const void* caller)
{
    if (void* pointer = TryAllocate(size, alignment, caller))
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
    return AllocateOrThrow(size, 0, __builtin_return_address(0));
}

void* operator new[](size_t size)
{
    return AllocateOrThrow(size, 0, __builtin_return_address(0));
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, size_t(alignment), __builtin_return_address(0));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, size_t(alignment), __builtin_return_address(0));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, 0, __builtin_return_address(0));
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, 0, __builtin_return_address(0));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, size_t(alignment), __builtin_return_address(0));
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return TryAllocate(size, size_t(alignment), __builtin_return_address(0));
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
