// The threading layer's edge cases, one row each: what a call gives, as text,
// against what it must give.
#include "core/Exception.hpp"
#include "core/StringUtils.hpp"
#include "core/TLSManager.hpp"
#include "core/Thread.hpp"
#include "core/ThreadList.hpp"
#include "core/ThreadSync.hpp"
#include "platform/posix/Thread.hpp"
#include "render/ReportSupport.hpp"
#include "support/FunctionThread.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace
{

using Velk::Sprintf;
using Velk::Thread;
using Velk::Detail::TLSManager;
using Velk::Testing::FunctionThread;
using Velk::Testing::Gate;

// The message of the panic a call raises, without the line naming the source.
template <typename Call>
std::string PanicMessageOf(Call call)
{
    // Cuts the report after its first colon, line break and two spaces; the whole report is
    // returned if that marker is absent.
    const std::string report = Velk::Testing::ReportOf(call);
    const size_t lineBreak = report.find(":\n  ");
    return lineBreak == std::string::npos ? report : report.substr(lineBreak + 4);
}

// The stack size a thread created with the size asked for really has.
std::string StackOfThreadCreatedWith(uint32_t asked)
{
    // The body returns, as its exit code, the stack size that pthread reports for the running
    // thread.
    FunctionThread thread(
        [](FunctionThread&) -> uint32_t
        {
            pthread_attr_t attributes;
            size_t size = 0;
            // If pthread_getattr_np fails, size stays 0 and the row reads "0".
            if (pthread_getattr_np(pthread_self(), &attributes) == 0)
            {
                pthread_attr_getstacksize(&attributes, &size);
                pthread_attr_destroy(&attributes);
            }
            return uint32_t(size);
        });
    testing::internal::CaptureStderr();
    thread.Create(asked);
    testing::internal::GetCapturedStderr();
    uint32_t size = thread.Wait();
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The sanitizers add room of their own to every stack.
    if (size >= Velk::Posix::Thread::RoundStackSize(asked))
        size = Velk::Posix::Thread::RoundStackSize(asked);
#endif
    return std::to_string(size);
}

std::string FastMutexLockedTwice()
{
    auto lock = Velk::Mutex::CreateFast();
    lock->Lock();
    lock->Lock();
    // The expected text shows that the fast mutex counts recursion: the first Unlock answers true
    // with one level left, and the last answers false and leaves the owner id at 0.
    std::string result = Sprintf("count %u", lock->GetRecursionCount());
    result += Sprintf(", unlock %s", lock->Unlock() ? "true" : "false");
    result += Sprintf(", count %u", lock->GetRecursionCount());
    result += Sprintf(", unlock %s", lock->Unlock() ? "true" : "false");
    result += Sprintf(", owner %u", lock->GetOwnerThreadId());
    return result;
}

std::string FastMutexTryLockFromAnotherThread()
{
    auto lock = Velk::Mutex::CreateFast();
    lock->Lock();
    // The exit code carries whether TryLock succeeded from a thread that does not own the lock.
    FunctionThread other([&](FunctionThread&) -> uint32_t { return lock->TryLock() ? 1 : 0; });
    testing::internal::CaptureStderr();
    other.Create();
    testing::internal::GetCapturedStderr();
    const uint32_t acquired = other.Wait();
    // The lock is released only after the other thread has finished, so its TryLock always met a
    // held lock.
    lock->Unlock();
    return acquired ? "acquired" : "refused";
}

std::string SetPriority7()
{
    FunctionThread thread;
    testing::internal::CaptureStderr();
    thread.Create(0, true, 0);
    // SetPriority returns the old priority. The expected text is "previous 0, stored 3" because 7
    // is clamped.
    const int previous = thread.SetPriority(7);
    testing::internal::GetCapturedStderr();
    const int stored = thread.GetPriority();
    thread.Resume();
    thread.Wait();
    return Sprintf("previous %d, stored %d", previous, stored);
}

std::string The65thThread()
{
    Gate gate;
    std::vector<std::unique_ptr<FunctionThread>> threads;
    testing::internal::CaptureStderr();
    // The count already includes threads that existed before the loop, so the loop stops exactly
    // at MAX_THREADS. Each body is held at the gate, so none leaves the list early.
    while (Thread::GetThreadCount() < Velk::Detail::ThreadList::MAX_THREADS)
    {
        threads.push_back(std::make_unique<FunctionThread>(
            [&](FunctionThread& self) -> uint32_t
            {
                gate.Pass(self);
                return 0;
            }));
        threads.back()->Create(65536);
    }
    testing::internal::GetCapturedStderr();
    FunctionThread extra;
    // This creation must panic. If it succeeded anyway, extraCreated appends text and the row
    // fails.
    const std::string message = PanicMessageOf([&] { extra.Create(65536); });
    const bool extraCreated = extra.IsCreated();
    gate.Open();
    for (auto& thread : threads)
        thread->Wait();
    return message + (extraCreated ? " (and it runs)" : "");
}

std::string TlsIndexesRunOut()
{
    std::vector<uint32_t> taken;
    const std::string message = PanicMessageOf(
        [&]
        {
            // The loop ends only through the panic raised when no index is left.
            for (;;)
                taken.push_back(TLSManager::Allocate(sizeof(int)));
        });
    int inUse = 0;
    // Counts the indexes in use across the whole range. The row expects 255, with index 31 never
    // handed out.
    for (uint32_t index = 0; index < TLSManager::INDEX_COUNT; ++index)
        inUse += TLSManager::IsAllocated(index) ? 1 : 0;
    bool gave31 = false;
    for (uint32_t index : taken)
    {
        gave31 |= index == 31;
        // Frees only the indexes this loop took, leaving any others in use.
        TLSManager::Free(index);
    }
    return Sprintf("%d in use, 31 %s: ", inUse, gave31 ? "given" : "never given") + message;
}

std::string GetDataOfAFreedIndex()
{
    const uint32_t index = TLSManager::Allocate(sizeof(int));
    *static_cast<int*>(TLSManager::GetData(index)) = 3;
    TLSManager::Free(index);
    // Reading a freed index must raise an assertion, not give back the stale 3.
    return Velk::Testing::AssertionMessageOf([&] { TLSManager::GetData(index); });
}

std::string WaitOnAFinishedThread()
{
    FunctionThread thread([](FunctionThread&) -> uint32_t { return 5; });
    testing::internal::CaptureStderr();
    thread.Create();
    testing::internal::GetCapturedStderr();
    thread.Wait();
    // Finished: answered at once, as often as asked.
    return Sprintf("%u %u", thread.Wait(), thread.Wait());
}

// Each row gives a name, a call that describes its result as text, and the text it must produce.
struct EdgeCase
{
    const char* name;
    std::function<std::string()> actual;
    const char* expected;
};

// Lets gtest print a row by its name instead of dumping the struct's bytes.
void PrintTo(const EdgeCase& edgeCase, std::ostream* stream)
{
    *stream << edgeCase.name;
}

const EdgeCase edgeCases[] = {
    {"FastMutexLockedTwiceNeedsTwoUnlocks", FastMutexLockedTwice,
     "count 2, unlock true, count 1, unlock false, owner 0"},
    {"FastMutexTryLockFromAnotherThreadFails", FastMutexTryLockFromAnotherThread, "refused"},
    {"StackSize100Becomes65536", [] { return StackOfThreadCreatedWith(100); }, "65536"},
    {"StackSize70000Becomes73728", [] { return StackOfThreadCreatedWith(70000); }, "73728"},
    {"SetPriority7Stores3", SetPriority7, "previous 0, stored 3"},
    {"The65thThreadPanics", The65thThread,
     "Velk::Detail::ThreadList.AddToList(): too many threads in list"},
    {"TlsIndexesRunOutAfter255", TlsIndexesRunOut,
     "255 in use, 31 never given: Failed to allocate TLS index: no more indexes available"},
    {"GetDataOfAFreedIndexIsAnAssertion", GetDataOfAFreedIndex,
     "Velk::Detail::TLSManager.GetData: tlsIndex parameter is wrong"},
    {"GetDataAbove255IsNull",
     [] { return std::string(TLSManager::GetData(256) ? "value" : "null"); }, "null"},
    {"WaitOnAFinishedThreadReturnsItsExitCode", WaitOnAFinishedThread, "5 5"},
};

class ThreadingEdgeCases : public testing::TestWithParam<EdgeCase>
{
};

TEST_P(ThreadingEdgeCases, GiveWhatTheyMust)
{
    EXPECT_EQ(GetParam().actual(), GetParam().expected);
}

// gtest uses each row's name as the test name, so names must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ThreadingEdgeCases, testing::ValuesIn(edgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info)
                         { return std::string(info.param.name); });

} // namespace
