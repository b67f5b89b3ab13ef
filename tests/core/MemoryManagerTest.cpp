/*
 * Checks a multi-heap allocator. Private heaps come from CreateHeap and go with DestroyHeap, and
 * the size arithmetic below counts 8 bytes of overhead per block; blocks are split and merged, go
 * back to a pool's untouched tail, and grow in place into a free neighbour. AllocateQuick and
 * DeallocateQuick work through thread caches that ReleaseThreadCache or a thread's end empties,
 * and threads are bound to arenas whose figures add up in the default heap's. Death tests install
 * a fatal hook that ends the child with code 3 after a fault report naming the heap, and leak
 * tracking, which starts once per process, is tested in fresh processes.
 */
#include "core/MemoryManager.hpp"

#include "core/Exception.hpp"
#include "core/Failure.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Velk::MemoryHeap;
using Velk::MemoryManager;

namespace
{

// True when the address is a multiple of the given alignment.
bool AlignedTo(const void* pointer, uintptr_t alignment)
{
    return reinterpret_cast<uintptr_t>(pointer) % alignment == 0;
}

// A heap of its own, so that a test sees exactly the blocks it made. The
// first heap made while "SafeHeap" is the default becomes the default, and
// the whole process (this test program included) allocates from it through
// the global operators: so a main heap comes first, made once and kept, as
// the runner makes "Common".
class OwnHeap : public testing::Test
{
protected:
    void SetUp() override
    {
        // Static, so the main heap is made in the first SetUp only and never destroyed, and every
        // later test finds it as the default.
        static MemoryHeap* const mainHeap =
            MemoryManager::CreateHeap(3, 64 << 20, "TestMain", 16, Velk::HEAP_BEST_FIT, 20);
        ASSERT_EQ(MemoryManager::GetDefaultHeap(), mainHeap);
        // A fresh 4 MiB heap with 16-byte alignment for each test, so the figures the test reads
        // come from its own blocks only.
        heap = MemoryManager::CreateHeap(3, 4 << 20, "TestHeap", 16, Velk::HEAP_BEST_FIT, 20);
        ASSERT_NE(heap, nullptr);
    }
    void TearDown() override
    {
        // A null result from CheckHeap means no damage was found; the check runs before the heap
        // goes.
        EXPECT_EQ(MemoryManager::CheckHeap(heap), nullptr);
        MemoryManager::DestroyHeap(heap);
    }
    MemoryHeap* heap = nullptr;
};

TEST_F(OwnHeap, EdgeCases)
{
    struct Case
    {
        const char* name;
        bool (*holds)(MemoryHeap* heap);
    } cases[] = {
        {"Allocate(1) takes the smallest block, 16 bytes, 8 of them usable",
         [](MemoryHeap* heap)
         {
             void* block = MemoryManager::Allocate(1, heap);
             // 8 usable bytes in the smallest 16-byte block leave 8 for the overhead that the
             // other cases count too.
             bool holds = MemoryManager::GetBlockSize(block) == 8 && AlignedTo(block, 16);
             MemoryManager::Deallocate(block);
             return holds;
         }},
        {"Allocate(0) is null",
         [](MemoryHeap* heap) { return MemoryManager::Allocate(0, heap) == nullptr; }},
        {"two adjacent freed blocks are one block",
         [](MemoryHeap* heap)
         {
             void* first = MemoryManager::Allocate(200, heap);
             void* second = MemoryManager::Allocate(200, heap);
             void* keeper = MemoryManager::Allocate(200, heap); // keeps them off the tail
             MemoryManager::Deallocate(first);
             MemoryManager::Deallocate(second);
             // Only the merged block holds both: the same address comes back.
             const size_t both = 2 * (MemoryManager::GetBlockSize(keeper) + 8) - 8;
             // If a 200-byte request fills 200 usable bytes, both is 2 * 208 - 8 = 408, more than
             // either freed block holds alone.
             void* merged = MemoryManager::Allocate(both, heap);
             bool holds = merged == first && MemoryManager::CheckHeap(heap) == nullptr;
             MemoryManager::Deallocate(merged);
             MemoryManager::Deallocate(keeper);
             return holds;
         }},
        {"blocks freed at the end of a pool go back to its untouched tail",
         [](MemoryHeap* heap)
         {
             const size_t freeBefore = MemoryManager::GetHeapFreeSize(heap);
             // Freeing the later block first and then the earlier one lets the tail take both
             // back; the same free size and the same address show that nothing was left behind.
             void* first = MemoryManager::Allocate(5000, heap);
             void* second = MemoryManager::Allocate(5000, heap);
             MemoryManager::Deallocate(second);
             MemoryManager::Deallocate(first);
             void* again = MemoryManager::Allocate(5000, heap);
             MemoryManager::Deallocate(again);
             return MemoryManager::GetHeapFreeSize(heap) == freeBefore && again == first;
         }},
        {"AllocateAligned(100, 64, 0) stays aligned when Reallocate moves it",
         [](MemoryHeap* heap)
         {
             auto* block = static_cast<uint8_t*>(MemoryManager::AllocateAligned(100, 64, 0, heap));
             std::memset(block, 0x5A, 100);
             // Too large for the gap the filler left: no growing in place.
             void* wall = MemoryManager::Allocate(200, heap);
             // Reallocate has to copy the first 100 bytes to the new place and keep the 64-byte
             // alignment asked for at first.
             auto* moved = static_cast<uint8_t*>(MemoryManager::Reallocate(block, 3000, heap));
             bool holds = AlignedTo(block, 64) && AlignedTo(moved, 64) && moved != block &&
                          moved[0] == 0x5A && moved[99] == 0x5A;
             MemoryManager::Deallocate(moved);
             MemoryManager::Deallocate(wall);
             return holds;
         }},
        {"an offset moves the aligned point",
         [](MemoryHeap* heap)
         {
             void* block = MemoryManager::AllocateAligned(40, 256, 32, heap);
             // With an offset of 32 the aligned point lies 32 bytes into the block, not at its
             // start.
             bool holds = AlignedTo(static_cast<uint8_t*>(block) + 32, 256);
             MemoryManager::Deallocate(block);
             return holds;
         }},
        {"a block grows in place into the free block after it",
         [](MemoryHeap* heap)
         {
             void* block = MemoryManager::Allocate(100, heap);
             void* next = MemoryManager::Allocate(100, heap);
             // The wall keeps the freed neighbour from joining the tail, so only that neighbour
             // can give the room to grow.
             void* wall = MemoryManager::Allocate(100, heap);
             MemoryManager::Deallocate(next);
             bool holds = MemoryManager::Reallocate(block, 200, heap) == block &&
                          MemoryManager::GetBlockSize(block) >= 200;
             MemoryManager::Deallocate(block);
             MemoryManager::Deallocate(wall);
             return holds;
         }},
        {"Reallocate to 0 frees and gives null, from null allocates",
         [](MemoryHeap* heap)
         {
             void* block = MemoryManager::Reallocate(nullptr, 10, heap);
             return block && MemoryManager::Reallocate(block, 0, heap) == nullptr;
         }},
        {"an exhausted heap gives null",
         [](MemoryHeap* heap) { return MemoryManager::Allocate(64 << 20, heap) == nullptr; }},
    };
    for (const Case& c : cases)
    {
        // Each case must free what it made, or the total checked after the loop is not zero.
        EXPECT_TRUE(c.holds(heap)) << c.name;
        EXPECT_EQ(MemoryManager::CheckHeap(heap), nullptr) << c.name;
    }
    EXPECT_EQ(MemoryManager::GetHeapAllocateSize(heap), 0u);
}

TEST_F(OwnHeap, AFreedLargerBlockServesASmallerRequestBeforeTheHeapGrows)
{
    const struct
    {
        size_t freed;
        size_t asked;
    } cases[] = {{1000, 500}, {3000, 100}, {200, 40}, {4000, 2000}};
    for (const auto& c : cases)
    {
        void* larger = MemoryManager::Allocate(c.freed, heap);
        void* keeper = MemoryManager::Allocate(c.freed, heap); // keeps it off the tail
        MemoryManager::Deallocate(larger);
        const size_t freeBefore = MemoryManager::GetHeapFreeSize(heap);
        void* smaller = MemoryManager::Allocate(c.asked, heap);
        // For 1000 freed and 500 asked, the freed block's start is reused and the rest of it stays
        // free.
        EXPECT_EQ(smaller, larger) << c.freed << " freed, " << c.asked << " asked";
        // The rest of the split block stays free: the heap did not grow.
        EXPECT_EQ(MemoryManager::GetHeapFreeSize(heap),
                  freeBefore - MemoryManager::GetBlockSize(smaller) - 8)
            << c.freed << " freed, " << c.asked << " asked";
        EXPECT_EQ(MemoryManager::CheckHeap(heap), nullptr);
        MemoryManager::Deallocate(smaller);
        MemoryManager::Deallocate(keeper);
    }
}

TEST(MemoryManager, WrongAlignmentsAreRefused)
{
    CaptureStderr();
    // 3 is not a power of two and 0 is no alignment; 8192 is refused as well, both by CreateHeap
    // and by AllocateAligned.
    for (size_t alignment : {size_t(3), size_t(8192), size_t(0)})
    {
        EXPECT_THROW(MemoryManager::CreateHeap(3, 1 << 20, "Odd", alignment, 0, 0),
                     Velk::Exception::Assertion)
            << alignment;
        EXPECT_THROW(MemoryManager::AllocateAligned(16, alignment), Velk::Exception::Assertion)
            << alignment;
    }
    const std::string written = GetCapturedStderr();
    // Both refusals go through reports; only the CreateHeap one is checked by its text.
    EXPECT_NE(written.find("Velk::MemoryManager.CreateHeap: alignment parameter is wrong"),
              std::string::npos);
}

TEST_F(OwnHeap, ExhaustionIsReportedByTheFailingForms)
{
    CaptureStderr();
    // The failing forms throw Velk::Exception::Memory where Allocate gives null; 64 << 20 is the
    // 67108864 bytes named in the report below.
    EXPECT_THROW(MemoryManager::AllocateOrFail(64 << 20, heap), Velk::Exception::Memory);
    void* block = MemoryManager::Allocate(100, heap);
    EXPECT_THROW(MemoryManager::Reallocate(block, 64 << 20, heap), Velk::Exception::Memory);
    // TryReallocate gives null instead of throwing, and takes no heap argument.
    EXPECT_EQ(MemoryManager::TryReallocate(block, 64 << 20), nullptr);
    const std::string written = GetCapturedStderr();
    EXPECT_NE(written.find("Failed to allocate 67108864 bytes from heap \"TestHeap\""),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("Failed to reallocate memory block, pointer == "), std::string::npos);
    // The block survived the failed attempts.
    EXPECT_GE(MemoryManager::GetBlockSize(block), 100u);
    MemoryManager::Deallocate(block);
}

TEST_F(OwnHeap, ManyThreadsShareTheHeap)
{
    std::vector<std::thread> threads;
    // Four threads allocate and free at random in the same heap; each block's first byte carries
    // its thread's number and is checked before freeing, so a block handed to two threads would
    // show the wrong tag.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this, t]
            {
                std::vector<void*> blocks;
                uint32_t random = 12345u + uint32_t(t);
                for (int i = 0; i < 20000; ++i)
                {
                    // A linear congruential step: its top bit chooses between allocating and
                    // freeing once 64 blocks exist, and other bits pick the size, 16 to 615 bytes,
                    // and the block to free.
                    random = random * 1664525u + 1013904223u;
                    if (blocks.size() < 64 || (random >> 31))
                    {
                        void* block = MemoryManager::Allocate(16 + (random >> 20) % 600, heap);
                        ASSERT_NE(block, nullptr);
                        std::memset(block, t, 16);
                        blocks.push_back(block);
                    }
                    else
                    {
                        size_t at = (random >> 8) % blocks.size();
                        ASSERT_EQ(*static_cast<uint8_t*>(blocks[at]), uint8_t(t));
                        MemoryManager::Deallocate(blocks[at]);
                        // Swap-remove: the last entry fills the freed slot so the list stays
                        // dense.
                        blocks[at] = blocks.back();
                        blocks.pop_back();
                    }
                }
                for (void* block : blocks)
                    MemoryManager::Deallocate(block);
            });
    for (std::thread& thread : threads)
        thread.join();
    // Every thread freed all it kept, so nothing is left allocated in the heap.
    EXPECT_EQ(MemoryManager::GetHeapAllocateSize(heap), 0u);
}

