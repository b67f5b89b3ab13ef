// The engine's byte streams. Sizes and positions are 32-bit signed, so a
// stream holds less than 2 GiB. Reads at the end of the data return short
// counts, false or 0xFF; misuse and failing devices are reported as panics.
#pragma once

#include <cstdint>
#include <istream>

namespace Velk
{

class Stream
{
public:
    enum SeekOrigin
    {
        SEEK_FROM_START = 0,
        SEEK_FROM_CURRENT = 1,
        SEEK_FROM_END = 2,
    };

    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    virtual int GetSize() = 0;
    virtual void SetSize(int size) = 0;
    virtual int GetPosition() = 0;
    virtual bool IsEof();
    // Returns the new position.
    virtual int Seek(int offset, int origin) = 0;
    // Bytes read; without `advance` the position stays (a peek).
    virtual int Read(void* buffer, int count, bool advance = true) = 0;
    virtual bool ReadByte(uint8_t& value);
    virtual bool PeekByte(uint8_t& value);
    // The next byte, or 0xFF at the end.
    virtual uint8_t GetChar();
    virtual uint8_t PeekChar();
    virtual void Write(const void* buffer, int count) = 0;
    virtual void WriteByte(uint8_t value);
    virtual void Flush();
    // Appends up to `count` bytes from the source's position on; the
    // source's position is left where it was. With `rewind` this stream is
    // sought back to its start afterwards.
    virtual void CopyFrom(std::istream& source, int count, bool rewind);
    virtual void CopyFrom(Stream& source, int count, bool rewind);
};

} // namespace Velk
