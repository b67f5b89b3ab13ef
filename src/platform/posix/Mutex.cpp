#include "platform/posix/Mutex.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::Posix
{

namespace
{

// A folder only this user can change: a real directory (not a link), owned by
// the user, which nobody else may write to.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

// The user's runtime folder when it is usable (it may name a folder that is
// missing or belongs to another user, as after su or sudo), else a folder
// of the user's own in the temporary folder, made on first use.
std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    const char* temporary = std::getenv("TMPDIR");
    const std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    const std::string own = base + "/velkbox-" + std::to_string(::geteuid());
    ::mkdir(own.c_str(), 0700);
    if (IsPrivateFolder(own))
        return own;
    return std::string();
}

} // namespace

std::string Mutex::GetLockFilePath(const char* name)
{
    const std::string folder = LockFolder();
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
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

    // Without a place for the lock file the mutex still works between the
    // threads of this process; the game starts either way.
    if (name && *name)
    {
        const std::string path = GetLockFilePath(name);
        if (!path.empty())
            lockFile = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFile < 0)
            DebugWarning(Sprintf("No lock file for the mutex \"%s\": it does not exclude other "
                                 "processes\n",
                                 name));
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
    // The count is read before the release: after it, another owner's.
    const bool stillHeld = --recursionCount > 0;
    if (!stillHeld)
    {
        ownerThreadId.store(0, std::memory_order_relaxed);
        if (lockFile >= 0)
            ::flock(lockFile, LOCK_UN);
    }
    if (pthread_mutex_unlock(&mutex) != 0)
        VELK_PANIC("Failed to release mutex");
    return stillHeld;
}

} // namespace Velk::Posix