TEST_F(OwnHeap, UsageReportGivesTheHeapsFigures)
{
    void* block = MemoryManager::Allocate(1000, heap);
    CaptureStderr();
    MemoryManager::ReportHeap(heap, false, true);
    const std::string written = GetCapturedStderr();
    // 4 MiB shows as 4096 Kb, and the allocated figure is the block's usable size, not the 1000
    // asked.
    EXPECT_NE(written.find("\nUsage report for memory heap \"TestHeap\":\n  Overall heap size: "
                           "4096 Kb\n  Currently allocated: " +
                           std::to_string(MemoryManager::GetBlockSize(block)) +
                           " bytes in 1 block(s)\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("  Current fragmentation (small/common pool): "), std::string::npos);
    MemoryManager::Deallocate(block);
}

TEST(MemoryManager, ThreadCachesGoBackToTheHeapWhenTheirThreadsEnd)
{
    // Threads cache and release blocks side by side, so a thread marks a
    // block it caches while a neighbour's release under the lock changes
    // the same block's header: neither change may be lost.
    // The test's own lists live in the default heap too when the global
    // operators come here: the threads' list is made before counting, and a
    // list released by this thread would rest in its cache (still counted).
    std::vector<void*> handedOver;
    std::vector<std::thread> threads;
    threads.reserve(3);
    // Cached blocks count as allocated, and this thread's cache changes as
    // it starts threads: it is emptied before and after counting.
    MemoryManager::ReleaseThreadCache();
    // nullptr selects the default heap here, the one the global operators and AllocateQuick use.
    const size_t allocatedBefore = MemoryManager::GetHeapAllocateSize(nullptr);
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(
            [t, &handedOver]
            {
                std::vector<void*> blocks;
                uint32_t random = 777u + uint32_t(t);
                for (int i = 0; i < 50000; ++i)
                {
                    random = random * 1664525u + 1013904223u;
                    if (blocks.size() < 300 || (random >> 31))
                    {
                        // Sizes run from 1 to 700; writing the first and last byte touches both
                        // ends of the size asked.
                        const size_t size = 1 + (random >> 20) % 700;
                        auto* block = static_cast<uint8_t*>(MemoryManager::AllocateQuick(size));
                        ASSERT_NE(block, nullptr);
                        block[0] = uint8_t(t);
                        block[size - 1] = uint8_t(t);
                        blocks.push_back(block);
                    }
                    else
                    {
                        const size_t at = (random >> 8) % blocks.size();
                        ASSERT_EQ(*static_cast<uint8_t*>(blocks[at]), uint8_t(t));
                        MemoryManager::DeallocateQuick(blocks[at]);
                        blocks[at] = blocks.back();
                        blocks.pop_back();
                    }
                }
                // The first thread's blocks are released by another thread.
                if (t == 0)
                    handedOver = blocks;
                else
                    for (void* block : blocks)
                        MemoryManager::DeallocateQuick(block);
            });
    // Joining ends every worker, and with it its cache, before thread 0's blocks are released.
    threads[0].join();
    for (size_t i = 1; i < threads.size(); ++i)
        threads[i].join();
    // A new thread releases thread 0's blocks, so each is freed away from the thread that made it.
    std::thread(
        [&]
        {
            for (void* block : handedOver)
                MemoryManager::DeallocateQuick(block);
        })
        .join();
    // Larger than a cached block: back to the heap at once.
    std::vector<void*>().swap(handedOver);
    // This thread's cache is emptied again, so that blocks resting in it do not count in the
    // total.
    MemoryManager::ReleaseThreadCache();
    EXPECT_EQ(MemoryManager::CheckHeap(nullptr), nullptr);
    // An equal total shows that no block was lost or counted twice while caching and releasing
    // met.
    EXPECT_EQ(MemoryManager::GetHeapAllocateSize(nullptr), allocatedBefore);
}

// Each of `count` new threads, one after another, makes blocks through the
// global operators' path and leaves them: consecutive threads are bound to
// different arenas of the default heap.
std::vector<void*> BlocksOfNewThreads(int count, size_t size, int perThread = 1)
{
    // Each thread writes only its own slots, and joining before the next start keeps one thread
    // alive at a time.
    std::vector<void*> blocks(size_t(count * perThread), nullptr);
    for (int t = 0; t < count; ++t)
        std::thread(
            [&, t]
            {
                for (int i = 0; i < perThread; ++i)
                    blocks[size_t(t * perThread + i)] = MemoryManager::AllocateQuick(size);
            })
            .join();
    // The blocks stay allocated; freeing them is the caller's task.
    return blocks;
}

TEST(MemoryManager, BlocksFreedByAnotherThreadGoBackToTheirOwnArena)
{
    // Two threads make blocks of every kind (cached sizes and larger), then
    // release each other's while still making and releasing their own.
    // The test's own lists are made before counting.
    constexpr int PER_THREAD = 4000;
    std::vector<void*> made[2];
    // Reserved before counting, so the lists' storage is already part of the starting total.
    for (auto& list : made)
        list.reserve(PER_THREAD);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(2);
    MemoryManager::ReleaseThreadCache();
    const size_t allocatedBefore = MemoryManager::GetHeapAllocateSize(nullptr);
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&, t]
            {
                uint32_t random = 99u + uint32_t(t);
                for (int i = 0; i < PER_THREAD; ++i)
                {
                    random = random * 1664525u + 1013904223u;
                    auto* block = static_cast<uint8_t*>(
                        MemoryManager::AllocateQuick(1 + (random >> 20) % 3000));
                    ASSERT_NE(block, nullptr);
                    block[0] = uint8_t(t);
                    made[t].push_back(block);
                }
                // A barrier: neither thread frees the other's blocks until both have made all of
                // theirs.
                ++ready;
                while (ready.load() < 2)
                    std::this_thread::yield();
                std::vector<void*> own;
                for (void* block : made[1 - t])
                {
                    ASSERT_EQ(*static_cast<uint8_t*>(block), uint8_t(1 - t));
                    MemoryManager::DeallocateQuick(block);
                    // Each foreign block freed is followed by a new small block of the thread's
                    // own, freed in batches of 51, so both kinds of release happen side by side.
                    own.push_back(MemoryManager::AllocateQuick(64 + own.size() % 200));
                    if (own.size() > 50)
                    {
                        for (void* mine : own)
                            MemoryManager::DeallocateQuick(mine);
                        own.clear();
                    }
                }
                for (void* mine : own)
                    MemoryManager::DeallocateQuick(mine);
            });
    for (std::thread& thread : threads)
        thread.join();
    // clear keeps the reserved storage, so the total still compares with the one taken before the
    // threads.
    for (auto& list : made)
        list.clear();
    MemoryManager::ReleaseThreadCache();
    EXPECT_EQ(MemoryManager::CheckHeap(nullptr), nullptr);
    EXPECT_EQ(MemoryManager::GetHeapAllocateSize(nullptr), allocatedBefore);

    // A block released by another thread is free in its own arena: the
    // thread that made it gets the same place back.
    std::atomic<int> step{0};
    void* first = nullptr;
    void* again = nullptr;
    std::thread maker(
        [&]
        {
            first = MemoryManager::AllocateQuick(2000); // larger than a cached block
            // Step 1 says the block exists; the maker then waits for step 2, after another thread
            // has freed it.
            step = 1;
            while (step.load() != 2)
                std::this_thread::yield();
            again = MemoryManager::AllocateQuick(2000);
        });
    while (step.load() != 1)
        std::this_thread::yield();
    // This thread frees the block and ends before the maker allocates again.
    std::thread([&] { MemoryManager::DeallocateQuick(first); }).join();
    step = 2;
    maker.join();
    // Getting the same address back shows that the block was freed into the maker's arena.
    EXPECT_EQ(again, first);
    MemoryManager::DeallocateQuick(again);
}

