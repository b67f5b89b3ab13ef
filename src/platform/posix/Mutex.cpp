#include "platform/posix/Mutex.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Velk::Posix
{

std::string Mutex::GetLockFilePath(const char* name)
{
    const char* directory = std::getenv("XDG_RUNTIME_DIR");
    if (!directory || !*directory)
        directory = "/tmp";
    return std::string(directory) + "/" + name + ".lock";
}

Mutex::Mutex(const char* name)
{
    // Robust, so that a thread that dies holding the mutex does not leave it
    // locked forever: the next owner is told and takes it over.
    pthread_mutexattr_t attributes;
    bool created = pthread_mutexattr_init(&attributes) == 0 &&
                   pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                   pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                   pthread_mutex_init(&mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    if (!created)
        VELK_PANIC("Failed to create mutex");

    if (name && *name)
    {
        lockFile = ::open(GetLockFilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFile < 0)
            VELK_PANIC("Failed to create mutex");
    }
}

Mutex::~Mutex()
{
    ReleaseForDestruction();
    if (lockFile >= 0)
        ::close(lockFile);
    pthread_mutex_destroy(&mutex);
}

void Mutex::TakeOwnership(int result)
{
    if (result == EOWNERDEAD)
    {
        DebugWarning("previous thread that owned mutex was terminated but did not release the "
                     "mutex\n");
        pthread_mutex_consistent(&mutex);
        // The dead owner's count went with it.
        recursionCount = 0;
    }
    ownerThreadId.store(Platform::GetCurrentThreadId(), std::memory_order_relaxed);
    ++recursionCount;
}

void Mutex::Lock()
{
    int result = pthread_mutex_lock(&mutex);
    if (result != 0 && result != EOWNERDEAD)
        VELK_PANIC("Failed to acquire a mutex");
    if (recursionCount == 0 && lockFile >= 0)
    {
        while (::flock(lockFile, LOCK_EX) != 0)
        {
            if (errno != EINTR)
            {
                pthread_mutex_unlock(&mutex);
                VELK_PANIC("Failed to acquire a mutex");
            }
        }
    }
    TakeOwnership(result);
}

bool Mutex::TryLock()
{
    int result = pthread_mutex_trylock(&mutex);
    if (result == EBUSY)
        return false;
    if (result != 0 && result != EOWNERDEAD)
        VELK_PANIC("Failed to acquire a mutex");
    if (recursionCount == 0 && lockFile >= 0 && ::flock(lockFile, LOCK_EX | LOCK_NB) != 0)
    {
        pthread_mutex_unlock(&mutex);
        return false;
    }
    TakeOwnership(result);
    return true;
}

bool Mutex::Unlock()
{
    if (GetOwnerThreadId() != Platform::GetCurrentThreadId())
        VELK_PANIC("Mutex is not owned by current thread");
    if (--recursionCount == 0)
    {
        ownerThreadId.store(0, std::memory_order_relaxed);
        if (lockFile >= 0)
            ::flock(lockFile, LOCK_UN);
    }
    if (pthread_mutex_unlock(&mutex) != 0)
        VELK_PANIC("Failed to release mutex");
    return recursionCount > 0;
}

} // namespace Velk::Posix
