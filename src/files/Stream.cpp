/*
 * Provides the default byte-level helpers of Stream on top of the abstract Read, Write and Seek
 * that subclasses supply. It also copies data in 32 KiB chunks from another Stream or from a
 * standard input stream. Both copies first measure what is left in the source, so count only caps
 * the copy, and both put the source's position back.
 */
#include "files/Stream.hpp"

#include "core/Failure.hpp"

#include <algorithm>
#include <memory>

namespace Velk
{

namespace
{
constexpr int kCopyChunk = 32768;
}

bool Stream::IsEof()
{
    return GetPosition() >= GetSize();
}

bool Stream::ReadByte(uint8_t& value)
{
    return Read(&value, 1, true) == 1;
}

bool Stream::PeekByte(uint8_t& value)
{
    return Read(&value, 1, false) == 1;
}

uint8_t Stream::GetChar()
{
    uint8_t value;
    // A stored 0xFF byte reads the same as the end of the data; ReadByte tells the two apart.
    return ReadByte(value) ? value : 0xFF;
}

uint8_t Stream::PeekChar()
{
    uint8_t value;
    return PeekByte(value) ? value : 0xFF;
}

void Stream::WriteByte(uint8_t value)
{
    Write(&value, 1);
}

void Stream::Flush() {}

void Stream::CopyFrom(Stream& source, int count, bool rewind)
{
    const int start = source.GetPosition();
    // The count is clipped to the bytes after the position: size 100 at position 40 with count
    // 1000 copies 60. A negative count copies nothing.
    count = std::min(count, source.GetSize() - start);
    auto chunk = std::make_unique<uint8_t[]>(kCopyChunk);
    while (count > 0)
    {
        const int piece = std::min(count, kCopyChunk);
        if (source.Read(chunk.get(), piece, true) != piece)
        {
            // Both positions are put back before the panic, just as on success.
            source.Seek(start, SEEK_FROM_START);
            if (rewind)
                Seek(0, SEEK_FROM_START);
            VELK_PANIC("Failed to copy data from stream");
        }
        Write(chunk.get(), piece);
        count -= piece;
    }
    source.Seek(start, SEEK_FROM_START);
    if (rewind)
        Seek(0, SEEK_FROM_START);
}

void Stream::CopyFrom(std::istream& source, int count, bool rewind)
{
    const std::streampos start = source.tellg();
    if (source.fail() || start < 0)
        VELK_PANIC("Failed to copy data from stream");
    // An istream has no size query, so seeking to the end measures its length; the start is then
    // sought back.
    source.seekg(0, std::ios::end);
    const std::streampos end = source.tellg();
    if (source.fail() || end < 0)
        VELK_PANIC("Failed to copy data from stream");
    source.seekg(start);

    // The source goes back to where it was however the copy ends.
    struct Restore
    {
        std::istream& stream;
        std::streampos position;
        ~Restore()
        {
            // clear() comes first because seekg does nothing while failbit is set, as it is after
            // a failed read.
            stream.clear();
            stream.seekg(position);
        }
    } restore{source, start};

    // The count is kept in 64 bits because end - start may exceed an int. A negative count leaves
    // nothing to copy.
    int64_t remaining = std::min<int64_t>(count, static_cast<int64_t>(end - start));
    auto chunk = std::make_unique<char[]>(kCopyChunk);
    while (remaining >= 1)
    {
        const int piece = static_cast<int>(std::min<int64_t>(remaining, kCopyChunk));
        source.read(chunk.get(), piece);
        if (source.fail())
        {
            if (rewind)
                Seek(0, SEEK_FROM_START);
            VELK_PANIC("Failed to copy data from stream");
        }
        Write(chunk.get(), piece);
        remaining -= piece;
    }
    if (rewind)
        Seek(0, SEEK_FROM_START);
}

} // namespace Velk