TEST(MemoryManager, ArenasAddUpInTheHeapsFigures)
{
    MemoryManager::ReleaseThreadCache();
    const size_t allocatedBefore = MemoryManager::GetHeapAllocateSize(nullptr);
    // Larger than a cached block, so that they stay in their arenas.
    std::vector<void*> blocks = BlocksOfNewThreads(3, 1500, 4);
    MemoryManager::ReleaseThreadCache();
    size_t made = MemoryManager::GetBlockSize(blocks.data()); // the list itself
    for (void* block : blocks)
        made += MemoryManager::GetBlockSize(block);
    // Twelve blocks of 1500 bytes from three threads, plus the list, each counted at its usable
    // size.
    EXPECT_EQ(MemoryManager::GetHeapAllocateSize(nullptr), allocatedBefore + made);
    CaptureStderr();
    const size_t allocated = MemoryManager::GetHeapAllocateSize(nullptr);
    MemoryManager::ReportHeap(MemoryManager::GetDefaultHeap(), false, true);
    const std::string written = GetCapturedStderr();
    // The report's allocated figure includes the blocks left in the threads' arenas.
    EXPECT_NE(written.find("  Currently allocated: " + std::to_string(allocated) + " bytes in "),
              std::string::npos)
        << written;
    EXPECT_EQ(MemoryManager::CheckHeap(nullptr), nullptr);
    for (void* block : blocks)
        MemoryManager::DeallocateQuick(block);
}

