/*
 * Runs one parameterised suite over four lock kinds through the ThreadSync interface. The suite
 * covers recursive locking by the owner, a TryLock that fails at once while another thread holds
 * the lock, a Panic when a non-owner unlocks, and exclusion under contention. Separate tests cover
 * a named mutex opened twice, where its lock file lives under different XDG_RUNTIME_DIR settings,
 * a mutex whose owning thread ended still holding it, ScopedLock on null, and the non-recursive
 * SpinLock. Lock names carry the process id, so runs side by side never share one.
 */
#include "core/ThreadSync.hpp"
#include "core/Exception.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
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
    // In process 4321, UniqueName("lock") gives "velkbox-test-lock-4321".
    return "velkbox-test-" + std::string(what) + "-" + std::to_string(::getpid());
}

struct LockKind
{
    const char* name;
    std::function<std::unique_ptr<Velk::Detail::ThreadSync>()> create;
    // Each kind words its non-owner panic differently, so the expected text is per row.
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
    // Lock, TryLock and Lock from one thread make three levels.
    EXPECT_EQ(lock->GetRecursionCount(), 3u);
    EXPECT_TRUE(lock->Unlock());
    EXPECT_TRUE(lock->Unlock());
    // Unlock returns true while levels remain and false on the final release.
    EXPECT_FALSE(lock->Unlock());
    EXPECT_EQ(lock->GetOwnerThreadId(), 0u);
}

TEST_P(Locks, TryLockFailsAtOnceWhileAnotherThreadHoldsIt)
{
    auto lock = GetParam().create();
    lock->Lock();
    bool acquired = true;
    // If TryLock waited, this join would hang while the main thread holds the lock.
    std::thread([&] { acquired = lock->TryLock(); }).join();
    EXPECT_FALSE(acquired);
    lock->Unlock();
    std::thread(
        [&]
        {
            acquired = lock->TryLock();
            // Releases only what was taken, so the lock is not left owned by a finished thread.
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
        // The test thread never locked it, so it unlocks as a non-owner.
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
            // The lock is taken and released on each pass; increments that were not excluded would
            // be lost, leaving the counter under 40000.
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

// The named lock works wherever the runtime folder points (a missing folder
// after su or sudo, a file, a folder others may write to): it then lives in a
// folder of the user's own, and start-up never fails for lack of it.
TEST(NamedMutex, WorksWhateverTheRuntimeFolderIs)
{
    char scratchTemplate[] = "/tmp/velk-lock-test-XXXXXX";
    const std::string scratch = ::mkdtemp(scratchTemplate);
    const std::string file = scratch + "/a-file";
    std::fclose(std::fopen(file.c_str(), "w"));
    const std::string shared = scratch + "/shared";
    ::mkdir(shared.c_str(), 0777);
    ::chmod(shared.c_str(), 0777);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = saved ? saved : "";
    const char* savedTemporary = std::getenv("TMPDIR");
    const std::string savedTmp = savedTemporary ? savedTemporary : "";
    ::setenv("TMPDIR", scratch.c_str(), 1);

    const std::string own = scratch + "/velkbox-" + std::to_string(::geteuid());
    // Tries a missing folder, a regular file, a folder anyone may write to, and no setting at all.
    for (const std::string& runtime : {scratch + "/missing", file, shared, std::string()})
    {
        if (runtime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        CaptureStderr();
        auto first = Velk::Mutex::Create(UniqueName("anywhere").c_str());
        auto second = Velk::Mutex::Create(UniqueName("anywhere").c_str());
        // No setting may produce any message on stderr.
        EXPECT_EQ(GetCapturedStderr(), "") << runtime;
        ASSERT_TRUE(first->TryLock()) << runtime;
        EXPECT_FALSE(second->TryLock()) << runtime;
        first->Unlock();
        struct stat info;
        ASSERT_EQ(::lstat(own.c_str(), &info), 0) << runtime;
        // The fallback folder must belong to the user alone, and no lock file may appear in the
        // shared folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << runtime;
        EXPECT_EQ(::access((shared + "/" + UniqueName("anywhere") + ".lock").c_str(), F_OK), -1);
    }

    // Another user on the same machine has a lock of their own.
    if (::geteuid() == 0)
    {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::chmod(scratch.c_str(), 01777);
        auto held = Velk::Mutex::Create(UniqueName("per-user").c_str());
        ASSERT_TRUE(held->TryLock());
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(3);
                auto theirs = Velk::Mutex::Create(UniqueName("per-user").c_str());
                std::_Exit(theirs->TryLock() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
        held->Unlock();
    }

    // Restores both variables so later tests see the original environment.
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    if (savedTemporary)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    std::filesystem::remove_all(scratch);
}

TEST(Mutex, OwnerThatDiedLeavesItUsableWithAWarning)
{
    auto lock = Velk::Mutex::Create();
    // The thread ends while still owning the lock.
    std::thread([&] { lock->Lock(); }).join();
    CaptureStderr();
    // The next Lock takes over the abandoned lock and prints a warning.
    lock->Lock();
    EXPECT_EQ(GetCapturedStderr(),
              "Warning: previous thread that owned mutex was terminated but did not release the "
              "mutex\n");
    // False because the takeover left a single level, which this call releases.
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
    // A second TryLock by the holder fails, since a SpinLock does not nest.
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
