/*
 * Tests the engine's POSIX thread class: creating threads plain or suspended, Resume, Wait, Exit,
 * Terminate, Suspend, priorities, stack sizes, and the records of which threads exist. Most tests
 * give a ProbeThread or a FunctionThread a body, create it with stderr captured because creation
 * prints a line, and coordinate with it through atomics or Gate objects before Wait collects the
 * exit code. A misplaced call raises Velk::Exception::Panic, and the test compares the message
 * text. Death tests run in a child process to check behaviour that ends the process: dropping
 * privileges, and using threads during exit-time destruction.
 */
#include "core/Thread.hpp"
#include "core/Exception.hpp"
#include "core/Platform.hpp"
#include "core/ThreadList.hpp"
#include "core/ThreadSync.hpp"
#include "platform/posix/Thread.hpp"
#include "render/ReportSupport.hpp"
#include "support/FunctionThread.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// A body that records that it ran and returns a chosen code; it can be held
// at a gate until the test opens it, or throw.
class ProbeThread : public Velk::Thread
{
public:
    ~ProbeThread() override
    {
        // The gate is opened first so that a body spinning in Run can return; otherwise the Wait
        // below would never end.
        gateOpen = true;
        // A suspended thread must run to end. The body may also finish
        // between the two questions: a finished thread refuses Resume, and
        // needs none.
        if (IsCreated() && !IsRunning())
        {
            try
            {
                Resume();
            }
            catch (const Velk::Exception::Panic&)
            {
            }
        }
        // Wait on a finished thread answers at once, as the first test shows, so this is harmless
        // after the body has already returned.
        Wait();
    }

    // ran is set before the gate, so a test can see that the body started while it is still held;
    // the loop spins without sleeping until gateOpen is true.
    uint32_t Run() override
    {
        ran = true;
        while (!gateOpen)
        {
        }
        // This escapes Run; the third test expects it to be reported and the thread to end with
        // exit code 0 rather than exitCode.
        if (throwInBody)
            throw std::runtime_error("body failed");
        return exitCode;
    }

    std::atomic<bool> ran{false};
    // Open by default, so a body runs straight through unless a test closes the gate before
    // Create.
    std::atomic<bool> gateOpen{true};
    bool throwInBody = false;
    // 7 is the code the first test expects from Wait; that test changes it to 9 for the second
    // run.
    uint32_t exitCode = 7;
};

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume)
{
    ProbeThread thread;
    CaptureStderr();
    // The arguments are stack size, suspended flag and priority. Creation writes a line with the
    // thread id to stderr, which is captured here.
    thread.Create(0, true, 0);
    EXPECT_NE(GetCapturedStderr().find("New thread is created, Id == 0x"), std::string::npos);
    EXPECT_TRUE(thread.IsCreated());
    EXPECT_FALSE(thread.IsRunning());
    // The body has not started, because the thread was created suspended.
    EXPECT_FALSE(thread.ran);

    thread.Resume();
    EXPECT_EQ(thread.Wait(), 7u);
    EXPECT_TRUE(thread.ran);
    // Once the body has returned, the object no longer counts as created, and that is what lets
    // Create be called again below.
    EXPECT_FALSE(thread.IsCreated());
    // A finished thread answers at once, and can be created again.
    EXPECT_EQ(thread.Wait(), 7u);
    thread.exitCode = 9;
    CaptureStderr();
    thread.Create();
    GetCapturedStderr();
    EXPECT_EQ(thread.Wait(), 9u);
}

TEST(Thread, CreatingARunningThreadAgainIsAPanic)
{
    ProbeThread thread;
    // With the gate closed the first body keeps spinning, so the second Create meets a live
    // thread. The destructor opens the gate again.
    thread.gateOpen = false;
    CaptureStderr();
    thread.Create();
    EXPECT_THROW(thread.Create(), Velk::Exception::Panic);
    const std::string output = GetCapturedStderr();
    EXPECT_NE(output.find("Velk::Posix::Thread.Create(): thread is already created"),
              std::string::npos);
}

