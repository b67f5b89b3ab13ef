// Thread variables across real threads: lazy values made by the initialiser,
// Free ending every thread's value, a thread's end ending its own.
#include "core/TLSManager.hpp"
#include "core/Thread.hpp"
#include "core/ThreadSync.hpp"
#include "support/FunctionThread.hpp"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Velk::Detail::TLSManager;
using Velk::Testing::FunctionThread;
using Velk::Testing::Gate;

// Records what the initialiser and the destructor of a variable saw.
struct Journal
{
    // Initialize and Destroy run on whichever thread makes or ends a value, so every field is
    // updated under this lock.
    std::unique_ptr<Velk::Mutex> lock = Velk::Mutex::CreateFast();
    std::vector<int> ended;
    int made = 0;
    size_t sizeSeen = 0;
    // Stays true only if every value reached Initialize zeroed.
    bool zeroFilled = true;

    // Overwrites the value with -1 after checking it, so tests can tell an initialised value from
    // plain zeroed memory.
    static void Initialize(void* value, size_t size, void* argument)
    {
        auto& journal = *static_cast<Journal*>(argument);
        Velk::ScopedLock scoped(journal.lock.get());
        ++journal.made;
        journal.sizeSeen = size;
        journal.zeroFilled &= *static_cast<int*>(value) == 0;
        *static_cast<int*>(value) = -1;
    }
    static void Destroy(void* value, void* argument)
    {
        auto& journal = *static_cast<Journal*>(argument);
        Velk::ScopedLock scoped(journal.lock.get());
        journal.ended.push_back(*static_cast<int*>(value));
    }
    // Threads end their values in no fixed order, so a sorted copy is compared.
    std::vector<int> Ended()
    {
        Velk::ScopedLock scoped(lock.get());
        std::vector<int> sorted = ended;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }
    // Hands this Journal to both callbacks, so it must stay alive until its index is freed.
    uint32_t Allocate() { return TLSManager::Allocate(sizeof(int), &Initialize, this, &Destroy); }
};

// Reads the calling thread's own value; the tests show that the first read on a thread runs
// Initialize.
int& ValueOf(uint32_t index)
{
    return *static_cast<int*>(TLSManager::GetData(index));
}

void CreateQuietly(Velk::Thread& thread)
{
    testing::internal::CaptureStderr();
    thread.Create(65536);
    testing::internal::GetCapturedStderr();
}

TEST(TLSManager, ValuesAreMadeOnFirstAccessOncePerThread)
{
    Journal journal;
    const uint32_t index = journal.Allocate();
    // Allocating alone makes no value on any thread.
    EXPECT_EQ(journal.made, 0);
    EXPECT_EQ(ValueOf(index), -1);
    ValueOf(index) = 10;
    EXPECT_EQ(ValueOf(index), 10);
    EXPECT_EQ(journal.made, 1);

    FunctionThread thread([&](FunctionThread&) -> uint32_t { return uint32_t(ValueOf(index)); });
    CreateQuietly(thread);
    // The new thread sees -1, not the main thread's 10, because each thread has its own value.
    EXPECT_EQ(thread.Wait(), uint32_t(-1));
    EXPECT_EQ(journal.made, 2);
    EXPECT_EQ(journal.sizeSeen, sizeof(int));
    EXPECT_TRUE(journal.zeroFilled);
    EXPECT_EQ(ValueOf(index), 10);
    TLSManager::Free(index);
}

TEST(TLSManager, FreeEndsTheValueOfEveryLiveThreadOnce)
{
    Journal journal;
    const uint32_t index = journal.Allocate();
    ValueOf(index) = 1;

    Gate gate;
    std::atomic<int> ready{0};
    std::vector<std::unique_ptr<FunctionThread>> threads;
    for (int i = 0; i < 3; ++i)
    {
        threads.push_back(std::make_unique<FunctionThread>(
            [&, i](FunctionThread& self) -> uint32_t
            {
                ValueOf(index) = 100 + i;
                ++ready;
                gate.Pass(self);
                return 0;
            }));
        CreateQuietly(*threads.back());
    }
    // A thread the engine did not start has values too.
    std::atomic<bool> foreignMayEnd{false};
    std::thread foreign(
        [&]
        {
            ValueOf(index) = 200;
            ++ready;
            while (!foreignMayEnd)
                std::this_thread::yield();
        });
    // Waits until all four threads have written their values, so Free finds a value on each of
    // them.
    while (ready < 4)
        std::this_thread::yield();

    TLSManager::Free(index);
    // The main thread's 1, the three engine threads' 100 to 102 and the foreign thread's 200: five
    // ends, one each.
    EXPECT_EQ(journal.Ended(), (std::vector<int>{1, 100, 101, 102, 200}));
    EXPECT_FALSE(TLSManager::IsAllocated(index));

    // Their ends do not end the values again.
    gate.Open();
    for (auto& thread : threads)
        thread->Wait();
    foreignMayEnd = true;
    foreign.join();
    // Still five after the threads finish, so Free's ends were not repeated.
    EXPECT_EQ(journal.Ended().size(), 5u);
}

TEST(TLSManager, AThreadsEndEndsItsOwnValues)
{
    Journal first, second;
    const uint32_t a = first.Allocate();
    const uint32_t b = second.Allocate();
    ValueOf(a) = 7;

    // Returning from the body, calling Exit, and a thread the engine did not
    // start: each ends the values it made.
    FunctionThread returning(
        [&](FunctionThread&) -> uint32_t
        {
            ValueOf(a) = 11;
            ValueOf(b) = 12;
            return 0;
        });
    CreateQuietly(returning);
    returning.Wait();
    FunctionThread exiting(
        [&](FunctionThread& self) -> uint32_t
        {
            ValueOf(a) = 21;
            self.Exit(0);
        });
    CreateQuietly(exiting);
    exiting.Wait();
    std::thread([&] { ValueOf(b) = 32; }).join();

    // Each thread ends only the values it touched: the exiting thread never used b, and the
    // foreign thread never used a.
    EXPECT_EQ(first.Ended(), (std::vector<int>{11, 21}));
    EXPECT_EQ(second.Ended(), (std::vector<int>{12, 32}));
    // The main thread's value is its own.
    EXPECT_EQ(ValueOf(a), 7);
    TLSManager::Free(a);
    TLSManager::Free(b);
    // Freeing a ends the main thread's 7, the only value of a still alive.
    EXPECT_EQ(first.Ended(), (std::vector<int>{7, 11, 21}));
}

TEST(TLSManager, AFreedIndexIsHandedOutAgainWithFreshValues)
{
    Journal journal;
    const uint32_t index = journal.Allocate();
    ValueOf(index) = 5;
    TLSManager::Free(index);
    const uint32_t again = journal.Allocate();
    // The freed index is handed out again, and its value is freshly initialised instead of keeping
    // 5.
    EXPECT_EQ(again, index);
    EXPECT_EQ(ValueOf(again), -1);
    TLSManager::Free(again);
}

TEST(TLSManager, FreeOfAnIndexNotAllocatedIsIgnored)
{
    Journal journal;
    const uint32_t index = journal.Allocate();
    ValueOf(index) = 5;
    TLSManager::Free(index);
    // A second Free, the reserved index and an index never handed out here all do nothing; the
    // journal shows one end only.
    TLSManager::Free(index);
    TLSManager::Free(TLSManager::RESERVED_INDEX);
    TLSManager::Free(300);
    EXPECT_EQ(journal.Ended(), (std::vector<int>{5}));
}

} // namespace
