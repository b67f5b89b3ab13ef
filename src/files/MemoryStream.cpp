/*
 * Keeps a growable byte buffer with a size and a read/write position that never passes the size.
 * Reserve grows the capacity in steps and Resize reallocates it to an exact value. SetSize, Seek
 * and Write can change the size; Seek and Write do so only when MEMORY_STREAM_AUTO_RESIZE is set.
 * The ZERO flags decide whether newly exposed bytes are cleared.
 */
#include "files/MemoryStream.hpp"

#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"

#include <algorithm>
#include <cstring>

namespace Velk
{

MemoryStream::MemoryStream(const void* copyFrom, int size, int flags) : flags(flags)
{
    // A null source is accepted only when nothing is copied, that is for a size of zero or less.
    VELK_ASSERT_MSG(size <= 0 || copyFrom != nullptr,
                    "Velk::MemoryStream.MemoryStream(): copyFrom is NULL");
    // A negative size counts as zero, and the capacity is exactly the copied size, with no extra
    // room.
    size = std::max(size, 0);
    Resize(size);
    if (size > 0)
        std::memcpy(data, copyFrom, size);
    this->size = size;
}

MemoryStream::MemoryStream(int size, int flags) : flags(flags)
{
    size = std::max(size, 0);
    // Room for about 512 bytes more, in whole KiB.
    Resize((size + 1535) / 1024 * 1024);
    if (flags & MEMORY_STREAM_ZERO_INITIAL)
        std::memset(data, 0, size);
    this->size = size;
}

MemoryStream::~MemoryStream()
{
    MemoryManager::Deallocate(data);
}

void MemoryStream::Resize(int newCapacity)
{
    if (newCapacity == capacity)
        return;
    void* block = MemoryManager::Reallocate(data, static_cast<size_t>(newCapacity));
    if (!block && newCapacity > 0)
        throw Exception::Memory("Failed to reallocate memory block");
    data = static_cast<uint8_t*>(block);
    capacity = newCapacity;
}

void MemoryStream::Reserve(int required)
{
    if (required <= capacity)
        return;
    int grown;
    // Below 512 bytes the capacity jumps to 1024, below 1 MiB it doubles (4096 becomes 8192), and
    // otherwise it grows by 1 MiB; a larger request wins over the step.
    if (capacity < 512)
        grown = 1024;
    else if (capacity < 1048576)
        grown = capacity * 2;
    else
        grown = capacity + 1048576;
    Resize(std::max(required, grown));
}

void MemoryStream::SetSize(int newSize)
{
    newSize = std::max(newSize, 0);
    // The capacity becomes exactly the new size, so shrinking releases memory, and the position is
    // pulled back to the new end.
    Resize(newSize);
    if ((flags & MEMORY_STREAM_ZERO_GROWTH) && newSize > size)
        std::memset(data + size, 0, newSize - size);
    size = newSize;
    position = std::min(position, size);
}

int MemoryStream::Seek(int offset, int origin)
{
    // The sum is computed in 64 bits so a large offset cannot overflow. A negative target clamps
    // to 0, and without auto resize a target past the end clamps to the size.
    int64_t base = origin == SEEK_FROM_CURRENT ? position : origin == SEEK_FROM_END ? size : 0;
    int64_t target = base + offset;
    if (target <= 0)
        target = 0;
    else if (target > size)
    {
        if (flags & MEMORY_STREAM_AUTO_RESIZE)
        {
            Reserve(static_cast<int>(target));
            if (flags & MEMORY_STREAM_ZERO_GROWTH)
                std::memset(data + size, 0, static_cast<size_t>(target - size));
            size = static_cast<int>(target);
        }
        else
        {
            target = size;
        }
    }
    position = static_cast<int>(target);
    return position;
}

int MemoryStream::Read(void* buffer, int count, bool advance)
{
    count = std::min(count, size - position);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, data + position, count);
    if (advance)
        position += count;
    return count;
}

void MemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return;
    const int64_t end = int64_t(position) + count;
    if (end > size)
    {
        if (!(flags & MEMORY_STREAM_AUTO_RESIZE))
            VELK_PANIC("Failed to write data to MemoryStream: end of stream reached, and auto "
                       "resize is not allowed");
        if (end > INT32_MAX)
            VELK_PANIC("Failed to write data to MemoryStream: streams hold less than 2Gb");
        Reserve(static_cast<int>(end));
        if ((flags & MEMORY_STREAM_ZERO_GROWTH) && position > size)
            std::memset(data + size, 0, position - size);
        size = static_cast<int>(end);
    }
    std::memcpy(data + position, buffer, count);
    position += count;
}

void MemoryStream::WriteByte(uint8_t value)
{
    Write(&value, 1);
}

} // namespace Velk
