/*
 * Streams one file opened through the bundle system over a single buffer window, the file bytes
 * from bufferOffset to bufferOffset + validCount, with dirty set while it holds writes the file
 * has not seen. Reads come from the window, by topping it up, by refilling it at the position or
 * straight from the file; writes extend the window, start a new one after Flush, or go straight to
 * the file. The file's own offset drifts from position, so each file access is preceded by
 * SyncFile.
 */
#include "files/FileStream.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "files/FileSystem.hpp"

#include <algorithm>
#include <cstring>

namespace Velk
{

namespace
{

// 2^31 bytes: positions and sizes are int, so a file must stay below this.
constexpr int64_t kSizeLimit = int64_t(1) << 31;

} // namespace

FileStream::FileStream(const std::string& name, uint32_t flags) : name(name)
{
    BundleSystem* bundles = BundleSystem::GetInstance();
    handle = bundles->OpenFile(name, flags);
    if (!handle)
    {
        // No bundle has the file, so no file-system call left a reason behind.
        if (!(flags & (FILE_OPEN_WRITE | FILE_CREATE | FILE_CREATE_ALWAYS | FILE_CREATE_PATH)) &&
            !bundles->PathExists(name, FIND_FILE))
            FileSystem::GetInstance()->SetLastError(FILE_ERROR_NOT_FOUND);
        Fail("Failed to create file stream");
    }
    writable = (FileSystem::CompleteOpenFlags(flags) & FILE_OPEN_WRITE) != 0;
    fileSize = static_cast<int64_t>(bundles->GetFileSize(handle));
    if (fileSize >= kSizeLimit)
    {
        // The handle is closed before the panic so it does not stay open.
        bundles->CloseFile(handle);
        handle = nullptr;
        VELK_PANIC("Failed to create file stream: files over 2Gb are not supported");
    }
    // Judged on the raw flags: FILE_OPEN_WRITE alone gets 16384 bytes, while FILE_CREATE_ALWAYS
    // without access bits gets 4096.
    const bool writeOnly = (flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)) == FILE_OPEN_WRITE;
    capacity = writeOnly ? 16384 : 4096;
    buffer = static_cast<uint8_t*>(MemoryManager::Allocate(static_cast<size_t>(capacity)));
    if (!buffer)
    {
        bundles->CloseFile(handle);
        handle = nullptr;
        VELK_PANIC("Failed to create file stream: insufficient memory for file buffer");
    }
}

FileStream::~FileStream()
{
    try
    {
        Flush();
    }
    catch (const std::exception&)
    {
        // Already reported; a destructor must not throw.
    }
    MemoryManager::Deallocate(buffer);
    BundleSystem::GetInstance()->CloseFile(handle);
}

void FileStream::Fail(const char* what) const
{
    // Adds the stream's name and the calling thread's file-system error text to the message.
    VELK_PANIC(Sprintf("%s (\"%s\"). %s", what, name.c_str(),
                       FileSystem::GetInstance()->GetLastErrorText().c_str()));
}

void FileStream::SyncFile(int64_t offset)
{
    // Any result other than the exact offset, including -1, is a failure.
    if (BundleSystem::GetInstance()->SeekFile(handle, offset, SEEK_FROM_START) != offset)
        Fail("Failed to synchronize FileStream position with file");
}

int FileStream::GetSize()
{
    // A dirty window may reach past the written file: fileSize 100 and a window at 96 holding 10
    // bytes give 106.
    return static_cast<int>(std::max<int64_t>(fileSize, int64_t(bufferOffset) + validCount));
}

bool FileStream::IsEof()
{
    return position >= fileSize && position >= GetSize();
}

int FileStream::Refill(int offset)
{
    // Dirty bytes are written before the window is dropped; validCount is cleared before the seek
    // so a failure leaves no stale window.
    Flush();
    validCount = 0;
    bufferOffset = offset;
    SyncFile(offset);
    int read = BundleSystem::GetInstance()->ReadFile(handle, buffer, capacity);
    if (read < 0)
        Fail("Failed to read FileStream");
    validCount = read;
    return read;
}

