/*
 * Tests FileStream on files of a scratch directory that SetUp mounts into the shared bundle system
 * and TearDown unmounts again. The cases cover reads and seeks clamped at the ends, byte reads
 * across the read buffer, which writes wait in the buffer and which reach the file at once, and
 * reading back writes that are not yet flushed. They also cover growing a file by seeking or
 * SetSize, the buffer size rule, and the panics that misuse raises. Digits produces content in
 * which each byte shows its own position.
 */
#include "files/FileStream.hpp"
#include "BundleTestSupport.hpp"
#include "core/Exception.hpp"
#include "files/BundleSystem.hpp"
#include "files/DataUtils.hpp"

#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

// Streams over files of a scratch directory mounted as the game's data.
class FileStreamTest : public ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        BundleSystem::GetInstance()->MountDirectory(directory.string());
    }

    void TearDown() override
    {
        BundleSystem::GetInstance()->Unmount(directory.string());
        ScratchDirectoryTest::TearDown();
    }

    // Digit i is '0' + i % 10, so Digits(12) is "012345678901" and any offset can be checked by
    // its digit.
    static std::string Digits(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text.push_back(static_cast<char>('0' + i % 10));
        return text;
    }

    // Catches any Velk::Exception::Generic and hides stderr while the action runs. It returns "no
    // failure" when nothing is thrown, so a later find on the result fails instead of matching.
    template <class Action>
    static std::string PanicOf(Action action)
    {
        CaptureStderr();
        std::string report = "no failure";
        try
        {
            action();
        }
        catch (const Velk::Exception::Generic& failure)
        {
            report = failure.what();
        }
        GetCapturedStderr();
        return report;
    }
};

TEST_F(FileStreamTest, ReadsNearTheEndReturnWhatIsLeft)
{
    WriteText("data.bin", Digits(100));
    FileStream stream("data.bin", FILE_OPEN_READ);
    EXPECT_EQ(stream.GetSize(), 100);
    // Seek returns the new position, 100 - 5 = 95. The read of 10 then gets only the 5 bytes left,
    // "56789", and seeking to -3 from the start stops at 0.
    EXPECT_EQ(stream.Seek(-5, Stream::SEEK_FROM_END), 95);
    char buffer[10];
    EXPECT_EQ(stream.Read(buffer, 10), 5);
    EXPECT_EQ(std::string(buffer, 5), "56789");
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_EQ(stream.Seek(-3, Stream::SEEK_FROM_START), 0);
}

