// Test programs start leak tracking before anything else is constructed.
// googletest registers every test from static constructors; a game's first
// class description would otherwise start tracking after those, with a
// warning about them, and the exit report would list googletest's registry,
// which outlives the report. Tracking from the first block, the report is
// made after every static object is gone and lists only real leaks.
#include "core/MemoryManager.hpp"

namespace
{

struct TrackMemoryFromStart
{
    TrackMemoryFromStart() { Velk::MemoryManager::StartTrackingMemoryLeaks(); }
};

__attribute__((init_priority(101))) TrackMemoryFromStart trackMemoryFromStart;

} // namespace