TEST(Thread, AnExceptionEscapingTheBodyIsReportedAndEndsTheThread)
{
    ProbeThread thread;
    thread.throwInBody = true;
    CaptureStderr();
    thread.Create();
    // A body that throws ends with exit code 0, not with exitCode, and the report names the thread
    // id.
    EXPECT_EQ(thread.Wait(), 0u);
    EXPECT_NE(GetCapturedStderr().find("unhandled exception were thrown in thread (Id == 0x"),
              std::string::npos);
}

TEST(Thread, StackSizes)
{
    const struct
    {
        uint32_t asked;
        uint32_t used;
    } cases[] = {{0, 0}, {100, 65536}, {65535, 65536}, {65536, 65536}, {70000, 73728}};
    for (const auto& c : cases)
        EXPECT_EQ(Velk::Posix::Thread::RoundStackSize(c.asked), c.used) << c.asked;
}

using Velk::Thread;
using Velk::Testing::FunctionThread;
using Velk::Testing::Gate;

// Creates the thread with a 65536-byte stack and the default priority, and discards the creation
// line from stderr.
void CreateQuietly(Thread& thread, bool suspended = false)
{
    CaptureStderr();
    thread.Create(65536, suspended);
    GetCapturedStderr();
}

// The report's heading ends with a colon, a line break and two spaces. The text after those four
// characters is returned, or the whole report if the marker is absent.
std::string PanicMessageOf(const std::function<void()>& call)
{
    const std::string report = Velk::Testing::ReportOf(call);
    const size_t lineBreak = report.find(":\n  ");
    return lineBreak == std::string::npos ? report : report.substr(lineBreak + 4);
}

// Calling Exit from a nested function shows that Exit leaves the body from any depth, not only
// from its own frame.
void Exit42(Thread& thread)
{
    thread.Exit(42);
}

TEST(Thread, ExitEndsTheThreadWithItsCodeReleasingWhatItsStackHeld)
{
    auto lock = Velk::Mutex::CreateFast();
    std::atomic<bool> passedExit{false};
    std::atomic<int> exits{0};
    FunctionThread thread(
        [&](FunctionThread& self) -> uint32_t
        {
            // The lock is held by a stack object. The TryLock at the end succeeds only if this
            // destructor ran while Exit ended the thread.
            Velk::ScopedLock scoped(lock.get());
            Exit42(self);
            passedExit = true;
            return 1;
        });
    // The counter shows onExit runs exactly once, even though the body left through Exit.
    thread.onExit = [&] { ++exits; };
    CreateQuietly(thread);
    EXPECT_EQ(thread.Wait(), 42u);
    EXPECT_FALSE(passedExit);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(thread.IsCreated());
    // A fast mutex still held would refuse TryLock here, so success proves that Exit unwound the
    // body's stack.
    EXPECT_TRUE(lock->TryLock());
    lock->Unlock();
}

TEST(Thread, OnExitRunsWhenTheBodyReturnsAndWhatItThrowsIsIgnored)
{
    FunctionThread thread([](FunctionThread&) -> uint32_t { return 3; });
    // The exception thrown here must not change the exit code or escape Wait.
    thread.onExit = [] { throw std::runtime_error("ignored"); };
    CreateQuietly(thread);
    EXPECT_EQ(thread.Wait(), 3u);
}

TEST(Thread, TerminateAsksTheBodyToStopAndWaitsForIt)
{
    std::atomic<bool> started{false};
    FunctionThread thread(
        [&](FunctionThread& self) -> uint32_t
        {
            started = true;
            // The body polls the request flag. Terminate sets it and then waits for the body to
            // return.
            while (!self.IsTerminateRequested())
                Velk::Platform::Sleep(1);
            return 9;
        });
    CreateQuietly(thread);
    while (!started)
        Velk::Platform::Sleep(1);
    thread.Terminate();
    EXPECT_FALSE(thread.IsCreated());
    // A terminated thread's Wait gives 0, not the 9 that the body returned.
    EXPECT_EQ(thread.Wait(), 0u);
    // Nothing to do for a thread that is not created.
    thread.Terminate();
}

