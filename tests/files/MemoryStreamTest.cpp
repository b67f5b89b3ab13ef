/*
 * Checks the in-memory stream against worked numbers: the capacity a size gets and how auto-resize
 * grows it, reads that do or do not advance, seeks that clamp or extend, size changes that move
 * the position, and copies from another stream or a standard stream that leave the source position
 * alone. Misuse is checked through the panic or assertion thrown and the text printed to standard
 * error, which is captured before the throwing call.
 */
#include "files/MemoryStream.hpp"
#include "core/Exception.hpp"

#include <gtest/gtest.h>
#include <sstream>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

using Velk::MemoryStream;
using Velk::Stream;

// The cases fit a rule of at least 512 spare bytes rounded up to whole KiB: 513 + 512 = 1025
// rounds to 2048, while 1536 + 512 = 2048 stays.
TEST(MemoryStream, CapacityLeavesRoomInWholeKiB)
{
    struct
    {
        int size;
        int capacity;
    } cases[] = {{0, 1024}, {100, 1024}, {512, 1024}, {513, 2048}, {1536, 2048}, {1537, 3072}};
    for (auto c : cases)
        EXPECT_EQ(MemoryStream(c.size, 0).GetCapacity(), c.capacity) << c.size;
}

TEST(MemoryStream, WritingPastTheEndWithoutGrowthPanics)
{
    MemoryStream stream(100, MemoryStream::MEMORY_STREAM_ZERO_INITIAL);
    char bytes[100] = {};
    stream.Write(bytes, 100);
    CaptureStderr();
    EXPECT_THROW(stream.WriteByte(1), Velk::Exception::Panic);
    EXPECT_NE(GetCapturedStderr().find("Failed to write data to MemoryStream: end of stream "
                                       "reached, and auto resize is not allowed"),
              std::string::npos);
}

TEST(MemoryStream, GrowthRule)
{
    // 600 bytes of capacity: the next growth doubles.
    MemoryStream stream(nullptr, 0, MemoryStream::MEMORY_STREAM_AUTO_RESIZE);
    stream.SetSize(600);
    ASSERT_EQ(stream.GetCapacity(), 600);
    stream.Seek(0, Stream::SEEK_FROM_END);
    stream.WriteByte(7);
    EXPECT_EQ(stream.GetSize(), 601);
    EXPECT_EQ(stream.GetCapacity(), 1200);

    // Small streams jump to 1 KiB; very large requests take what they need.
    MemoryStream small(nullptr, 0, MemoryStream::MEMORY_STREAM_AUTO_RESIZE);
    small.WriteByte(1);
    EXPECT_EQ(small.GetCapacity(), 1024);
    std::string big(5000, 'x');
    // Writing 5000 bytes at position 1 needs 5001, more than the 2048 a doubling of 1024 gives, so
    // the capacity becomes exactly 5001.
    small.Write(big.data(), 5000);
    EXPECT_EQ(small.GetCapacity(), 5001);
}

TEST(MemoryStream, ReadsPeeksAndEnd)
{
    MemoryStream stream("hello", 5, 0);
    char buffer[8] = {};
    // Passing false reads without moving the position, so the next read starts again at 'h'.
    EXPECT_EQ(stream.Read(buffer, 3, false), 3);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.Read(buffer, 3), 3);
    EXPECT_EQ(stream.Read(buffer, 10), 2);
    // The last read put "lo" over "he", and the third 'l' is left from the first read.
    EXPECT_STREQ(buffer, "lol");
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.GetChar(), 0xFF);
    EXPECT_EQ(stream.PeekChar(), 0xFF);
    uint8_t byte;
    EXPECT_FALSE(stream.ReadByte(byte));
}

TEST(MemoryStream, SeekRules)
{
    MemoryStream fixed("abcdef", 6, 0);
    // Without auto-resize, seeks clamp to [0, size]: -3 from the start gives 0, and 4 + 10 from
    // the current position gives 6.
    EXPECT_EQ(fixed.Seek(-3, Stream::SEEK_FROM_START), 0);
    EXPECT_EQ(fixed.Seek(-2, Stream::SEEK_FROM_END), 4);
    EXPECT_EQ(fixed.Seek(10, Stream::SEEK_FROM_CURRENT), 6);

    MemoryStream growing(nullptr, 0,
                         MemoryStream::MEMORY_STREAM_AUTO_RESIZE |
                             MemoryStream::MEMORY_STREAM_ZERO_GROWTH);
    // With auto-resize, seeking past the end grows the stream to that position, and ZERO_GROWTH
    // makes the gap read as ten zeros before the 'z'.
    EXPECT_EQ(growing.Seek(10, Stream::SEEK_FROM_START), 10);
    EXPECT_EQ(growing.GetSize(), 10);
    growing.WriteByte('z');
    growing.Seek(0, Stream::SEEK_FROM_START);
    char buffer[11];
    ASSERT_EQ(growing.Read(buffer, 11), 11);
    EXPECT_EQ(std::string(buffer, 11), std::string(10, '\0') + "z");
}

TEST(MemoryStream, SetSizeClampsThePosition)
{
    MemoryStream stream("abcdef", 6, MemoryStream::MEMORY_STREAM_ZERO_GROWTH);
    stream.Seek(5, Stream::SEEK_FROM_START);
    // Shrinking below the position pulls it back to the new size and cuts the capacity to match;
    // growing again fills the new bytes with zeros, and a negative size becomes 0.
    stream.SetSize(2);
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(stream.GetCapacity(), 2);
    stream.SetSize(4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), 4),
              std::string("ab\0\0", 4));
    stream.SetSize(-5);
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(MemoryStream, NullSourceWithASizeIsAnAssertion)
{
    CaptureStderr();
    EXPECT_THROW(MemoryStream(nullptr, 4, 0), Velk::Exception::Assertion);
    EXPECT_NE(GetCapturedStderr().find("Velk::MemoryStream.MemoryStream(): copyFrom is NULL"),
              std::string::npos);
}

TEST(StreamCopy, FromAnotherStreamKeepsTheSourcePosition)
{
    std::string text(70000, 'q');
    text[0] = 'A';
    text.back() = 'Z';
    MemoryStream source(text.data(), static_cast<int>(text.size()), 0);
    source.Seek(1, Stream::SEEK_FROM_START);
    MemoryStream target;
    // With true, the target is rewound to 0 and the source keeps position 1; the copy stops at the
    // source's end, so 70000 - 1 bytes arrive and 'Z' lands at 69998.
    target.CopyFrom(source, 1000000, true);
    EXPECT_EQ(source.GetPosition(), 1);
    EXPECT_EQ(target.GetSize(), 69999);
    EXPECT_EQ(target.GetPosition(), 0);
    EXPECT_EQ(target.GetData()[69998], 'Z');

    MemoryStream partial;
    source.Seek(0, Stream::SEEK_FROM_START);
    // With false, the target is left at the end of what was written.
    partial.CopyFrom(source, 3, false);
    EXPECT_EQ(partial.GetPosition(), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(partial.GetData()), 3), "Aqq");
}

TEST(StreamCopy, FromAStandardStream)
{
    std::istringstream source("0123456789");
    source.seekg(4);
    MemoryStream target;
    target.CopyFrom(source, 100, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.GetData()), target.GetSize()),
              "456789");
    EXPECT_EQ(source.tellg(), 4);
    EXPECT_EQ(target.GetPosition(), 0);
}

} // namespace
