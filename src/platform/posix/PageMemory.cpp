// The arena's pages over mmap: reserved without access, committed with
// mprotect, decommitted with madvise (the pages stay mapped).
#include "core/PageMemory.hpp"

#include <sys/mman.h>
#include <unistd.h>

namespace Velk::PageMemory
{

size_t GetPageSize()
{
    static const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    return pageSize;
}

void* Reserve(size_t size)
{
    void* address =
        mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return address == MAP_FAILED ? nullptr : address;
}

bool Commit(void* address, size_t size)
{
    return mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

void Decommit(void* address, size_t size)
{
    madvise(address, size, MADV_DONTNEED);
}

} // namespace Velk::PageMemory
