// The processor-usage monitor against the process's own processor time over
// the same second: the machine may be shared, so the monitor must agree with
// what this process really got, within loose bounds.
#include "core/Platform.hpp"
#include "core/Thread.hpp"
#include "support/FunctionThread.hpp"

#include <gtest/gtest.h>

namespace
{

using Velk::Thread;

// The share of all processors the process used over the next 1.2 seconds.
double MeasureOwnShare()
{
    const uint64_t time = Velk::Platform::GetProcessTime();
    const uint64_t start = Velk::Platform::GetPerformanceCounter();
    Velk::Platform::Sleep(1200);
    const double used = double(Velk::Platform::GetProcessTime() - time) * 1e-7;
    const double elapsed = double(Velk::Platform::GetPerformanceCounter() - start) /
                           double(Velk::Platform::GetPerformanceFrequency());
    return used / elapsed / Thread::GetNumberOfProcessors();
}

TEST(CpuMonitor, ReadsTheShareOfABusyThreadAndNearlyNothingWhenIdle)
{
    Thread::GetCurrentThread();
    const double processors = Thread::GetNumberOfProcessors();

    Velk::Testing::FunctionThread busy(
        [](Velk::Testing::FunctionThread& self) -> uint32_t
        {
            volatile uint64_t spin = 0;
            while (!self.IsTerminateRequested())
                for (int i = 0; i < 100000; ++i)
                    spin = spin + 1;
            return 0;
        });
    testing::internal::CaptureStderr();
    busy.Create();
    testing::internal::GetCapturedStderr();
    Velk::Platform::Sleep(300);
    const double own = MeasureOwnShare();
    const float busyUsage = Thread::GetCpuUsage();
    busy.Terminate();
    // About one processor in all of them (50 % on two) on an idle machine;
    // on a busy one, what the machine gave this process.
    EXPECT_NEAR(busyUsage, own, 0.2);
    EXPECT_LT(busyUsage, 1.0 / processors + 0.15);

    Velk::Platform::Sleep(1500);
    const float idleUsage = Thread::GetCpuUsage();
    EXPECT_LT(idleUsage, 0.1f);
    EXPECT_LT(idleUsage, busyUsage);
}

} // namespace