// --- Faults end the process with a report naming the heap ------------------------

// In the child: the report's hook ends the process with a code of its own.
void ExitOnReport()
{
    // Exit code 3 tells EXPECT_EXIT that the process ended through the report's hook.
    Velk::SetFatalHook([](const char*, void*) { std::_Exit(3); }, nullptr);
}

MemoryHeap* ChildHeap()
{
    // A 1 MiB heap named "Victim", the name each report must give.
    return MemoryManager::CreateHeap(3, 1 << 20, "Victim", 16, Velk::HEAP_BEST_FIT, 0);
}

TEST(MemoryManagerDeathTest, WritingPastTheEndIsCaught)
{
    // The write reaches one byte past the usable size, and freeing the block then reports the
    // damage under the heap's name.
    EXPECT_EXIT(
        {
            ExitOnReport();
            MemoryHeap* heap = ChildHeap();
            auto* block = static_cast<char*>(MemoryManager::Allocate(24, heap));
            void* next = MemoryManager::Allocate(24, heap);
            (void)next;
            std::memset(block, 'x', MemoryManager::GetBlockSize(block) + 1);
            MemoryManager::Deallocate(block);
        },
        testing::ExitedWithCode(3),
        "memory heap \"Victim\", block 0x[0-9a-f]+: .*corrupted.*\n.*Heap handle is wrong or heap "
        "is corrupted");
}