TEST_F(FileStreamTest, ByteReadsCrossBufferBoundaries)
{
    const std::string text = Digits(10000);
    WriteText("long.txt", text);
    FileStream stream("long.txt", FILE_OPEN_READ);
    std::string read;
    uint8_t byte;
    while (stream.PeekByte(byte))
    {
        ASSERT_TRUE(stream.ReadByte(byte));
        read.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(read, text);
    EXPECT_EQ(stream.GetChar(), 0xFF);

    // Large reads go straight to the caller; small ones after them still work.
    std::string big(6000, '\0');
    stream.Seek(1, Stream::SEEK_FROM_START);
    // Reading 6000 bytes from position 1 ends at 6001. Passing false reads the next 3 bytes
    // without moving the position, which stays at 6001.
    EXPECT_EQ(stream.Read(big.data(), 6000), 6000);
    EXPECT_EQ(big, text.substr(1, 6000));
    char small[3];
    EXPECT_EQ(stream.Read(small, 3, false), 3);
    EXPECT_EQ(std::string(small, 3), text.substr(6001, 3));
    EXPECT_EQ(stream.GetPosition(), 6001);
}

TEST_F(FileStreamTest, SmallWritesWaitInTheBufferLargeOnesGoStraightOut)
{
    {
        FileStream stream("buffered.txt", FILE_OPEN_WRITE | FILE_CREATE_ALWAYS);
        // A write-only stream gets a 16384-byte buffer. The 200 bytes wait in it, so the file is
        // still empty on disk while GetSize already counts them.
        EXPECT_EQ(stream.GetBufferCapacity(), 16384);
        stream.Write(std::string(100, 'a').data(), 100);
        stream.Write(std::string(100, 'b').data(), 100);
        EXPECT_EQ(std::filesystem::file_size("buffered.txt"), 0u);
        EXPECT_EQ(stream.GetSize(), 200);
        stream.Flush();
        EXPECT_EQ(std::filesystem::file_size("buffered.txt"), 200u);
        // This byte, written after the flush, reaches the file when the stream is destroyed at the
        // end of the block.
        stream.WriteByte('c');
    }
    EXPECT_EQ(ReadText("buffered.txt"), std::string(100, 'a') + std::string(100, 'b') + "c");

    FileStream direct("direct.bin", FILE_OPEN_WRITE | FILE_CREATE_ALWAYS);
    const std::string big = Digits(20000);
    // 20000 bytes exceed the 16384-byte buffer, so they reach the file without a Flush.
    direct.Write(big.data(), 20000);
    EXPECT_EQ(std::filesystem::file_size("direct.bin"), 20000u);
}

TEST_F(FileStreamTest, WritesReadBackBeforeAndAfterFlushing)
{
    FileStream stream("mixed.txt", FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_CREATE_ALWAYS);
    // A read-write stream gets a 4096-byte buffer. The overwrite at offset 6 reads back as "hello
    // World" before anything is flushed.
    EXPECT_EQ(stream.GetBufferCapacity(), 4096);
    stream.Write("hello world", 11);
    stream.Seek(6, Stream::SEEK_FROM_START);
    stream.Write("W", 1);
    stream.Seek(0, Stream::SEEK_FROM_START);
    char buffer[11];
    ASSERT_EQ(stream.Read(buffer, 11), 11);
    EXPECT_EQ(std::string(buffer, 11), "hello World");
    stream.Flush();
    EXPECT_EQ(ReadText("mixed.txt"), "hello World");
}

TEST_F(FileStreamTest, SeekingPastTheEnd)
{
    WriteText("short.txt", "abc");
    {
        FileStream reader("short.txt", FILE_OPEN_READ);
        // A reader stops at the end, 3, while a writer may seek to 10; writing there fills bytes 3
        // to 9 with zeros.
        EXPECT_EQ(reader.Seek(10, Stream::SEEK_FROM_START), 3);
    }
    {
        FileStream writer("short.txt", FILE_OPEN_READ | FILE_OPEN_WRITE);
        EXPECT_EQ(writer.Seek(10, Stream::SEEK_FROM_START), 10);
        writer.Write("z", 1);
    }
    EXPECT_EQ(ReadText("short.txt"), std::string("abc") + std::string(7, '\0') + "z");
}

TEST_F(FileStreamTest, SetSizeCutsAndExtends)
{
    WriteText("sized.txt", "0123456789");
    {
        FileStream stream("sized.txt", FILE_OPEN_READ | FILE_OPEN_WRITE);
        stream.Seek(8, Stream::SEEK_FROM_START);
        // Cutting to 4 pulls the position back from 8 to 4; growing to 6 adds two zero bytes.
        stream.SetSize(4);
        EXPECT_EQ(stream.GetPosition(), 4);
        EXPECT_EQ(stream.GetSize(), 4);
        stream.SetSize(6);
    }
    EXPECT_EQ(ReadText("sized.txt"), std::string("0123\0\0", 6));
}

TEST_F(FileStreamTest, Misuse)
{
    WriteText("read-only.txt", "x");
    FileStream reader("read-only.txt", FILE_OPEN_READ);
    EXPECT_NE(PanicOf([&] { reader.Write("y", 1); })
                  .find("Velk::FileStream.Write(): Trying to write data to read-only stream"),
              std::string::npos);
    EXPECT_NE(PanicOf([&] { reader.WriteByte('y'); })
                  .find("Velk::FileStream.WriteByte(): Trying to write data to read-only stream"),
              std::string::npos);
    EXPECT_NE(PanicOf([&] { reader.SetSize(0); })
                  .find("Velk::FileStream.SetSize(): failed to set FileStream size because it "
                        "was created only for reading"),
              std::string::npos);
    EXPECT_NE(
        PanicOf([&] { reader.Read(nullptr, 1); }).find("Velk::FileStream.Read(): buffer is NULL"),
        std::string::npos);
    EXPECT_NE(
        PanicOf([] { FileStream missing("missing.txt", FILE_OPEN_READ); })
            .find("Failed to create file stream (\"missing.txt\"). File or directory not found"),
        std::string::npos);
}

TEST_F(FileStreamTest, BufferSizeRule)
{
    struct
    {
        int requested;
        int capacity;
    } cases[] = {{100, 512}, {1000, 512}, {2000, 1536}, {4096, 4096}, {5000, 4608}, {40000, 32768}};
    WriteText("any.txt", "x");
    for (auto c : cases)
    {
        FileStream stream("any.txt", FILE_OPEN_READ);
        stream.SetBufferSize(c.requested);
        EXPECT_EQ(stream.GetBufferCapacity(), c.capacity) << c.requested;
    }
}

TEST_F(FileStreamTest, ReadsFromAPackedBundle)
{
    WritePackedBundle("game.dat", {{"levels/one.txt", Digits(5000)}});
    // The package is mounted after the directory, so it answers first, and the name matches in any
    // case. It is unmounted here because TearDown removes only the directory.
    BundleSystem::GetInstance()->MountPackage((directory / "game.dat").string());
    EXPECT_EQ(LoadFileToString("Levels/One.txt"), Digits(5000));
    BundleSystem::GetInstance()->Unmount((directory / "game.dat").string());
}

TEST_F(FileStreamTest, WholeFileHelpers)
{
    SaveStringToFile("slot1.txt", "level 3");
    EXPECT_EQ(ReadText("slot1.txt"), "level 3");
    EXPECT_EQ(LoadFileToString("slot1.txt"), "level 3");
    // Saving an empty string leaves a file that loads back empty.
    SaveStringToFile("slot1.txt", "");
    EXPECT_EQ(LoadFileToString("slot1.txt"), "");
}

} // namespace
} // namespace Velk::Testing
