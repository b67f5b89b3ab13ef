// Milliseconds between frames from the high-resolution counter. The part of
// a millisecond a frame leaves over is carried into the next ones, so short
// frames still add up to the real time; frames per second are counted over
// whole seconds of the counter.
#pragma once

#include <cstdint>

namespace Velk
{

class FrameTimer
{
public:
    using Clock = uint64_t (*)();

    // The counter and its ticks per second; the platform's high-resolution
    // counter unless given.
    explicit FrameTimer(Clock counter = nullptr, Clock frequency = nullptr);

    // Whole milliseconds since the previous call (or construction).
    int GetElapsedMilliseconds();
    // The time the last GetElapsedMilliseconds measured, to the counter's
    // precision.
    double GetLastFrameMilliseconds() const;
    // Frames counted in the last complete second.
    int GetFramesPerSecond() const { return framesPerSecond; }
    // The counter now and its ticks per second.
    uint64_t GetTicks() const { return counter(); }
    uint64_t GetTicksPerSecond() const { return frequency(); }

private:
    Clock counter;
    Clock frequency;
    uint64_t lastTicks = 0;
    uint64_t lastElapsed = 0;
    uint64_t remainder = 0;
    // Start of the second being counted; 0 until the first frame.
    uint64_t secondStart = 0;
    int framesCounted = 0;
    int framesPerSecond = 0;
};

} // namespace Velk