int FileStream::Read(void* target, int count, bool advance)
{
    VELK_ASSERT_MSG(target != nullptr, "Velk::FileStream.Read(): buffer is NULL");
    if (count <= 0)
        return 0;
    const int done = Transfer(static_cast<uint8_t*>(target), count);
    // With advance false the read is a peek; otherwise the position moves by the bytes actually
    // copied, not by count.
    if (advance)
        position += done;
    return done;
}

int FileStream::Transfer(uint8_t* out, int count)
{
    if (IsInsideBuffer(position))
    {
        const int bufferEnd = bufferOffset + validCount;
        if (int64_t(position) + count <= bufferEnd)
        {
            std::memcpy(out, buffer + (position - bufferOffset), count);
            return count;
        }
        // Example: capacity 4096, window 0..1000, position 900, count 500: the range ends at 1400,
        // within capacity, so the file is read from 1000 into the rest of the buffer; a 1200-byte
        // file leaves 300 copied.
        if (int64_t(position) + count - bufferOffset <= capacity)
        {
            // The range fits the buffer: top it up after the bytes it holds.
            Flush();
            // Flush keeps the window, so the new bytes land after it at bufferEnd.
            SyncFile(bufferEnd);
            int read = BundleSystem::GetInstance()->ReadFile(handle, buffer + validCount,
                                                             capacity - validCount);
            if (read < 0)
                Fail("Failed to read FileStream");
            validCount += read;
            const int done = std::min(count, bufferOffset + validCount - position);
            std::memcpy(out, buffer + (position - bufferOffset), done);
            return done;
        }
    }
    if (count < capacity)
    {
        // The copy is cut to what the refill got, which near the end may be less than count.
        const int done = std::min(count, Refill(position));
        std::memcpy(out, buffer, done);
        return done;
    }
    // Large reads bypass the buffer.
    Flush();
    SyncFile(position);
    const int done = BundleSystem::GetInstance()->ReadFile(handle, out, count);
    if (done < 0)
        Fail("Failed to read FileStream");
    return done;
}

bool FileStream::ByteAt(uint8_t& value, bool advance)
{
    if (!IsInsideBuffer(position))
    {
        // Outside the window and past GetSize is the end of the stream, not an error.
        if (position >= GetSize())
            return false;
        if (Refill(position) <= 0)
            Fail("Failed to read FileStream");
    }
    value = buffer[position - bufferOffset];
    if (advance)
        ++position;
    return true;
}

bool FileStream::ReadByte(uint8_t& value)
{
    return ByteAt(value, true);
}

bool FileStream::PeekByte(uint8_t& value)
{
    return ByteAt(value, false);
}

void FileStream::WriteBytes(const void* source, int count, const char* operation)
{
    VELK_ASSERT_MSG(source != nullptr, "Velk::FileStream.Write(): buffer is NULL");
    VELK_ASSERT_MSG(writable, Sprintf("Velk::FileStream.%s(): Trying to write data to read-only "
                                      "stream",
                                      operation));
    if (count <= 0)
        return;
    // Example: position 2147483600 and count 48 reach 2^31 exactly and panic.
    if (int64_t(position) + count >= kSizeLimit)
        VELK_PANIC("FileStream does not support files over 2Gb");

    // Example: window 0..100, position 100, count 50 continues it and makes validCount 150; an
    // empty window never continues.
    const bool continuesBuffer = validCount > 0 && position >= bufferOffset &&
                                 position <= bufferOffset + validCount &&
                                 int64_t(position) + count <= int64_t(bufferOffset) + capacity;
    if (continuesBuffer)
    {
        std::memcpy(buffer + (position - bufferOffset), source, count);
        validCount = std::max(validCount, position + count - bufferOffset);
        dirty = true;
    }
    else
    {
        Flush();
        if (count < capacity)
        {
            bufferOffset = position;
            std::memcpy(buffer, source, count);
            validCount = count;
            dirty = true;
        }
        else
        {
            // What the buffer holds may overlap the bytes written past it.
            validCount = 0;
            SyncFile(position);
            if (BundleSystem::GetInstance()->WriteFile(handle, source, count) != count)
                Fail("Failed to write data to FileStream");
            // Buffered writes leave fileSize to Flush; direct ones update it at once.
            fileSize = std::max<int64_t>(fileSize, int64_t(position) + count);
        }
    }
    position += count;
}

