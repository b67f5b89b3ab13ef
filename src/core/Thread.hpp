// Engine threads: a class with an overridable body (`Run`) that is created
// running or suspended, resumed, asked to stop and waited for; the
// main-thread object; priorities; the process's processor usage. The
// operating-system side comes from the platform layer (platform/posix)
// through a factory, so code above it never names a platform type.
//
// Every engine thread is registered in the `ThreadList` while it runs and
// owns a table of thread variables (`TLSManager`), freed when it ends.
//
// Stopping is cooperative: nothing kills a thread that may hold an engine
// lock. `Terminate` asks the body to stop (it polls `IsTerminateRequested`
// or sleeps in `WaitForTerminateRequest`) and waits for it; a thread still
// suspended at that moment never runs its body. A body that never looks
// keeps `Terminate` waiting. `Exit` ends the calling thread at once, by
// unwinding its stack to the thread's entry (destructors run, scoped locks
// are released); a `catch (...)` in the body must rethrow what it does not
// know. A subclass stops its body in its own destructor: by the time the
// base destructor runs, the body's class is gone.
#pragma once

#include "core/TLSManager.hpp"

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
    // Makes this object stand for the calling thread (the main-thread object).
    virtual void AdoptCurrentThread() = 0;
    virtual void Resume() = 0;
    virtual void Suspend() = 0;
    virtual void Terminate() = 0;
    [[noreturn]] virtual void Exit(uint32_t exitCode) = 0;
    // Blocks until the thread has ended and returns its exit code; at once
    // when it is not created.
    virtual uint32_t Wait() = 0;
    virtual bool IsCreated() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsTerminateRequested() const = 0;
    virtual bool WaitForTerminateRequest(uint32_t milliseconds) = 0;
    virtual uint32_t GetThreadId() const = 0;
    virtual double GetThreadTime() const = 0;
    virtual int GetPriority() const = 0;
    virtual int SetPriority(int priority) = 0;

    static std::unique_ptr<PlatformThread> Create(Thread& owner);
};

// Runs the owner's body on its own thread: makes the owner the current
// thread object, calls Run, turns an escaping exception into the error line
// and an Exit into its code. Called by the platform's thread entry.
uint32_t RunThreadBody(Thread& owner);
// Called on the thread as it ends: the owner's OnExit, whatever it throws
// ignored, then the thread's variables are freed.
void CallOnExit(Thread& owner);

// Thrown by Exit to unwind the calling thread to its entry.
struct ThreadExitUnwind
{
    uint32_t exitCode;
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
    // Asks the body to stop, lets a suspended thread end without running
    // it, and waits for the end; the exit code is then 0. Nothing when the
    // thread is not created; a panic on the thread itself or on the main
    // thread.
    void Terminate();
    // Waits for the body to end and returns its exit code; at once when the
    // thread is not created (the code of its last run).
    uint32_t Wait();
    // Lets a thread created suspended, or one that suspended itself, run; a
    // panic when it was not created or has finished.
    void Resume();
    // A thread cannot be stopped from outside at an arbitrary point, so only
    // the thread itself may suspend: it waits here until Resume or
    // Terminate. From another thread it is a panic.
    void Suspend();
    // Ends the calling thread, which must be this object's, with the code.
    [[noreturn]] void Exit(uint32_t exitCode);

    // Created and not yet finished (suspended or running).
    bool IsCreated() const;
    // Created, not suspended and not yet finished.
    bool IsRunning() const;
    // For the body: Terminate was called (or the object is being destroyed).
    bool IsTerminateRequested() const;
    // For the body: sleeps up to the time given and returns early, with
    // true, when a stop is requested.
    bool WaitForTerminateRequest(uint32_t milliseconds);

    // The system's id of the running thread; 0 when it does not run.
    uint32_t GetThreadId() const;
    // Seconds of processor time used by the running thread, or by the last
    // finished run; 0 when there is none.
    double GetThreadTime() const;
    // -3 (idle) .. 3 (time-critical).
    int GetPriority() const;
    // Clamps to -3..3, applies it when the thread runs, returns the previous.
    int SetPriority(int priority);

    // Linux timers need no period: the value is only remembered.
    static void SetTimerResolution(uint32_t milliseconds);
    static uint32_t GetTimerResolution();
    // Processors this process may run on, asked once.
    static uint32_t GetNumberOfProcessors();
    // Share of all processors used by the process over about the last
    // second, 0..1, sampled by the monitor thread.
    static float GetCpuUsage();
    // Engine threads alive, the main thread and the monitor included.
    static int GetThreadCount();

    // The calling thread's object: its engine thread, the main-thread object
    // (created on first need by the first thread that asks), or null for a
    // thread the engine did not start.
    static Thread* GetCurrentThread();
    static Thread* GetMainThread();

    // The body, run on the new thread. An exception that escapes it is
    // written to the debug output as an error and the thread ends with 0.
    virtual uint32_t Run() = 0;

    Detail::ThreadVariables& GetVariables() { return variables; }

protected:
    Thread();
    // Called on the thread as it ends (from Run's return or Exit); an
    // exception it throws is ignored.
    virtual void OnExit() {}

private:
    friend uint32_t Detail::RunThreadBody(Thread& owner);
    friend void Detail::CallOnExit(Thread& owner);
    friend class EmptyThread;
    struct AdoptTag
    {
    };
    explicit Thread(AdoptTag);

    Detail::ThreadVariables variables;
    std::unique_ptr<Detail::PlatformThread> platform;
    // The main-thread object, which stands for a thread it did not start.
    bool adopted = false;
};

// A thread whose body does nothing: the type of the main-thread object.
class EmptyThread : public Thread
{
public:
    uint32_t Run() override { return 0; }

private:
    friend class Thread;
    explicit EmptyThread(AdoptTag tag) : Thread(tag) {}
};

} // namespace Velk
