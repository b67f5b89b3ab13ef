// Recursive critical section over a pthread mutex, with its owner recorded so
// that a release by a stranger is caught.
#pragma once

#include "core/ThreadSync.hpp"

#include <pthread.h>

namespace Velk::Posix
{

class CriticalSection : public Velk::CriticalSection
{
public:
    CriticalSection();
    ~CriticalSection() override;

    void Lock() override;
    bool TryLock() override;
    bool Unlock() override;

private:
    pthread_mutex_t mutex;
};

} // namespace Velk::Posix
