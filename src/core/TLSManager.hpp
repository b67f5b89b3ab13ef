// Engine thread variables: 256 indexes, each a value of a fixed size that
// every thread gets on its first access, made by an initialiser and ended by
// a destructor. Unlike `thread_local`, the engine can reach every thread's
// value: freeing an index ends the value of every thread that has one, and a
// thread's end frees all of its values.
//
// A thread's values hang off its `ThreadVariables` table: the engine
// thread's object holds one; a thread the engine did not start gets one of
// its own on first access, freed when that thread ends. Values come from the
// memory manager. Access after the first is two array lookups.
//
// A value may be ended by another thread (`Free`) while its own thread still
// uses it; freeing an index is for when its users are done with it.
// Initialisers and destructors must not use thread variables themselves.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Velk::Detail
{

// One thread's values: 8 blocks of 32 value pointers, made on demand.
class ThreadVariables
{
public:
    ThreadVariables() = default;
    ThreadVariables(const ThreadVariables&) = delete;
    ThreadVariables& operator=(const ThreadVariables&) = delete;

private:
    friend class TLSManager;
    struct Block
    {
        std::atomic<void*> values[32];
    };
    std::atomic<Block*> blocks[8] = {};
    // Tables that hold a block are linked for Free, under the registry's lock.
    ThreadVariables* previous = nullptr;
    ThreadVariables* next = nullptr;
    bool linked = false;
};

class TLSManager
{
public:
    using Initializer = void (*)(void* value, size_t size, void* argument);
    using Destructor = void (*)(void* value, void* argument);

    static constexpr uint32_t INDEX_COUNT = 256;
    // Never handed out, counted as used from the start.
    static constexpr uint32_t RESERVED_INDEX = 31;

    // The lowest free index for values of size bytes (zero-filled, then
    // passed to the initialiser when there is one). A panic when none is left.
    static uint32_t Allocate(size_t size, Initializer initializer = nullptr,
                             void* argument = nullptr, Destructor destructor = nullptr);
    // The calling thread's value, made on first access; null for an index
    // above 255; an assertion failure for an index not allocated.
    static void* GetData(uint32_t index);
    // Ends the value of every thread that has one and releases the index.
    // Ignored for an index above 255 or not allocated.
    static void Free(uint32_t index);
    // Ends all values of one thread and drops its blocks.
    static void FreeThreadData(ThreadVariables& variables);

    static bool IsAllocated(uint32_t index);
};

} // namespace Velk::Detail
