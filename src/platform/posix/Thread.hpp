// Engine threads over pthreads. A pthread cannot be started suspended, so a
// thread created suspended waits at a gate inside its entry until Resume
// opens it. Priorities become per-thread nice values; raising one needs
// privileges, and a refusal is ignored.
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
    void Resume() override;
    uint32_t Wait() override;
    bool IsCreated() const override;
    bool IsRunning() const override;

    // The stack size Create asks for: 0 stays 0 (the default), below 65536
    // becomes 65536, above is rounded up to a multiple of 4096.
    static uint32_t RoundStackSize(uint32_t stackSize);

private:
    static void* Entry(void* argument);
    void RunBody();

    Velk::Thread& owner;
    pthread_t handle{};
    // Guards every field below.
    mutable pthread_mutex_t mutex;
    pthread_cond_t changed;
    bool joinable = false;
    bool created = false;
    bool running = false;
    uint32_t threadId = 0;
    uint32_t exitCode = 0;
};

} // namespace Velk::Posix
