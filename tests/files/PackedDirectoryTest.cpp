// Reading packed directories: every damaged bundle of the fixture folder is
// reported with the engine's panic, never read past or trusted.
#include "files/PackedDirectory.hpp"

#include "BundleTestSupport.hpp"
#include "core/MemoryManager.hpp"
#include "files/FileSystem.hpp"
#include "files/PackedBundle.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Velk;
using testing::HasSubstr;
using Testing::PanicOf;

// What each file of tests/data/bundles/malformed must report. A file added to
// the folder without a line here fails the test.
const std::map<std::string, std::string> kReports = {
    {"empty.dat", "Unable to read packed bundle header"},
    {"truncated-header.dat", "Unable to read packed bundle header"},
    {"wrong-signature.dat", "Invalid bundle signature"},
    {"directory-offset-past-end.dat", ": directory offset 4096 lies outside the file (103 bytes)"},
    {"directory-offset-in-header.dat", ": directory offset 8 lies inside the header"},
    {"entry-count-larger-than-file.dat", ": 268435456 entries do not fit in the file (103 bytes)"},
    {"truncated-directory.dat", ": 3 entries do not fit in the file (55 bytes)"},
    {"truncated-names.dat", ": a names area of 16 bytes does not fit in the file (99 bytes)"},
    {"names-size-larger-than-file.dat",
     ": a names area of 2147483647 bytes does not fit in the file (103 bytes)"},
    {"names-unterminated.dat", ": the names area does not end with a terminator"},
    {"name-offset-outside-names.dat",
     ": entry 0 has its name at offset 200, outside the names area (16 bytes)"},
    {"data-past-end.dat",
     ": the data of \"a.txt\" (offset 20, 100000 bytes) lies outside the file (103 bytes)"},
    {"data-offset-wraps.dat",
     ": the data of \"a.txt\" (offset 4294967280, 32 bytes) lies outside the file (103 bytes)"},
    {"directory-entry-data-past-end.dat",
     ": the data of \"d\" (offset 50, 1000 bytes) lies outside the file (103 bytes)"},
};

// Reports of damage name the file.
std::string ExpectedReport(const std::string& path, const std::string& name)
{
    const std::string& report = kReports.at(name);
    return report[0] == ':' ? "Damaged packed bundle " + path + report : report;
}

TEST(PackedDirectory, DamagedBundlesAreReported)
{
    const std::filesystem::path folder = Testing::TestDataPath("bundles/malformed");
    size_t checked = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder))
    {
        const std::string name = item.path().filename().string();
        ASSERT_TRUE(kReports.count(name)) << name << " has no expected report";
        const std::string path = item.path().string();
        EXPECT_THAT(PanicOf([&] { PackedBundle bundle(path, FILE_OPEN_READ); }),
                    HasSubstr(ExpectedReport(path, name)))
            << name;

        // Opened for writing, the damage is found before anything is cut.
        const std::string copy = (std::filesystem::temp_directory_path() / name).string();
        std::filesystem::copy_file(item.path(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_NE(PanicOf([&] { PackedBundle bundle(copy, FILE_OPEN_WRITE); }), "") << name;
        EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(item.path()));
        std::filesystem::remove(copy);
        ++checked;
    }
    EXPECT_EQ(checked, kReports.size());
    // Nothing stays open after a report.
    EXPECT_EQ(FileSystem::GetInstance()->GetHandleTable().First(), nullptr);
}

TEST(PackedDirectory, EveryTruncationIsReported)
{
    const std::string bytes = Testing::ReadTestData("bundles/small.dat");
    ASSERT_EQ(bytes.size(), 103u);
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        auto readAt = [&](uint64_t offset, void* buffer, uint64_t count)
        {
            if (offset + count > size)
                return false;
            std::memcpy(buffer, bytes.data() + offset, count);
            return true;
        };
        PackedDirectory directory;
        EXPECT_NE(PanicOf([&] { directory.Load("small.dat", size, false, readAt); }), "")
            << "cut at " << size;
        EXPECT_TRUE(directory.GetEntries().empty());
    }

    PackedDirectory directory;
    auto readAll = [&](uint64_t offset, void* buffer, uint64_t count)
    {
        std::memcpy(buffer, bytes.data() + offset, count);
        return true;
    };
    const PackedHeader header = directory.Load("small.dat", bytes.size(), true, readAll);
    EXPECT_EQ(header.directoryOffset, 31u);
    ASSERT_EQ(directory.GetEntries().size(), 3u);
    EXPECT_STREQ(directory.NameOf(directory.GetEntries()[2]), "d/b.txt");
    std::vector<uint8_t> encoded = directory.Encode();
    EXPECT_EQ(std::string(encoded.begin(), encoded.end()), bytes.substr(31));
}

