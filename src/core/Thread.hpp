// Engine threads: a class with an overridable body (`Run`) that is created,
// optionally suspended, resumed and waited for. The operating-system side
// comes from the platform layer (platform/posix) through a factory, so code
// above it never names a platform type.
//
// Only what the engine's worker threads need is here: creation with a stack
// size and priority, resuming a suspended thread, and waiting for its end.
// There is no forced termination: a thread ends by returning from `Run`, so
// a subclass stops its body (a flag the body polls) and waits for it in its
// own destructor, while its `Run` can still be called.
#pragma once

#include <cstdint>
#include <memory>

namespace Velk
{

class Thread;

namespace Detail
{

// The operating-system thread behind a `Thread`.
class PlatformThread
{
public:
    virtual ~PlatformThread() = default;

    // Starts a thread that calls the owner's body; suspended, it waits for
    // Resume before calling it.
    virtual void Create(uint32_t stackSize, bool suspended, int priority) = 0;
    virtual void Resume() = 0;
    // Blocks until the thread has ended and returns its exit code; at once
    // when it was never created.
    virtual uint32_t Wait() = 0;
    virtual bool IsCreated() const = 0;
    virtual bool IsRunning() const = 0;

    static std::unique_ptr<PlatformThread> Create(Thread& owner);
};

} // namespace Detail

class Thread
{
public:
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 keeps the system's default; sizes below 65536 become 65536
    // and larger ones are rounded up to a multiple of 4096. Priority -3..3
    // (clamped). Creating a thread that is already created is a panic.
    void Create(uint32_t stackSize = 0, bool suspended = false, int priority = 0);
    // Lets a thread created suspended run its body; a panic when it was not
    // created or has finished.
    void Resume();
    // Waits for the body to return; its result is the exit code.
    uint32_t Wait();
    // Created and not yet finished (suspended or running).
    bool IsCreated() const;
    // Created, not suspended and not yet finished.
    bool IsRunning() const;

    // Engine thread objects in the process (the statistics display shows it).
    static int GetThreadCount();

    // The body, run on the new thread. An exception that escapes it is
    // written to the debug output as an error and the thread ends with 0.
    virtual uint32_t Run() = 0;

protected:
    Thread();

private:
    std::unique_ptr<Detail::PlatformThread> platform;
};

} // namespace Velk
