#include "core/Thread.hpp"
#include "core/Exception.hpp"
#include "platform/posix/Thread.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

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
        Wait();
    }

    uint32_t Run() override
    {
        ran = true;
        while (!gateOpen)
        {
        }
        if (throwInBody)
            throw std::runtime_error("body failed");
        return exitCode;
    }

    std::atomic<bool> ran{false};
    std::atomic<bool> gateOpen{true};
    bool throwInBody = false;
    uint32_t exitCode = 7;
};

TEST(Thread, CreatedSuspendedRunsOnlyAfterResume)
{
    ProbeThread thread;
    CaptureStderr();
    thread.Create(0, true, 0);
    EXPECT_NE(GetCapturedStderr().find("New thread is created, Id == 0x"), std::string::npos);
    EXPECT_TRUE(thread.IsCreated());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.ran);

    thread.Resume();
    EXPECT_EQ(thread.Wait(), 7u);
    EXPECT_TRUE(thread.ran);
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

} // namespace