// Data that runs into the directory is fine to read, but not to rewrite:
// opening for writing cuts the file at the directory.
TEST(PackedDirectory, RewritingNeedsTheDataBeforeTheDirectory)
{
    std::string bytes = Testing::ReadTestData("bundles/small.dat");
    bytes[0x4B] = 8; // the size of d/b.txt: 6 -> 8, into the directory
    auto readAt = [&](uint64_t offset, void* buffer, uint64_t count)
    {
        std::memcpy(buffer, bytes.data() + offset, count);
        return true;
    };
    PackedDirectory reading;
    EXPECT_EQ(PanicOf([&] { reading.Load("small.dat", bytes.size(), false, readAt); }), "");
    PackedDirectory rewriting;
    EXPECT_THAT(PanicOf([&] { rewriting.Load("small.dat", bytes.size(), true, readAt); }),
                HasSubstr("Damaged packed bundle small.dat: the data of \"d/b.txt\" (offset 25, "
                          "8 bytes) lies outside the data area (31 bytes)"));
}

// A bundle file whose directory lists the names in the order given, as
// another tool might write it; each file holds its own name.
std::string BundleInOrder(const std::vector<std::string>& order)
{
    auto word = [](std::string& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(char(value >> (8 * i)));
    };
    std::string data, names, entries;
    for (const std::string& name : order)
    {
        word(entries, 0);
        word(entries, uint32_t(kPackedHeaderSize + data.size()));
        word(entries, uint32_t(name.size()));
        word(entries, uint32_t(names.size()));
        data += name;
        names += name + '\0';
    }
    std::string bytes;
    word(bytes, kPackedSignature);
    word(bytes, kPackedVersion);
    word(bytes, uint32_t(kPackedHeaderSize + data.size()));
    word(bytes, 0);
    word(bytes, 0);
    bytes += data;
    word(bytes, uint32_t(order.size()));
    bytes += entries;
    word(bytes, uint32_t(names.size()));
    return bytes + names;
}

// Whatever order a directory was written in, every name a listing shows can
// be found; names that differ only in letter case cannot both be found, so
// such a directory is damaged.
TEST(PackedDirectory, ForeignOrderIsSortedAndDuplicatesAreReported)
{
    struct
    {
        std::vector<std::string> order;
        const char* report; // null: loads
    } cases[] = {
        {{"b.txt", "a.txt", "C.txt", "a"}, nullptr},
        {{"z/y.txt", "Z", "m.txt"}, nullptr},
        {{"a.txt", "b.txt", "A.TXT"}, "two entries are named \"A.TXT\""},
        {{"same", "same"}, "two entries are named \"same\""},
    };
    for (const auto& c : cases)
    {
        const std::string bytes = BundleInOrder(c.order);
        auto readAt = [&](uint64_t offset, void* buffer, uint64_t count)
        {
            std::memcpy(buffer, bytes.data() + offset, count);
            return true;
        };
        PackedDirectory directory;
        const std::string report =
            PanicOf([&] { directory.Load("foreign.dat", bytes.size(), false, readAt); });
        if (c.report)
        {
            EXPECT_THAT(report,
                        HasSubstr(std::string("Damaged packed bundle foreign.dat: ") + c.report))
                << c.order[0];
            continue;
        }
        EXPECT_EQ(report, "") << c.order[0];
        std::vector<std::string> listed;
        directory.List(listed, "", FIND_FILE_DIRECTORY, true);
        EXPECT_EQ(listed.size(), c.order.size());
        for (const std::string& name : listed)
        {
            const PackedEntry* entry = directory.Find(name);
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_EQ(bytes.substr(entry->dataOffset, entry->size), name);
        }
    }
}

// Loads a directory whose names area claims 2 GiB of a file that claims 3 GiB,
// in a process that may map only 256 MiB more than it has; exits with 0 when
// the damaged entry is reported before the names area is allocated.
[[noreturn]] void LoadWithLittleRoom()
{
    std::string bytes = BundleInOrder({"a.txt"});
    // The entry's name offset lies beyond the names area, which claims 2 GiB.
    const size_t directory = kPackedHeaderSize + 5;
    for (int i = 0; i < 4; ++i)
    {
        bytes[directory + 4 + 12 + i] = char(0xF0u >> (8 * i) | (i ? 0xFF : 0));
        bytes[directory + 4 + 16 + i] = char(i == 3 ? 0x7F : 0xFF);
    }
    auto readAt = [&](uint64_t offset, void* buffer, uint64_t count)
    {
        // The names area is not there to read; the header and entries are.
        if (offset + count <= bytes.size())
            std::memcpy(buffer, bytes.data() + offset, count);
        return true;
    };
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
    rlimit space;
    space.rlim_cur = space.rlim_max =
        rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    setrlimit(RLIMIT_AS, &space);
    PackedDirectory loaded;
    std::string report;
    try
    {
        loaded.Load("claims.dat", uint64_t(3) << 30, false, readAt);
    }
    catch (const Exception::Panic& panic)
    {
        report = panic.what();
    }
    std::_Exit(report.find("outside the names area (2147483647 bytes)") != std::string::npos ? 0
                                                                                             : 1);
}

TEST(PackedDirectoryDeathTest, EntriesAreCheckedBeforeTheNamesAreaIsAllocated)
{
    EXPECT_EXIT(LoadWithLittleRoom(), testing::ExitedWithCode(0), "");
}

} // namespace