void FileStream::Write(const void* source, int count)
{
    WriteBytes(source, count, "Write");
}

void FileStream::WriteByte(uint8_t value)
{
    WriteBytes(&value, 1, "WriteByte");
}

void FileStream::Flush()
{
    if (!dirty)
        return;
    // The window must start within the file or at its end, so writing it leaves no gap.
    VELK_ASSERT(validCount > 0 && bufferOffset <= fileSize);
    SyncFile(bufferOffset);
    // The whole window is written, even bytes that only came from reading; validCount stays, so
    // they still serve reads.
    if (BundleSystem::GetInstance()->WriteFile(handle, buffer, validCount) != validCount)
        Fail("Failed to flush FileStream buffer");
    fileSize = std::max<int64_t>(fileSize, int64_t(bufferOffset) + validCount);
    dirty = false;
}

int FileStream::Seek(int offset, int origin)
{
    // Example: on a read-only 100-byte stream, Seek(50, SEEK_FROM_END) aims at 150 and is cut to
    // 100; a negative target becomes 0.
    int64_t base = origin == SEEK_FROM_CURRENT ? position : origin == SEEK_FROM_END ? GetSize() : 0;
    int64_t target = base + offset;
    if (target <= 0)
        target = 0;
    if (target >= kSizeLimit)
        VELK_PANIC("FileStream does not support files over 2Gb");
    if (target > fileSize)
    {
        if (writable)
        {
            // Flushing can grow fileSize to cover the window, which may leave nothing to extend.
            Flush();
            if (target > fileSize)
            {
                // The file system fills the gap with zeros.
                SyncFile(target);
                fileSize = target;
            }
        }
        else
        {
            target = fileSize;
        }
    }
    position = static_cast<int>(target);
    return position;
}

void FileStream::SetSize(int size)
{
    if (!writable)
        VELK_PANIC("Velk::FileStream.SetSize(): failed to set FileStream size because it was "
                   "created only for reading");
    // Negative sizes become 0; buffered writes reach the file before it is cut or grown.
    size = std::max(size, 0);
    Flush();
    if (size == fileSize)
        return;
    BundleSystem* bundles = BundleSystem::GetInstance();
    // Seeking to the new size extends a writable file with zeros, so growing needs nothing more.
    if (bundles->SeekFile(handle, size, SEEK_FROM_START) != size)
        Fail("Failed to set size of FileStream");
    position = std::min(position, size);
    if (size < fileSize)
    {
        // The window may hold bytes past the new end, so it is dropped before the cut.
        validCount = 0;
        if (!bundles->SetEndOfFile(handle))
            Fail("Failed to set size of FileStream");
    }
    fileSize = size;
}

void FileStream::SetBufferSize(int size)
{
    if (size == capacity)
        return;
    int newCapacity;
    if (size < capacity)
    {
        Flush();
        validCount = 0;
        // Shrinking flushes and drops the window, then rounds down to a multiple of 512 with 512
        // as the floor: 100 and 1000 both give 512.
        newCapacity = size <= 512 ? 512 : size / 512 * 512;
    }
    else
    {
        // Growing rounds down with 32768 as the ceiling: from 4096, 5000 gives 4608, 40000 gives
        // 32768, and 4100 gives 4096, which changes nothing.
        newCapacity = size >= 32768 ? 32768 : size / 512 * 512;
    }
    if (newCapacity == capacity)
        return;
    if (newCapacity < validCount)
    {
        Flush();
        validCount = 0;
    }
    void* resized = MemoryManager::TryReallocate(buffer, static_cast<size_t>(newCapacity));
    // A failed reallocation keeps the old buffer pointer and capacity without reporting.
    if (!resized)
        return;
    buffer = static_cast<uint8_t*>(resized);
    capacity = newCapacity;
}

} // namespace Velk