TEST(MemoryManagerDeathTest, FreeingTwiceIsCaught)
{
    // The keeper keeps the freed block from going back to the tail, so the second free finds a
    // block that is not in use.
    EXPECT_EXIT(
        {
            ExitOnReport();
            MemoryHeap* heap = ChildHeap();
            void* block = MemoryManager::Allocate(24, heap);
            void* keeper = MemoryManager::Allocate(24, heap);
            (void)keeper;
            MemoryManager::Deallocate(block);
            MemoryManager::Deallocate(block);
        },
        testing::ExitedWithCode(3),
        "memory heap \"Victim\", block 0x[0-9a-f]+: the block is not in use.*\n.*Heap handle "
        "is wrong or heap is corrupted");
}

TEST(MemoryManagerDeathTest, FreeingACachedBlockTwiceIsCaught)
{
    // The cache does not hide a second free: the block is reported under the default heap, whose
    // name the pattern leaves open.
    EXPECT_EXIT(
        {
            ExitOnReport();
            void* block = MemoryManager::AllocateQuick(24);
            MemoryManager::DeallocateQuick(block);
            MemoryManager::DeallocateQuick(block);
        },
        testing::ExitedWithCode(3),
        "memory heap \"[A-Za-z]+\", block 0x[0-9a-f]+: the block is not in use.*\n.*Heap "
        "handle is wrong or heap is corrupted");
}

