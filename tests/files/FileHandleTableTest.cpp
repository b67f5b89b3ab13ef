#include "files/FileHandleTable.hpp"

#include "core/Exception.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Velk::FileHandleRecord;
using Velk::FileHandleTable;

const void* Address(uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

TEST(FileHandleTable, BucketFoldsTheAddress)
{
    struct
    {
        uintptr_t address;
        int bucket;
    } cases[] = {
        // k = (0x1234 ^ 0x5678) = 0x444C; 0x4C ^ 0x44 = 0x08.
        {0x12345678, 0x08},
        // The two low bits do not count.
        {0x1234567B, 0x08},
        {0x0, 0x00},
        // k = 0xFFFF ^ 0xFFFC = 0x0003.
        {0xFFFFFFFC, 0x03},
        // Only the low 16 bits of the fold are used, so the high half of a
        // 64-bit address reaches the bucket through the shift alone.
        {0x00007F0000010000, 0x01},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileHandleTable::BucketOf(Address(c.address)), c.bucket) << std::hex << c.address;
}

// Records that share one bucket, taken from a block big enough to hold some.
std::vector<FileHandleRecord*> SameBucket(std::vector<FileHandleRecord>& block, size_t count)
{
    std::vector<FileHandleRecord*> chosen;
    const int bucket = FileHandleTable::BucketOf(&block[0]);
    for (auto& record : block)
    {
        if (FileHandleTable::BucketOf(&record) == bucket && chosen.size() < count)
            chosen.push_back(&record);
    }
    return chosen;
}

TEST(FileHandleTable, UnlinkingAnyRecordOfAChainKeepsTheOthers)
{
    std::vector<FileHandleRecord> block(8192);
    std::vector<FileHandleRecord*> records = SameBucket(block, 3);
    ASSERT_EQ(records.size(), 3u);

    // Unlink the middle, the head and the tail of a three-record chain.
    for (size_t victim = 0; victim < 3; ++victim)
    {
        FileHandleTable table;
        for (FileHandleRecord* record : records)
            table.Register(record);
        table.Unregister(records[victim]);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(table.IsValid(records[i]), i != victim) << "victim " << victim;
        for (size_t i = 0; i < 3; ++i)
        {
            if (i != victim)
                table.Unregister(records[i]);
        }
        EXPECT_EQ(table.First(), nullptr);
    }
}

TEST(FileHandleTable, OnlyTheExactAddressIsValid)
{
    FileHandleTable table;
    FileHandleRecord record;
    FileHandleRecord stranger;
    EXPECT_FALSE(table.IsValid(&record));
    table.Register(&record);
    EXPECT_TRUE(table.IsValid(&record));
    EXPECT_FALSE(table.IsValid(&stranger));
    EXPECT_FALSE(table.IsValid(reinterpret_cast<const char*>(&record) + 1));
    EXPECT_FALSE(table.IsValid(nullptr));
    EXPECT_EQ(table.First(), &record);
    table.Unregister(&record);
    EXPECT_FALSE(table.IsValid(&record));
}

TEST(FileHandleTable, FirstScansTheBucketsInOrder)
{
    std::vector<FileHandleRecord> block(4096);
    FileHandleTable table;
    FileHandleRecord* lowest = nullptr;
    for (auto& record : block)
    {
        table.Register(&record);
        if (!lowest || FileHandleTable::BucketOf(&record) < FileHandleTable::BucketOf(lowest))
            lowest = &record;
    }
    ASSERT_NE(table.First(), nullptr);
    EXPECT_EQ(FileHandleTable::BucketOf(table.First()), FileHandleTable::BucketOf(lowest));
    for (auto& record : block)
        table.Unregister(&record);
    EXPECT_EQ(table.First(), nullptr);
}

TEST(FileHandleTable, UnregisteringAStrangerIsAnAssertionFailure)
{
    FileHandleTable table;
    FileHandleRecord record;
    EXPECT_THROW(table.Unregister(&record), Velk::Exception::Assertion);
    // The table's lock was released on the way out.
    table.Register(&record);
    EXPECT_TRUE(table.IsValid(&record));
    table.Unregister(&record);
}

} // namespace
