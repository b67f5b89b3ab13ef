// A stream over bytes in memory, optionally growing as it is written.
#pragma once

#include "files/Stream.hpp"

namespace Velk
{

class MemoryStream : public Stream
{
public:
    enum Flags
    {
        // Writing or seeking past the end grows the stream.
        MEMORY_STREAM_AUTO_RESIZE = 0x1,
        // The bytes of the initial size start as zeros.
        MEMORY_STREAM_ZERO_INITIAL = 0x2,
        // Bytes exposed by growth start as zeros.
        MEMORY_STREAM_ZERO_GROWTH = 0x4,
    };

    // A copy of `size` bytes.
    MemoryStream(const void* copyFrom, int size, int flags);
    // `size` bytes (uninitialised unless MEMORY_STREAM_ZERO_INITIAL) with
    // room for about 512 more.
    explicit MemoryStream(int size = 0, int flags = MEMORY_STREAM_AUTO_RESIZE);
    ~MemoryStream() override;

    int GetSize() override { return size; }
    void SetSize(int size) override;
    int GetPosition() override { return position; }
    bool IsEof() override { return position == size; }
    int Seek(int offset, int origin) override;
    int Read(void* buffer, int count, bool advance = true) override;
    void Write(const void* buffer, int count) override;
    void WriteByte(uint8_t value) override;

    const uint8_t* GetData() const { return data; }
    uint8_t* GetData() { return data; }
    int GetCapacity() const { return capacity; }

private:
    // Grows the capacity to hold at least `required` bytes.
    void Reserve(int required);
    void Resize(int newCapacity);

    int flags;
    uint8_t* data = nullptr;
    int capacity = 0;
    int size = 0;
    int position = 0;
};

} // namespace Velk