TEST(MemoryManagerDeathTest, ForeignPointersAreCaught)
{
    // A pointer 32 bytes into a managed block is reported under that block's heap.
    EXPECT_EXIT(
        {
            ExitOnReport();
            MemoryHeap* heap = ChildHeap();
            auto* block = static_cast<char*>(MemoryManager::Allocate(256, heap));
            MemoryManager::Deallocate(block + 32);
        },
        testing::ExitedWithCode(3),
        "memory heap \"Victim\", block 0x[0-9a-f]+: .*\n.*Heap handle is wrong or heap is "
        "corrupted");
    // Memory the manager never handed out gets its own message, with no heap named.
    EXPECT_EXIT(
        {
            ExitOnReport();
            static char notFromTheManager[64];
            MemoryManager::Deallocate(notFromTheManager + 16);
        },
        testing::ExitedWithCode(3),
        "Velk::MemoryManager.Deallocate\\(\\): pointer != NULL but this block was not allocated "
        "by manager \\(pointer is incorrect\\)");
}

TEST(MemoryManagerDeathTest, FaultsInAnArenaNameTheDefaultHeap)
{
    // Two threads' blocks: at least one lies in a sub-heap of the default
    // heap, which reports under the default heap's name.
    const std::vector<void*> blocks = BlocksOfNewThreads(2, 1000, 2);
    const std::string heapName = MemoryManager::GetHeapName(nullptr);
    for (size_t t = 0; t < 2; ++t)
    {
        // Freeing a block twice in an arena is reported under the default heap's name, as for the
        // heap itself.
        EXPECT_EXIT(
            {
                ExitOnReport();
                MemoryManager::DeallocateQuick(blocks[2 * t]);
                MemoryManager::DeallocateQuick(blocks[2 * t]);
            },
            testing::ExitedWithCode(3),
            "memory heap \"" + heapName +
                "\", block 0x[0-9a-f]+: the block is not in use.*\n.*Heap handle is wrong or "
                "heap is corrupted");
        EXPECT_EXIT(
            {
                ExitOnReport();
                auto* block = static_cast<char*>(blocks[2 * t]);
                std::memset(block, 'x', MemoryManager::GetBlockSize(block) + 1);
                MemoryManager::DeallocateQuick(block);
            },
            testing::ExitedWithCode(3),
            "memory heap \"" + heapName +
                "\", block 0x[0-9a-f]+: .*corrupted.*\n.*Heap handle is wrong or heap is "
                "corrupted");
    }
}