TEST(Thread, ATerminatedSuspendedThreadNeverRunsItsBody)
{
    std::atomic<bool> ran{false};
    FunctionThread thread(
        [&](FunctionThread&) -> uint32_t
        {
            ran = true;
            return 1;
        });
    // Created suspended, so Terminate stops the thread before the body starts.
    CreateQuietly(thread, true);
    thread.Terminate();
    EXPECT_FALSE(ran);
    EXPECT_EQ(thread.Wait(), 0u);
}

TEST(Thread, SuspendWaitsOnTheThreadItselfUntilResume)
{
    std::atomic<int> stage{0};
    FunctionThread thread(
        [&](FunctionThread& self) -> uint32_t
        {
            stage = 1;
            self.Suspend();
            stage = 2;
            return 0;
        });
    CreateQuietly(thread);
    // The loop waits for both conditions. stage becomes 1 just before Suspend is entered, and
    // IsRunning turning false marks the thread as actually suspended.
    while (stage != 1 || thread.IsRunning())
        Velk::Platform::Sleep(1);
    EXPECT_TRUE(thread.IsCreated());
    // This pause gives the body time to set stage 2 if Suspend did not hold it.
    Velk::Platform::Sleep(20);
    EXPECT_EQ(stage, 1);
    thread.Resume();
    thread.Wait();
    EXPECT_EQ(stage, 2);
}

// Calls that only make sense on the thread itself, or only elsewhere.
TEST(Thread, MisplacedCallsPanic)
{
    // In every row exactly one of onThread and elsewhere is set, which picks the side that makes
    // the call.
    struct Case
    {
        const char* call;
        std::function<void(FunctionThread&)> onThread;
        std::function<void(FunctionThread&)> elsewhere;
        const char* message;
    };
    const Case cases[] = {
        {"Terminate on itself", [](FunctionThread& self) { self.Terminate(); }, nullptr,
         "Velk::Posix::Thread.Terminate(): function can only be called from other context"},
        {"Wait on itself", [](FunctionThread& self) { self.Wait(); }, nullptr,
         "Velk::Posix::Thread.Wait(): function can only be called from other context"},
        {"Exit from elsewhere", nullptr, [](FunctionThread& other) { other.Exit(1); },
         "Velk::Posix::Thread.Exit(): function can not be called from other context"},
        {"Suspend from elsewhere", nullptr, [](FunctionThread& other) { other.Suspend(); },
         "Velk::Posix::Thread.Suspend(): function can only be called from the thread itself"},
    };
    for (const Case& c : cases)
    {
        // One side at a time captures the output.
        Gate start, end;
        std::string onThread;
        FunctionThread thread(
            [&](FunctionThread& self) -> uint32_t
            {
                // start holds the body until the main side's call is done. end keeps the thread
                // alive, and still created, until the main side opens it.
                start.Pass(self);
                if (c.onThread)
                    onThread = PanicMessageOf([&] { c.onThread(self); });
                end.Pass(self);
                return 0;
            });
        CreateQuietly(thread);
        // Made while the body is held at start, so the target is a live thread and the call comes
        // from another context.
        const std::string message =
            c.elsewhere ? PanicMessageOf([&] { c.elsewhere(thread); }) : std::string();
        start.Open();
        end.Open();
        thread.Wait();
        // The message compared is the one from whichever side made the call.
        EXPECT_EQ(c.elsewhere ? message : onThread, c.message) << c.call;
    }

    Thread* main = Thread::GetMainThread();
    EXPECT_EQ(PanicMessageOf([&] { main->Terminate(); }),
              "Velk::Posix::Thread.Terminate(): main thread can not be terminated");
    // Never created, so Resume has no thread to resume.
    FunctionThread idle;
    EXPECT_EQ(PanicMessageOf([&] { idle.Resume(); }),
              "Velk::Posix::Thread.Resume(): thread was not created, was terminated or has "
              "finished");
}

