#include "files/DataUtils.hpp"
#include "core/Exception.hpp"
#include "core/MemoryManager.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

TEST(Compress, LengthPrefixThenZlibStream)
{
    std::string packed = Velk::Compress("abc");
    ASSERT_GE(packed.size(), 6u);
    EXPECT_EQ(packed.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
    // A zlib header: deflate with a 32 KiB window, check bits valid.
    EXPECT_EQ(static_cast<unsigned char>(packed[4]), 0x78);
    EXPECT_EQ(
        ((static_cast<unsigned char>(packed[4]) << 8) | static_cast<unsigned char>(packed[5])) % 31,
        0);
    EXPECT_EQ(Velk::Uncompress(packed), "abc");
}

TEST(Compress, RoundTrips)
{
    std::string binary;
    for (int i = 0; i < 100000; ++i)
        binary.push_back(static_cast<char>((i * 7919) >> 3));
    for (const std::string& data : {std::string(), std::string("x"), binary})
        EXPECT_EQ(Velk::Uncompress(Velk::Compress(data)), data);
}

TEST(Compress, DamagedInputPanics)
{
    std::string packed = Velk::Compress("some text that compresses");
    std::string wrongSize = packed;
    wrongSize[0] = static_cast<char>(wrongSize[0] + 1);
    std::string huge = packed;
    huge[3] = '\x7F';
    const std::string cases[] = {"", "\x01\x00", wrongSize, packed.substr(0, packed.size() - 3),
                                 huge};
    CaptureStderr();
    for (const std::string& bad : cases)
        EXPECT_THROW(Velk::Uncompress(bad), Velk::Exception::Panic);
    EXPECT_NE(GetCapturedStderr().find("Uncompress error!"), std::string::npos);
}

// Uncompresses data in a process that may map only half a gigabyte more
// than it has; exits with 0 when that ends in the engine's report.
[[noreturn]] void UncompressWithLittleRoom(const std::string& data)
{
    // The memory manager reserves its arena on first use, as a running
    // program does at start; the limit below counts what is mapped now.
    Velk::MemoryManager::Deallocate(Velk::MemoryManager::Allocate(16));
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(512) << 20);
    rlimit space;
    space.rlim_cur = limit;
    space.rlim_max = limit;
    setrlimit(RLIMIT_AS, &space);
    try
    {
        Velk::Uncompress(data);
    }
    catch (const Velk::Exception::Panic&)
    {
        std::_Exit(0);
    }
    catch (...)
    {
        std::_Exit(2);
    }
    std::_Exit(1);
}

// A few megabytes that claim gigabytes are refused with the report, without
// ever holding the claimed size: the test runs in a process that cannot map
// more than half a gigabyte beyond what it already has.
TEST(CompressDeathTest, ClaimedSizeIsNeverAllocatedBeforeTheDataShowsIt)
{
    std::string stream = Velk::Compress(std::string(1000, 'x'));
    struct
    {
        const char* name;
        std::string data;
    } cases[] = {
        // A short stream, then bytes that are not part of it.
        {"junk after the stream", stream + std::string(3u << 20, '\x55')},
        // A stream cut short of what it claims.
        {"cut stream", stream.substr(0, stream.size() - 8) + std::string(3u << 20, '\0')},
        // Random bytes: no zlib stream at all.
        {"no stream", std::string("\x00\x00\x00\xC0", 4) + std::string(3u << 20, '\x13')},
    };
    for (auto& c : cases)
    {
        // About 3 GB claimed, within what 3 MB could inflate to.
        c.data[0] = '\0';
        c.data[1] = '\0';
        c.data[2] = '\0';
        c.data[3] = '\xC0';
        EXPECT_EXIT(UncompressWithLittleRoom(c.data), testing::ExitedWithCode(0), "") << c.name;
    }
}

TEST(Base64, KnownEncodings)
{
    struct
    {
        std::string data;
        std::string text;
    } cases[] = {
        {"", ""},          {"abc", "YWJj\r\n"},          {"ab", "YWI=\r\n"},
        {"a", "YQ==\r\n"}, {"\xFF\xFE\xFD", "//79\r\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Velk::EncodeBase64(c.data), c.text);
        EXPECT_EQ(Velk::DecodeBase64(c.text), c.data);
    }
}

TEST(Base64, LinesOf72Characters)
{
    std::string data(54, 'x');
    std::string text = Velk::EncodeBase64(data);
    EXPECT_EQ(text.size(), 74u);
    EXPECT_EQ(text.substr(72), "\r\n");

    std::string longer = Velk::EncodeBase64(std::string(55, 'x'));
    EXPECT_EQ(longer.substr(72, 2), "\r\n");
    EXPECT_EQ(longer.substr(74), "eA==\r\n");
}

TEST(Base64, DecodingSkipsWhatIsNotInTheAlphabet)
{
    EXPECT_EQ(Velk::DecodeBase64("YW\r\nJj \n"), "abc");
    EXPECT_EQ(Velk::DecodeBase64("YQ==YWI="), "aab");
}

TEST(Base64, ZipRoundTrip)
{
    std::string text = "Save game: level 3, 1200 coins, \"hero\" at [10 20]\n";
    std::string packed = Velk::ZipToBase64(text);
    EXPECT_EQ(packed.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=\r\n"),
              std::string::npos);
    EXPECT_EQ(Velk::UnzipFromBase64(packed), text);
}

} // namespace