TEST(MemoryManagerDeathTest, DamageFoundByTheCheckIsNamed)
{
    // No hook is installed: ReportHeap writes its failure and returns, so the child reaches
    // std::exit(0).
    EXPECT_EXIT(
        {
            MemoryHeap* heap = ChildHeap();
            auto* block = static_cast<uint32_t*>(MemoryManager::Allocate(40, heap));
            MemoryManager::Allocate(40, heap);
            block[-1] = 0xDEAD; // the block's heap number
            MemoryManager::ReportHeap(heap, true, true);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "failed to generate report for heap \"Victim\"\n.*heap check failed: UsedBlock is "
        "corrupted: heap field is wrong");
}

// --- Leak tracking (each in a fresh process: tracking starts once) ---------------

void InFreshProcess()
{
    // The threadsafe style runs each death test's child as a new run of the test program, so
    // tracking starts there from nothing; the flag stays set for later death tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}

TEST(MemoryManagerDeathTest, LeakReportAtExitListsTheLeftBlock)
{
    InFreshProcess();
    // Only the 40-byte block made after tracking started and never freed is listed, at exit after
    // std::exit; the rows show its first bytes in hex and as text, and "$" allows no further
    // entry.
    EXPECT_EXIT(
        {
            MemoryManager::StartTrackingMemoryLeaks();
            auto* left = static_cast<char*>(MemoryManager::Allocate(40));
            std::strcpy(left, "left on purpose");
            void* freed = MemoryManager::Allocate(100);
            MemoryManager::Deallocate(freed);
            // Another library's block, kept until exit, is not the program's leak.
            void* library = MemoryManager::AllocateUntracked(64, 0);
            (void)library;
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "Warning: memory leaks detected in heap \"SafeHeap\": total 40 bytes in 1 block\\(s\\)\n"
        "  Block #1: address: 0x[0-9A-F]+, size: 40 bytes. First bytes:\n"
        "    6C 65 66 74 20 6F 6E 20 70 75 72 70 6F 73 65 00   <left on purpose.>\n"
        "    [0-9A-F ]{47}   <.{16}>\n"
        // The heap's untracked blocks (the test program's own from before
        // tracking) are neither listed nor make the list incomplete.
        "$");
}

TEST(MemoryManagerDeathTest, LeakReportListsBlocksLeftInEveryArena)
{
    InFreshProcess();
    // Each of the two threads leaves one 40-byte block, so the report lists two, 80 bytes in all,
    // from both arenas.
    EXPECT_EXIT(
        {
            MemoryManager::StartTrackingMemoryLeaks();
            // Each thread leaves one block; the rest of what it cached goes
            // back when it ends.
            for (void* block : BlocksOfNewThreads(2, 40))
                std::strcpy(static_cast<char*>(block), "left by a thread");
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "Warning: memory leaks detected in heap \"SafeHeap\": total 80 bytes in 2 "
        "block\\(s\\)\n"
        "  Block #1: address: 0x[0-9A-F]+, size: 40 bytes. First bytes:\n"
        "    6C 65 66 74 20 62 79 20 61 20 74 68 72 65 61 64   <left by a thread>\n"
        "    [0-9A-F ]{47}   <.{16}>\n"
        "  Block #2: address: 0x[0-9A-F]+, size: 40 bytes. First bytes:\n"
        "    6C 65 66 74 20 62 79 20 61 20 74 68 72 65 61 64   <left by a thread>\n");
}

TEST(MemoryManagerDeathTest, UntrackedAllocationsAreWarnedAboutOnce)
{
    InFreshProcess();
    // Starting tracking twice warns only once; the ^ and $ anchors make the warning and the marker
    // line the whole output.
    EXPECT_EXIT(
        {
            void* early = MemoryManager::Allocate(3000);
            (void)early;
            MemoryManager::StartTrackingMemoryLeaks();
            MemoryManager::StartTrackingMemoryLeaks();
            std::fputs("tracking started\n", stderr);
            // Blocks made before tracking are not leaks.
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "^Warning: untracked memory allocations were detected before entering main\\(\\): "
        "total [0-9]+ bytes in [0-9]+ block\\(s\\).\n    Check if there are any global "
        "objects[^\n]*\n    You should call StartTrackingMemoryLeaks\\(\\)[^\n]*\n"
        "tracking started\n$");
}

} // namespace