TEST(Thread, TheMainThreadObjectStandsForTheFirstThreadThatAsks)
{
    // Called on the test's own thread, which the engine treats as the main thread.
    Thread* main = Thread::GetCurrentThread();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, Thread::GetMainThread());
    EXPECT_TRUE(main->IsRunning());
    EXPECT_EQ(main->GetThreadId(), Velk::Platform::GetCurrentThreadId());
    EXPECT_EQ(Velk::Detail::ThreadList::GetInstance()->Find(main->GetThreadId()), main);

    // The main thread and the processor monitor, and one more while a thread runs.
    const int before = Thread::GetThreadCount();
    EXPECT_GE(before, 2);
    Gate gate;
    Thread* seen = nullptr;
    FunctionThread thread(
        [&](FunctionThread& self) -> uint32_t
        {
            seen = Thread::GetCurrentThread();
            gate.Pass(self);
            return 0;
        });
    CreateQuietly(thread);
    // The body is held at the gate, so the new thread is counted and listed until it returns.
    EXPECT_EQ(Thread::GetThreadCount(), before + 1);
    EXPECT_EQ(Velk::Detail::ThreadList::GetInstance()->Find(thread.GetThreadId()), &thread);
    gate.Open();
    thread.Wait();
    EXPECT_EQ(seen, &thread);
    EXPECT_EQ(Thread::GetThreadCount(), before);

    // A thread the engine did not start has no object.
    Thread* foreign = main;
    // foreign starts as main, so a call that left it unset would fail rather than pass by
    // accident.
    std::thread([&] { foreign = Thread::GetCurrentThread(); }).join();
    EXPECT_EQ(foreign, nullptr);
}

TEST(Thread, DestroyingTheObjectOfALiveThreadWarnsAndStopsIt)
{
#if defined(__SANITIZE_THREAD__)
    // The misuse itself: the object is torn down while its thread still
    // runs, which ThreadSanitizer rightly reports.
    GTEST_SKIP();
#endif
    // Its body uses nothing of the subclass, so it may outlive it.
    struct Unstopped : Thread
    {
        // The body polls IsTerminateRequested, so destroying the object can stop the thread.
        uint32_t Run() override
        {
            while (!IsTerminateRequested())
                Velk::Platform::Sleep(1);
            return 0;
        }
    };
    auto thread = std::make_unique<Unstopped>();
    CreateQuietly(*thread);
    CaptureStderr();
    // The whole of stderr must be exactly the one warning line.
    thread.reset();
    EXPECT_EQ(GetCapturedStderr(),
              "Warning: thread and its object are destroyed but thread was still alive\n");
}

TEST(Thread, ThreadTimeCountsTheThreadsProcessorTime)
{
    FunctionThread thread(
        [](FunctionThread& self) -> uint32_t
        {
            // This busy loop runs until 50 ms of processor time have been used; sleeping would not
            // advance this clock.
            while (self.GetThreadTime() < 0.05)
            {
            }
            return 0;
        });
    // Before any run, the time is 0.
    EXPECT_EQ(thread.GetThreadTime(), 0.0);
    CreateQuietly(thread);
    thread.Wait();
    // The last finished run's time stays.
    EXPECT_GE(thread.GetThreadTime(), 0.05);
}

TEST(Thread, PrioritiesBecomeNiceValuesOfTheThread)
{
    // The process's nice value, against which NiceValueOf places each stored priority.
    const int base = ::getpriority(PRIO_PROCESS, 0);
    const struct
    {
        int priority;
        int stored;
    } cases[] = {{-3, -3}, {-1, -1}, {0, 0}, {2, 2}, {7, 3}, {-9, -3}};
    for (const auto& c : cases)
    {
        std::atomic<int> nice{100};
        FunctionThread thread(
            [&](FunctionThread&) -> uint32_t
            {
                // On Linux, getpriority with PRIO_PROCESS and 0 reads the calling thread's own
                // nice value.
                nice = ::getpriority(PRIO_PROCESS, 0);
                return 0;
            });
        CaptureStderr();
        // Created suspended, so the priority is in place before the body reads its nice value.
        thread.Create(0, true, c.priority);
        const std::string output = GetCapturedStderr();
        EXPECT_EQ(thread.GetPriority(), c.stored) << c.priority;
        thread.Resume();
        thread.Wait();
        // Raising needs a privilege; without it the thread keeps the process's.
        if (::geteuid() == 0 || c.stored <= 0)
        {
            // Only lowering, or running as root, is sure to take effect, so only those rows check
            // the thread's nice value.
            EXPECT_EQ(nice, Velk::Posix::Thread::NiceValueOf(c.stored, base)) << c.priority;
        }
    }
}

