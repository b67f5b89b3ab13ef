#include "core/ThreadSync.hpp"
#include "core/Exception.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// Named locks are shared by every process of the user: tests running side by
// side must not meet on one.
std::string UniqueName(const char* what)
{
    return "velkbox-test-" + std::string(what) + "-" + std::to_string(::getpid());
}

struct LockKind
{
    const char* name;
    std::function<std::unique_ptr<Velk::Detail::ThreadSync>()> create;
    const char* strangerUnlockMessage;
};

void PrintTo(const LockKind& kind, std::ostream* stream)
{
    *stream << kind.name;
}

const LockKind lockKinds[] = {
    {"Mutex", [] { return Velk::Mutex::Create(); }, "Mutex is not owned by current thread"},
    {"NamedMutex", [] { return Velk::Mutex::Create(UniqueName("lock").c_str()); },
     "Mutex is not owned by current thread"},
    {"FastMutex", [] { return Velk::Mutex::CreateFast(); }, "Mutex is not owned by this thread"},
    {"CriticalSection", [] { return Velk::CriticalSection::Create(); },
     "This thread has not entered into critical section"},
};

class Locks : public testing::TestWithParam<LockKind>
{
};

TEST_P(Locks, RecursiveForTheOwner)
{
    auto lock = GetParam().create();
    lock->Lock();
    EXPECT_TRUE(lock->TryLock());
    lock->Lock();
    EXPECT_EQ(lock->GetRecursionCount(), 3u);
    EXPECT_TRUE(lock->Unlock());
    EXPECT_TRUE(lock->Unlock());
    EXPECT_FALSE(lock->Unlock());
    EXPECT_EQ(lock->GetOwnerThreadId(), 0u);
}

TEST_P(Locks, TryLockFailsAtOnceWhileAnotherThreadHoldsIt)
{
    auto lock = GetParam().create();
    lock->Lock();
    bool acquired = true;
    std::thread([&] { acquired = lock->TryLock(); }).join();
    EXPECT_FALSE(acquired);
    lock->Unlock();
    std::thread(
        [&]
        {
            acquired = lock->TryLock();
            if (acquired)
                lock->Unlock();
        })
        .join();
    EXPECT_TRUE(acquired);
}

TEST_P(Locks, UnlockByAStrangerPanics)
{
    auto lock = GetParam().create();
    CaptureStderr();
    try
    {
        lock->Unlock();
        FAIL();
    }
    catch (const Velk::Exception::Panic& panic)
    {
        EXPECT_NE(std::string(panic.what()).find(GetParam().strangerUnlockMessage),
                  std::string::npos)
            << panic.what();
    }
    GetCapturedStderr();
}

TEST_P(Locks, ExcludesOtherThreads)
{
    auto lock = GetParam().create();
    int counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 20000; ++i)
        {
            Velk::ScopedLock scoped(lock.get());
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Locks, testing::ValuesIn(lockKinds),
                         [](const testing::TestParamInfo<LockKind>& info)
                         { return std::string(info.param.name); });

TEST(NamedMutex, ExcludesAnotherHolderOfTheSameName)
{
    // Two opens of the lock file behave like two processes.
    auto first = Velk::Mutex::Create(UniqueName("instance").c_str());
    auto second = Velk::Mutex::Create(UniqueName("instance").c_str());
    ASSERT_TRUE(first->TryLock());
    EXPECT_FALSE(second->TryLock());
    first->Unlock();
    EXPECT_TRUE(second->TryLock());
    second->Unlock();
}

TEST(Mutex, OwnerThatDiedLeavesItUsableWithAWarning)
{
    auto lock = Velk::Mutex::Create();
    std::thread([&] { lock->Lock(); }).join();
    CaptureStderr();
    lock->Lock();
    EXPECT_EQ(GetCapturedStderr(),
              "Warning: previous thread that owned mutex was terminated but did not release the "
              "mutex\n");
    EXPECT_FALSE(lock->Unlock());
}

TEST(ScopedLock, NullLockIsAnAssertion)
{
    CaptureStderr();
    EXPECT_THROW(Velk::ScopedLock(nullptr), Velk::Exception::Assertion);
    GetCapturedStderr();
}

TEST(SpinLock, NotRecursiveAndExclusive)
{
    Velk::SpinLock spin;
    EXPECT_TRUE(spin.TryLock());
    EXPECT_FALSE(spin.TryLock());
    spin.Unlock();

    int counter = 0;
    auto work = [&]
    {
        for (int i = 0; i < 50000; ++i)
        {
            Velk::ScopedSpinLock scoped(spin);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 100000);
}

} // namespace
