// A stream over one file of the game's file space (the bundle system),
// through a single buffer that serves reading and writing alike: 4 KiB, or
// 16 KiB for a stream that only writes. Transfers at least as large as the
// buffer go straight to the file. Files of 2 GiB or more are refused.
#pragma once

#include "files/FileHandleTable.hpp"
#include "files/Stream.hpp"

#include <string>

namespace Velk
{

class FileStream : public Stream
{
public:
    // flags are the file-system open flags (FILE_OPEN_READ, FILE_CREATE_ALWAYS,
    // ...). A file that cannot be opened is a panic.
    FileStream(const std::string& name, uint32_t flags);
    // Flushes and closes.
    ~FileStream() override;

    int GetSize() override;
    void SetSize(int size) override;
    int GetPosition() override { return position; }
    bool IsEof() override;
    int Seek(int offset, int origin) override;
    int Read(void* buffer, int count, bool advance = true) override;
    bool ReadByte(uint8_t& value) override;
    bool PeekByte(uint8_t& value) override;
    void Write(const void* buffer, int count) override;
    void WriteByte(uint8_t value) override;
    void Flush() override;

    // Capacities are whole multiples of 512 bytes from 512 to 32768.
    void SetBufferSize(int size);

    const std::string& GetName() const { return name; }
    int GetBufferCapacity() const { return capacity; }

private:
    bool IsInsideBuffer(int offset) const
    {
        return validCount > 0 && offset >= bufferOffset && offset < bufferOffset + validCount;
    }
    // Moves the file's own position to `offset`.
    void SyncFile(int64_t offset);
    // Fills the buffer with file bytes from `offset` on; returns the count.
    int Refill(int offset);
    // Copies up to `count` bytes at the position; returns how many.
    int Transfer(uint8_t* out, int count);
    bool ByteAt(uint8_t& value, bool advance);
    void WriteBytes(const void* buffer, int count, const char* operation);
    [[noreturn]] void Fail(const char* what) const;

    std::string name;
    FileHandle handle = nullptr;
    bool writable = false;
    int position = 0;
    // The file's size as written so far (the buffer may hold more).
    int64_t fileSize = 0;
    uint8_t* buffer = nullptr;
    int capacity = 0;
    int bufferOffset = 0;
    int validCount = 0;
    bool dirty = false;
};

} // namespace Velk
