// Engine threads over pthreads.
//
// A pthread cannot be started suspended, so a thread created suspended waits
// at a gate inside its entry until Resume opens it; Suspend closes the gate
// only for the calling thread itself (nothing can stop another thread at an
// arbitrary point without risking a lock it holds). Terminate is a request
// that the body answers, followed by a wait; a thread still at the gate
// ends without running its body. Exit unwinds the calling thread to its
// entry.
//
// Priorities become per-thread nice values relative to the process's own:
// -3 idle (+19) .. 0 normal .. 3 time-critical (-20). Raising one needs a
// privilege an ordinary user lacks: the refusal is reported once as a
// warning and the thread keeps going at the priority it has.
#pragma once

#include "core/Thread.hpp"

#include <pthread.h>

namespace Velk::Posix
{

class Thread : public Detail::PlatformThread
{
public:
    explicit Thread(Velk::Thread& owner);
    ~Thread() override;

    void Create(uint32_t stackSize, bool suspended, int priority) override;
    void AdoptCurrentThread() override;
    void Resume() override;
    void Suspend() override;
    void Terminate() override;
    [[noreturn]] void Exit(uint32_t exitCode) override;
    uint32_t Wait() override;
    bool IsCreated() const override;
    bool IsRunning() const override;
    bool IsTerminateRequested() const override;
    bool WaitForTerminateRequest(uint32_t milliseconds) override;
    uint32_t GetThreadId() const override;
    double GetThreadTime() const override;
    int GetPriority() const override;
    int SetPriority(int priority) override;

    // The stack size Create asks for: 0 stays 0 (the default), below 65536
    // becomes 65536, above is rounded up to a multiple of 4096.
    static uint32_t RoundStackSize(uint32_t stackSize);
    // The nice value a priority maps to in a process whose own is base.
    static int NiceValueOf(int priority, int base);

private:
    static void* Entry(void* argument);
    void RunOnThread();
    bool IsSelf() const;
    static void ApplyPriority(uint32_t threadId, int priority);

    Velk::Thread& owner;
    pthread_t handle{};
    // Guards every field below.
    mutable pthread_mutex_t mutex;
    pthread_cond_t changed;
    bool joinable = false;
    bool joining = false;
    bool created = false;
    bool running = false;
    bool listed = false;
    bool adopted = false;
    bool terminateRequested = false;
    uint32_t threadId = 0;
    uint32_t exitCode = 0;
    int priority = 0;
    double finishedTime = 0.0;
};

} // namespace Velk::Posix
