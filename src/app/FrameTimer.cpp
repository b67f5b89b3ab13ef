/*
 * Measures frame time from a tick counter, converting ticks to whole milliseconds with the
 * sub-millisecond remainder carried forward, and counts frames per second.
 */
#include "app/FrameTimer.hpp"

#include "core/Platform.hpp"

namespace Velk
{

FrameTimer::FrameTimer(Clock counter, Clock frequency)
    : counter(counter ? counter : &Platform::GetPerformanceCounter),
      frequency(frequency ? frequency : &Platform::GetPerformanceFrequency)
{
    lastTicks = this->counter();
}

int FrameTimer::GetElapsedMilliseconds()
{
    const uint64_t ticksPerSecond = frequency();
    const uint64_t now = counter();
    const uint64_t elapsed = now - lastTicks;
    lastElapsed = elapsed;

    // Example at 10000 ticks per second: 165 ticks give 16 ms and leave 5. The next 165 ticks give
    // 16 ms, and the carried 10 ticks add 1, so 17 ms with 0 left.
    uint64_t whole = elapsed * 1000 / ticksPerSecond;
    remainder += elapsed - whole * ticksPerSecond / 1000;
    whole += remainder * 1000 / ticksPerSecond;
    const uint64_t ticksPerMillisecond = ticksPerSecond / 1000;
    if (ticksPerMillisecond > 0)
        remainder %= ticksPerMillisecond;
    lastTicks = now;

    if (secondStart == 0)
        secondStart = now;
    else if (now >= secondStart + ticksPerSecond)
    {
        framesPerSecond = framesCounted;
        framesCounted = 0;
        // Advancing by exactly one second keeps the windows aligned to the counter rather than to
        // the frame that ended them.
        secondStart += ticksPerSecond;
    }
    else
        ++framesCounted;
    return int(whole);
}

double FrameTimer::GetLastFrameMilliseconds() const
{
    return double(lastElapsed) * 1000.0 / double(frequency());
}

} // namespace Velk