// As a user without the privilege to raise priorities (root gives it up):
// threads run, the refusal is reported once.
void RaisePrioritiesUnprivileged()
{
    // Root drops to an unprivileged group and user; the group must change first, because after
    // setuid the process may no longer be allowed to. Exit code 3 marks a failed drop.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        std::_Exit(3);
    // The first thread object also starts the monitor, at time-critical.
    CaptureStderr();
    FunctionThread first;
    FunctionThread second;
    // Priorities 3 and 2, and then the SetPriority(3) call, all ask for raised priority, yet only
    // one warning may result.
    first.Create(0, false, 3);
    second.Create(0, false, 2);
    second.SetPriority(3);
    const std::string output = GetCapturedStderr();
    first.Wait();
    second.Wait();
    // Counts the "Warning: " occurrences; each search restarts one character past the previous
    // hit.
    size_t warnings = 0;
    for (size_t at = output.find("Warning: "); at != std::string::npos;
         at = output.find("Warning: ", at + 1))
        ++warnings;
    // Exits with 0 only if exactly one warning appeared and first still stores priority 3 even
    // though raising was refused.
    std::_Exit(warnings == 1 && first.GetPriority() == 3 ? 0 : 1);
}

TEST(Thread, AnUnprivilegedProcessKeepsGoingWithOneWarning)
{
    // The threadsafe style runs the death test in a fresh copy of the test program, so the child
    // does not inherit this process's threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RaisePrioritiesUnprivileged(), testing::ExitedWithCode(0), "");
}

TEST(Thread, TimerPeriodAndProcessors)
{
    // The value set is the value read back.
    Thread::SetTimerResolution(8);
    EXPECT_EQ(Thread::GetTimerResolution(), 8u);
    EXPECT_GE(Thread::GetNumberOfProcessors(), 1u);
}

// Runs after the exit-time destructors of what was made after it was
// registered: the main-thread object is gone and is not made again; the
// thread list lives on, so a thread stopped this late still leaves it.
void UseThreadsAfterTheirEnd()
{
    // Making a thread object this late raises an assertion, and its text is kept to be printed.
    const std::string main = Velk::Testing::AssertionOf([] { FunctionThread late; });
    std::fprintf(stderr, "%s\nthreads listed: %d\n", main.c_str(),
                 Velk::Detail::ThreadList::GetInstance()->GetCount());
    // _Exit skips the remaining exit handlers, and code 7 proves that this handler ran.
    std::_Exit(7);
}

TEST(Thread, TheMainObjectIsNotMadeAgainAfterItsEndAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // atexit is registered before GetCurrentThread makes the main-thread object, so exit destroys
    // that object first and then calls the handler.
    EXPECT_EXIT(
        {
            std::atexit(&UseThreadsAfterTheirEnd);
            Thread::GetCurrentThread();
            std::exit(0);
        },
        testing::ExitedWithCode(7),
        "Trying to initialize main thread singleton but it was already destructed\n"
        "threads listed: 0");
}

// A service made before the first thread object is destroyed after it at
// exit, and still stops its thread.
std::unique_ptr<FunctionThread> earlyService;

void DestroyEarlyService()
{
    // The object was made after the handler was registered, so the main-thread object is already
    // gone here. The reset must still stop the thread and remove it from the list.
    earlyService.reset();
    std::fprintf(stderr, "threads listed: %d\n",
                 Velk::Detail::ThreadList::GetInstance()->GetCount());
    std::_Exit(7);
}

TEST(Thread, AThreadStoppedAfterTheMainObjectsEndLeavesTheList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(&DestroyEarlyService);
            earlyService = std::make_unique<FunctionThread>(
                [](FunctionThread& self) -> uint32_t
                {
                    // The body waits in 1000 ms slices until termination is requested, so it ends
                    // only when asked to stop.
                    while (!self.WaitForTerminateRequest(1000))
                    {
                    }
                    return 0;
                });
            earlyService->Create();
            std::exit(0);
        },
        testing::ExitedWithCode(7), "threads listed: 0");
}

} // namespace
