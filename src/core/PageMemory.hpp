// Address space and page commit for the memory manager's arena.
//
// The arena must exist before `main` (static constructors allocate through
// the global operators), so these functions cannot be a seam the platform
// installs at start-up: they are bound at link time instead. The POSIX
// implementation is compiled into the core library.
#pragma once

#include <cstddef>

namespace Velk::PageMemory
{

// The system page size, read once.
size_t GetPageSize();
// An inaccessible range of address space, or null.
void* Reserve(size_t size);
// Makes pages of a reserved range readable and writable; false on failure.
bool Commit(void* address, size_t size);
// Gives the pages' memory back to the system; the range stays reserved and
// readable (reading gives zeros).
void Decommit(void* address, size_t size);

} // namespace Velk::PageMemory
