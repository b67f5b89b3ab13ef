// Mutex over a pthread mutex. The named form is also exclusive between the
// processes of one user: it holds an flock on a lock file named after it in
// the user's runtime folder ($XDG_RUNTIME_DIR when it is a usable folder of
// the user's, else a folder of the user's own in $TMPDIR or /tmp); the kernel
// drops that lock when a process dies. Users never share a lock file.
#pragma once

#include "core/ThreadSync.hpp"

#include <pthread.h>
#include <string>

namespace Velk::Posix
{

class Mutex : public Velk::Mutex
{
public:
    explicit Mutex(const char* name = nullptr);
    ~Mutex() override;

    void Lock() override;
    bool TryLock() override;
    bool Unlock() override;

    // Where the lock file of a named mutex lives; empty when no folder of
    // the user's can hold it.
    static std::string GetLockFilePath(const char* name);

private:
    void TakeOwnership(int result);

    pthread_mutex_t mutex;
    int lockFile = -1;
};

} // namespace Velk::Posix
