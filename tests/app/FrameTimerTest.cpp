#include "app/FrameTimer.hpp"

#include <gtest/gtest.h>

namespace
{

// A counter of 10 MHz that the test moves by hand.
uint64_t ticks = 0;
uint64_t Counter()
{
    return ticks;
}
uint64_t Frequency()
{
    return 10000000;
}
constexpr uint64_t ticksPerMillisecond = 10000;

TEST(FrameTimer, WholeMillisecondsWithTheRestCarried)
{
    ticks = 1000;
    Velk::FrameTimer timer(&Counter, &Frequency);

    ticks += 120 * ticksPerMillisecond;
    EXPECT_EQ(timer.GetElapsedMilliseconds(), 120);

    // Ten frames of 0.6 ms: each reports what has added up to a whole
    // millisecond, and together they report 6.
    int total = 0;
    std::vector<int> each;
    for (int i = 0; i < 10; ++i)
    {
        ticks += 6 * ticksPerMillisecond / 10;
        each.push_back(timer.GetElapsedMilliseconds());
        total += each.back();
    }
    EXPECT_EQ(total, 6);
    EXPECT_EQ(each[0], 0);
    EXPECT_EQ(each[1], 1);
}

TEST(FrameTimer, FramesPerSecondOverWholeSeconds)
{
    ticks = 5;
    Velk::FrameTimer timer(&Counter, &Frequency);
    EXPECT_EQ(timer.GetFramesPerSecond(), 0);
    // The first frame starts the second; 40 more frames of 25 ms cross it.
    timer.GetElapsedMilliseconds();
    for (int i = 0; i < 39; ++i)
    {
        ticks += 25 * ticksPerMillisecond;
        timer.GetElapsedMilliseconds();
    }
    EXPECT_EQ(timer.GetFramesPerSecond(), 0);
    ticks += 25 * ticksPerMillisecond;
    timer.GetElapsedMilliseconds();
    EXPECT_EQ(timer.GetFramesPerSecond(), 39);
}

} // namespace
