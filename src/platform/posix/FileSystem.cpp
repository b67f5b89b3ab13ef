/*
 * Implements the file system interface on POSIX descriptors. Backslashes in paths become slashes,
 * and a path that is not found is tried once more with its letter case resolved by
 * ResolvePathCase. New entries are placed by CreationPath, and renames never replace what they
 * land on. An open file is a FileHandleRecord in the shared handle table, holding the descriptor,
 * the flags, and a position and size that seek, read and write keep in step with the descriptor
 * under the critical section. Each failure stores a mapped code plus the thread's raw errno, which
 * GetLastSystemErrorText turns into text.
 */
#include "platform/posix/FileSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "core/ThreadSync.hpp"
#include "files/PathUtils.hpp"
#include "platform/posix/PathCase.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::Posix
{

namespace
{

// The errno of the calling thread's last failed file operation.
thread_local int threadSystemError = 0;

// Seeking past the end of a file writes the gap in pieces of this size.
constexpr size_t kZeroChunkSize = 32768;
// Static zero bytes that SeekFile writes from, offset by what the current chunk has already
// written.
const char kZeros[kZeroChunkSize] = {};

// Size of one read-and-write round in CopyFile; the buffer lives on CopyFile's stack.
constexpr size_t kCopyBufferSize = 65536;

// Runs call on the path as given and, when nothing exists there, once more on
// the path resolved ignoring letter case. call (const char*) returns true on
// success and leaves errno set on failure; so does this function.
template <typename Call>
bool CallOnExistingPath(const std::string& path, Call call)
{
    // The system would cut the path at a NUL byte and reach another file.
    if (path.find('\0') != std::string::npos)
    {
        errno = EINVAL;
        return false;
    }
    // The slashed copy is made only when a backslash is present, and given then refers to
    // whichever string is used.
    const bool hasBackslash = path.find('\\') != std::string::npos;
    const std::string slashed = hasBackslash ? WithForwardSlashes(path) : std::string();
    const std::string& given = hasBackslash ? slashed : path;
    if (call(given.c_str()))
        return true;
    // Only a not-found error justifies a second try; EACCES, for example, is returned at once with
    // its errno.
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    // Saved because ResolvePathCase may make system calls that change errno.
    const int error = errno;
    const std::string resolved = ResolvePathCase(given);
    // With the same spelling, a second call would fail the same way, so the first errno is given
    // back.
    if (resolved == given)
    {
        errno = error;
        return false;
    }
    // The result and errno of this second call are what the caller sees.
    return call(resolved.c_str());
}

// Where to create something named by path: the path as given when an entry
// exists there, else the path with its existing directories (and an existing
// entry of the same name) matched ignoring letter case.
std::string CreationPath(const std::string& path)
{
    // Nothing is created for a path the system would cut at a NUL byte.
    if (path.find('\0') != std::string::npos)
        return std::string();
    std::string given = WithForwardSlashes(path);
    struct stat info;
    // lstat is used so that a dangling link counts as present. Any error other than not-found,
    // such as EACCES, keeps the given path so that the creating call reports it.
    if (::lstat(given.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return given;
    return ResolvePathCase(given);
}

int OpenDescriptor(const char* path, int flags, mode_t mode = 0666)
{
    int fd;
    do
    {
        // O_CLOEXEC keeps descriptors out of programs started by exec, and an open cut short by a
        // signal (EINTR) is retried. The mode applies only on creation and is reduced by the
        // umask.
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A directory opens for reading on POSIX, but it is not a file: the check
// turns it into a failure with EISDIR.
bool StatOpenFile(int fd, struct stat& info)
{
    if (::fstat(fd, &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
    {
        errno = EISDIR;
        return false;
    }
    return true;
}

// Closes a descriptor without disturbing errno.
void CloseQuietly(int fd)
{
    // close can set errno itself; restoring it means the caller still reports the failure that
    // came before.
    const int error = errno;
    ::close(fd);
    errno = error;
}

// Transfers count bytes in as few calls as the system allows. Returns the
// bytes moved; on failure also sets failed and leaves errno.
template <typename Transfer>
int64_t TransferAll(int64_t count, bool& failed, Transfer transfer)
{
    int64_t done = 0;
    failed = false;
    while (done < count)
    {
        // The transfer gets the bytes already moved, used as an offset into its buffer, and the
        // bytes still left.
        ssize_t moved = transfer(done, static_cast<size_t>(count - done));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
        {
            failed = true;
            break;
        }
        // Zero means nothing more can be moved, as at end of file: a count of 100 read as 60 and
        // then 0 returns 60 with failed false.
        if (moved == 0)
            break;
        done += moved;
    }
    return done;
}

// Renames without replacing an existing destination: a move never destroys
// the file it lands on.
bool RenameNoReplace(const char* from, const char* to)
{
    // RENAME_NOREPLACE makes the system refuse an existing destination with EEXIST within the same
    // call.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the flag or the call is not supported here; any other error belongs
    // to the rename itself.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: look first.
    struct stat info;
    // lstat is used, so a link of that name, dangling or not, also blocks the move.
    if (::lstat(to, &info) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return ::rename(from, to) == 0;
}

std::string JoinPath(const std::string& directory, const char* name)
{
    // "a" and "b" give "a/b", "a/" and "b" give "a/b", and an empty directory gives just "b".
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

// "link/" would name what the link leads to, "link" the link itself.
std::string WithoutTrailingSlashes(std::string path)
{
    // Stopping at one character keeps "/" as the root; "dir//" becomes "dir".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    return path;
}

// The two forms of strerror_r: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* StrerrorText(const char* result, const char*)
{
    // Overload resolution on the return type of strerror_r picks one of these two, and the other
    // goes unused.
    return result;
}
[[maybe_unused]] const char* StrerrorText(int result, const char* buffer)
{
    return result == 0 ? buffer : "Unknown error";
}

} // namespace

FileSystem::FileSystem() = default;

FileSystem::~FileSystem()
{
    int closed = 0;
    {
        ScopedLock guard(GetCriticalSection());
        // CloseFile unregisters the record, so First moves on to the next one until the table is
        // empty.
        while (FileHandleRecord* record = GetHandleTable().First())
        {
            CloseFile(record);
            ++closed;
        }
    }
    // The warning is given after the lock has been released.
    if (closed > 0)
        DebugWarning(Sprintf(
            "%d file(s) were closed automatically at program termination (OS FS)\n", closed));
}

int32_t FileSystem::MapSystemError(int error)
{
    // ENOTDIR counts as not found, since a part of the path is not a directory and nothing exists
    // there. Any errno not listed maps to FILE_ERROR_UNKNOWN.
    switch (error)
    {
    case 0:
        return FILE_ERROR_NONE;
    case ENOENT:
    case ENOTDIR:
        return FILE_ERROR_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return FILE_ERROR_ACCESS_DENIED;
    case EEXIST:
        return FILE_ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return FILE_ERROR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY:
        return FILE_ERROR_SHARING_VIOLATION;
    case EIO:
        return FILE_ERROR_DATA;
    case ENAMETOOLONG:
        return FILE_ERROR_PATH_TOO_LONG;
    default:
        return FILE_ERROR_UNKNOWN;
    }
}

void FileSystem::SetSystemError(int error)
{
    Velk::FileSystem::SetLastError(MapSystemError(error));
    // Kept per thread, so GetLastSystemErrorText describes this thread's own failure.
    threadSystemError = error;
}

void FileSystem::SetLastError(int32_t code)
{
    Velk::FileSystem::SetLastError(code);
    // Cleared so that the text of an older system error is not shown beside a code that was set
    // without one.
    threadSystemError = 0;
}

std::string FileSystem::GetLastSystemErrorText()
{
    const int error = threadSystemError;
    if (error == 0)
        return std::string();
    char buffer[512];
    // With glibc, ENOENT reads "OS[2]: No such file or directory" once the trim below is done.
    std::string text = StrerrorText(::strerror_r(error, buffer, sizeof buffer), buffer);
    if (text.size() > 512)
        text.resize(512);
    // Trailing spaces and full stops are dropped.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return Sprintf("OS[%d]: %s", error, text.c_str());
}

bool FileSystem::PathExists(const std::string& path, int kind)
{
    struct stat info;
    if (!CallOnExistingPath(path, [&](const char* p) { return ::stat(p, &info) == 0; }))
        return false;
    // stat follows links, so a link to a directory counts as a directory. kind is a mask, and
    // FIND_FILE | FIND_DIRECTORY accepts both. A failed stat returns false without setting an
    // error.
    return (kind & (S_ISDIR(info.st_mode) ? FIND_DIRECTORY : FIND_FILE)) != 0;
}

uint64_t FileSystem::GetFileSize(FileHandle handle)
{
    ScopedLock guard(GetCriticalSection());
    VELK_ASSERT_MSG(GetHandleTable().IsValid(handle),
                    "Velk::Posix::FileSystem.GetFileSize(): invalid file handle");
    // This is the tracked size, not a fresh query, so growth by other writers is not seen here.
    return handle->size;
}

int64_t FileSystem::GetFileSize(const std::string& path)
{
    int fd = -1;
    // The file is opened rather than passed to stat, so a directory is caught by StatOpenFile with
    // EISDIR and -1 is returned.
    if (!CallOnExistingPath(path,
                            [&](const char* p) { return (fd = OpenDescriptor(p, O_RDONLY)) >= 0; }))
    {
        SetSystemError(errno);
        return -1;
    }
    struct stat info;
    const bool measured = StatOpenFile(fd, info);
    CloseQuietly(fd);
    if (!measured)
    {
        SetSystemError(errno);
        return -1;
    }
    return info.st_size;
}

FileHandle FileSystem::OpenFile(const std::string& path, uint32_t flags)
{
    flags = CompleteOpenFlags(flags);
    if (flags & FILE_CREATE_PATH)
    {
        // A bare file name has no directory to make.
        const std::string branch = ExtractBranch(path);
        // Only a missing parent is made, recursively. If it cannot be made, the open ends with
        // CreateDirectory's error.
        if (!branch.empty() && !PathExists(branch, FIND_FILE_DIRECTORY) &&
            !CreateDirectory(branch, true))
            return nullptr;
    }

    int openFlags = O_RDONLY;
    if (flags & FILE_OPEN_WRITE)
        openFlags = flags & FILE_OPEN_READ ? O_RDWR : O_WRONLY;
    if (flags & FILE_CREATE)
        openFlags |= O_CREAT | (flags & FILE_CREATE_ALWAYS ? O_TRUNC : O_EXCL);

    int fd = -1;
    auto openAt = [&](const char* p) { return (fd = OpenDescriptor(p, openFlags)) >= 0; };
    const bool opened =
        flags & FILE_CREATE ? openAt(CreationPath(path).c_str()) : CallOnExistingPath(path, openAt);
    struct stat info;
    if (!opened || !StatOpenFile(fd, info))
    {
        SetSystemError(errno);
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }

    auto* record = new FileHandleRecord;
    record->flags = flags;
    record->osHandle = fd;
    // With FILE_CREATE the file is either new or truncated, so it starts empty and st_size is not
    // needed.
    if (!(flags & FILE_CREATE))
        record->size = static_cast<uint64_t>(info.st_size);
    GetHandleTable().Register(record);
    return record;
}

void FileSystem::CloseFile(FileHandle handle)
{
    // A null handle is accepted and ignored.
    if (!handle)
        return;
    ScopedLock guard(GetCriticalSection());
    if (!GetHandleTable().IsValid(handle))
        VELK_PANIC(
            "Velk::Posix::FileSystem.CloseFile(): file handle is wrong or file is not opened");
    // The record is unregistered before close. A failing close is recorded, but the record is
    // still freed, so the handle is gone either way.
    GetHandleTable().Unregister(handle);
    if (::close(static_cast<int>(handle->osHandle)) != 0)
        SetSystemError(errno);
    delete handle;
}

int64_t FileSystem::SeekFile(FileHandle handle, int64_t offset, int origin)
{
    ScopedLock guard(GetCriticalSection());
    if (!GetHandleTable().IsValid(handle))
        VELK_PANIC(
            "Velk::Posix::FileSystem.SeekFile(): file handle is wrong or file is not opened");
    const int fd = static_cast<int>(handle->osHandle);
    const int64_t position = static_cast<int64_t>(handle->position);
    const int64_t size = static_cast<int64_t>(handle->size);

    // A position query, origin 1 with offset 0, is answered from the record with no system call.
    if (origin == 1 && offset == 0)
        return position;
    int64_t target = 0;
    if (!CalcSeekTarget(position, size, offset, origin, target))
    {
        SetLastError(FILE_ERROR_WRONG_PARAMETERS);
        return -1;
    }

    if (target <= size)
    {
        // A negative target is clamped to 0 before seeking.
        target = std::max<int64_t>(target, 0);
        const off_t reached = ::lseek(fd, target, SEEK_SET);
        if (reached < 0)
        {
            SetSystemError(errno);
            return -1;
        }
        // If lseek lands anywhere else, the recorded position stays as it was and is returned.
        if (reached == target)
            handle->position = static_cast<uint64_t>(target);
        return static_cast<int64_t>(handle->position);
    }

    // Past the end: start from the real end and fill the gap with zeros.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0)
    {
        SetSystemError(errno);
        return -1;
    }
    // The record takes on the file's real end, which can differ from the tracked size.
    handle->size = handle->position = static_cast<uint64_t>(end);
    if (end >= target)
    {
        // Someone else grew the file meanwhile; the target is inside it now.
        if (::lseek(fd, target, SEEK_SET) < 0)
        {
            SetSystemError(errno);
            return -1;
        }
        handle->position = static_cast<uint64_t>(target);
        return target;
    }
    // For example, an end of 100 and a target of 70000 leave a gap of 69900, written as 32768,
    // 32768 and 4364 bytes.
    for (int64_t gap = target - end; gap > 0;)
    {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(gap, kZeroChunkSize));
        bool failed = false;
        const int64_t written = TransferAll(chunk, failed,
                                            [&](int64_t done, size_t count)
                                            { return ::write(fd, kZeros + done, count); });
        // Position and size advance by what was written even when a chunk fails, so they still
        // match the file.
        handle->position += static_cast<uint64_t>(written);
        handle->size = handle->position;
        gap -= written;
        if (failed || written == 0)
        {
            // A write that moves nothing without an error is reported as EIO.
            SetSystemError(failed ? errno : EIO);
            return -1;
        }
    }
    return static_cast<int64_t>(handle->position);
}

bool FileSystem::SetEndOfFile(FileHandle handle)
{
    ScopedLock guard(GetCriticalSection());
    if (!GetHandleTable().IsValid(handle))
        VELK_PANIC(
            "Velk::Posix::FileSystem.SetEndOfFile(): file handle is wrong or file is not opened");
    // ftruncate cuts the file, or extends it with zeros, to the current position, and the size
    // follows.
    if (::ftruncate(static_cast<int>(handle->osHandle), static_cast<off_t>(handle->position)) != 0)
    {
        SetSystemError(errno);
        return false;
    }
    handle->size = handle->position;
    return true;
}

int32_t FileSystem::ReadFile(FileHandle handle, void* buffer, int32_t count)
{
    ScopedLock guard(GetCriticalSection());
    if (!GetHandleTable().IsValid(handle))
        VELK_PANIC(
            "Velk::Posix::FileSystem.ReadFile(): file handle is wrong or file is not opened");
    // A count of 0 reads nothing and returns 0.
    if (!buffer || count < 0)
    {
        SetLastError(FILE_ERROR_WRONG_PARAMETERS);
        return -1;
    }
    const int fd = static_cast<int>(handle->osHandle);
    char* bytes = static_cast<char*>(buffer);
    bool failed = false;
    const int64_t got = TransferAll(
        count, failed, [&](int64_t done, size_t rest) { return ::read(fd, bytes + done, rest); });
    // Bytes read before a failure still move the position, keeping it in step with the descriptor.
    // Getting fewer bytes than count, as at end of file, is a success.
    handle->position += static_cast<uint64_t>(got);
    if (failed)
    {
        SetSystemError(errno);
        return -1;
    }
    return static_cast<int32_t>(got);
}

int32_t FileSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count)
{
    ScopedLock guard(GetCriticalSection());
    if (!GetHandleTable().IsValid(handle))
        VELK_PANIC(
            "Velk::Posix::FileSystem.WriteFile(): file handle is wrong or file is not opened");
    if (!buffer || count < 0)
    {
        SetLastError(FILE_ERROR_WRONG_PARAMETERS);
        return -1;
    }
    const int fd = static_cast<int>(handle->osHandle);
    const char* bytes = static_cast<const char*>(buffer);
    bool failed = false;
    const int64_t written = TransferAll(
        count, failed, [&](int64_t done, size_t rest) { return ::write(fd, bytes + done, rest); });
    handle->position += static_cast<uint64_t>(written);
    // The size only grows; writing inside the file leaves it unchanged.
    handle->size = std::max(handle->size, handle->position);
    // A short write with no errno counts as a failure and is reported as EIO, even though the
    // position has moved.
    if (failed || written < count)
    {
        SetSystemError(failed ? errno : EIO);
        return -1;
    }
    return static_cast<int32_t>(written);
}

bool FileSystem::CopyFile(const std::string& source, const std::string& destination,
                          bool failIfExists)
{
    int in = -1;
    struct stat sourceInfo;
    // The source goes through the letter-case retry, while the destination is placed by
    // CreationPath.
    if (!CallOnExistingPath(source, [&](const char* p)
                            { return (in = OpenDescriptor(p, O_RDONLY)) >= 0; }) ||
        !StatOpenFile(in, sourceInfo))
    {
        SetSystemError(errno);
        if (in >= 0)
            ::close(in);
        return false;
    }

    const std::string target = CreationPath(destination);
    // A new file takes the source's permission bits, reduced by the umask, while an existing
    // destination keeps its own. failIfExists adds O_EXCL.
    const int out = OpenDescriptor(target.c_str(), O_WRONLY | O_CREAT | (failIfExists ? O_EXCL : 0),
                                   sourceInfo.st_mode & 0777);
    if (out < 0)
    {
        SetSystemError(errno);
        ::close(in);
        return false;
    }
    // Copying a file onto itself must not cut it to nothing first.
    struct stat targetInfo;
    // The same device and inode means the destination is the source, reached by another spelling
    // or through a link. This check is why the truncation below is a separate step rather than
    // O_TRUNC in the open.
    if (::fstat(out, &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino)
    {
        SetSystemError(EBUSY);
        ::close(out);
        ::close(in);
        return false;
    }

    // A failed truncation skips the copy loop and goes straight to cleanup.
    bool failed = ::ftruncate(out, 0) != 0;
    char buffer[kCopyBufferSize];
    while (!failed)
    {
        bool readFailed = false;
        const int64_t got =
            TransferAll(kCopyBufferSize, readFailed,
                        [&](int64_t done, size_t rest) { return ::read(in, buffer + done, rest); });
        // A got of 0 marks the end of the source.
        if (readFailed || got == 0)
        {
            failed = readFailed;
            break;
        }
        const int64_t put = TransferAll(got, failed,
                                        [&](int64_t done, size_t rest)
                                        { return ::write(out, buffer + done, rest); });
        if (!failed && put < got)
        {
            errno = EIO;
            failed = true;
        }
    }
    if (failed)
        SetSystemError(errno);
    CloseQuietly(in);
    // close can report a write error, so its failure counts when nothing failed before it.
    if (::close(out) != 0 && !failed)
    {
        SetSystemError(errno);
        failed = true;
    }
    // Half a copy is worse than none.
    if (failed)
        ::unlink(target.c_str());
    return !failed;
}

bool FileSystem::Rename(const std::string& source, const std::string& destination)
{
    const std::string given = WithForwardSlashes(destination);
    std::string target = CreationPath(destination);
    // CreationPath may have matched an existing entry whose letter case differs from the given
    // name.
    if (target != given)
    {
        // When the entry found for the new name is the source itself, only the
        // letter case changes: keep the new spelling.
        struct stat from;
        struct stat to;
        // For example, renaming save.dat to Save.dat finds save.dat itself, so the target becomes
        // the branch plus Save.dat and the case change goes ahead.
        if (CallOnExistingPath(source, [&](const char* p) { return ::lstat(p, &from) == 0; }) &&
            ::lstat(target.c_str(), &to) == 0 && from.st_dev == to.st_dev &&
            from.st_ino == to.st_ino)
            target = ExtractBranch(target) + ExtractFileFullName(given);
    }
    // RenameNoReplace refuses any other existing entry, so a rename never overwrites anything. The
    // source also gets the letter-case retry.
    if (CallOnExistingPath(source,
                           [&](const char* p) { return RenameNoReplace(p, target.c_str()); }))
        return true;
    SetSystemError(errno);
    return false;
}

bool FileSystem::CreateDirectory(const std::string& path, bool recursive)
{
    const std::string target = CreationPath(path);
    // The mode is reduced by the umask.
    if (::mkdir(target.c_str(), 0777) == 0)
        return true;
    const int error = errno;
    if (error == EEXIST)
    {
        // Only an existing directory counts; a file of that name does not.
        struct stat info;
        // stat follows links, so a link to a directory is accepted as an existing directory.
        if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return true;
        SetSystemError(EEXIST);
        return false;
    }
    SetSystemError(error);
    // Only a missing parent is repaired, and only when recursive is set.
    if (!recursive || error != ENOENT)
        return false;
    const std::string branch = ExtractBranch(target);
    // The length check stops the recursion once ExtractBranch can shorten the path no further.
    if (branch.empty() || branch.size() >= target.size())
        return false;
    // The parent comes first, then this directory once, not recursively. For a/b/c with none of
    // them existing, a is made, then a/b, then a/b/c.
    return CreateDirectory(branch, true) && CreateDirectory(target, false);
}

bool FileSystem::RemoveDirectory(const std::string& path, bool recursive)
{
    // A link to a directory is removed itself; what it leads to stays.
    std::string used;
    struct stat linkInfo;
    // Trailing slashes are removed so that lstat sees the link itself and not its target.
    if (CallOnExistingPath(WithoutTrailingSlashes(path), [&](const char* p)
                           { return ::lstat((used = p).c_str(), &linkInfo) == 0; }) &&
        S_ISLNK(linkInfo.st_mode))
    {
        if (::unlink(used.c_str()) == 0)
            return true;
        SetSystemError(errno);
        return false;
    }
    // used keeps the last spelling tried, and the recursive part opens and removes that spelling.
    if (CallOnExistingPath(path, [&](const char* p) { return ::rmdir((used = p).c_str()) == 0; }))
        return true;
    SetSystemError(errno);
    // Any rmdir failure leads on to recursive removal, including the failure for a directory that
    // is not empty.
    if (!recursive)
        return false;

    DIR* dir = ::opendir(used.c_str());
    if (!dir)
    {
        SetSystemError(errno);
        return false;
    }
    while (const dirent* entry = ::readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string child = JoinPath(used, name);
        // A link to a directory is removed itself, never followed.
        bool isDirectory = entry->d_type == DT_DIR;
        struct stat info;
        // Some file systems report DT_UNKNOWN, and then lstat decides, again without following a
        // link; a DT_LNK entry is not DT_DIR and so goes to DeleteFile.
        if (entry->d_type == DT_UNKNOWN && ::lstat(child.c_str(), &info) == 0)
            isDirectory = S_ISDIR(info.st_mode);
        // The first child that cannot be removed stops the walk, and children already removed stay
        // removed.
        if (!(isDirectory ? RemoveDirectory(child, true) : DeleteFile(child)))
        {
            ::closedir(dir);
            return false;
        }
    }
    ::closedir(dir);
    if (::rmdir(used.c_str()) == 0)
        return true;
    SetSystemError(errno);
    return false;
}

bool FileSystem::DeleteFile(const std::string& path)
{
    if (CallOnExistingPath(path, [](const char* p) { return ::unlink(p) == 0; }))
        return true;
    SetSystemError(errno);
    return false;
}

std::string FileSystem::GetCurrentDirectory()
{
    char buffer[PATH_MAX];
    // On failure an empty string is returned with the error set; ERANGE would mean the path does
    // not fit within PATH_MAX.
    if (!::getcwd(buffer, sizeof buffer))
    {
        VELK_ASSERT_MSG(
            errno != ERANGE,
            "Velk::Posix::FileSystem.GetCurrentDirectory(): size of buffer is insufficient");
        SetSystemError(errno);
        return std::string();
    }
    // A slash is appended before the path is normalized.
    return GetNormalizedPath(std::string(buffer) + "/");
}

bool FileSystem::SetCurrentDirectory(const std::string& path)
{
    if (CallOnExistingPath(path, [](const char* p) { return ::chdir(p) == 0; }))
        return true;
    SetSystemError(errno);
    return false;
}

std::string FileSystem::GetBinaryDirectory()
{
    char buffer[PATH_MAX];
    // /proc/self/exe is the Linux link to the running executable. readlink writes no terminating
    // NUL, so the string is built from the length. A length equal to the buffer size may mean
    // truncation, which the assertion rules out.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0)
    {
        SetSystemError(errno);
        return std::string();
    }
    VELK_ASSERT_MSG(static_cast<size_t>(length) < sizeof buffer,
                    "Velk::Posix::FileSystem.GetBinaryDirectory(): size of buffer is insufficient");
    return ExtractBranch(std::string(buffer, static_cast<size_t>(length)));
}

bool FileSystem::EnumerateDirectory(std::vector<std::string>& list, const std::string& root,
                                    const std::string& relative, int mode, bool recursive)
{
    // walk holds the device and inode of each directory open along the current descent.
    std::vector<DirectoryIdentity> walk;
    return EnumerateDirectory(list, root, relative, mode, recursive, walk);
}

bool FileSystem::EnumerateDirectory(std::vector<std::string>& list, const std::string& root,
                                    const std::string& relative, int mode, bool recursive,
                                    std::vector<DirectoryIdentity>& walk)
{
    // An empty normalized path stands for the current directory.
    std::string directory = GetNormalizedPath(root + "/" + relative + "/");
    if (directory.empty())
        directory = "./";
    DIR* dir = nullptr;
    std::string used;
    if (!CallOnExistingPath(directory, [&](const char* p)
                            { return (dir = ::opendir((used = p).c_str())) != nullptr; }))
    {
        SetSystemError(errno);
        return false;
    }
    struct stat own;
    // This directory joins walk while its entries are being listed.
    if (::fstat(dirfd(dir), &own) == 0)
        walk.push_back({own.st_dev, own.st_ino});

    int error = 0;
    while (true)
    {
        // readdir returns null both at the end and on an error; only errno, cleared first, tells
        // the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
        {
            error = errno;
            break;
        }
        // Hidden entries, "." and ".." included.
        if (entry->d_name[0] == '.')
            continue;
        bool isDirectory = entry->d_type == DT_DIR;
        // A linked directory is listed, but the walk enters no directory it
        // is already inside: links back to "." or to a parent would never end.
        bool entered = isDirectory;
        // stat follows the link, so a link to a directory counts as one and is checked against
        // walk.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat info;
            isDirectory =
                ::stat(JoinPath(used, entry->d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            entered =
                isDirectory && std::find(walk.begin(), walk.end(),
                                         DirectoryIdentity{info.st_dev, info.st_ino}) == walk.end();
        }
        const int wanted = isDirectory ? FIND_DIRECTORY : FIND_FILE;
        // An entry that is neither listed nor to be entered is skipped.
        if (!(mode & wanted) && !(isDirectory && recursive))
            continue;
        // Names are relative to root, so entry town under relative maps gives maps/town.
        const std::string name =
            relative.empty() ? std::string(entry->d_name) : relative + "/" + entry->d_name;
        if (mode & wanted)
            list.push_back(name);
        // Entries of the subdirectory are appended to the same list, and walk is shared along the
        // descent.
        if (entered && recursive)
            EnumerateDirectory(list, root, name, mode, true, walk);
    }
    // Only this directory's own identity is removed, leaving the entries of the directories above
    // it.
    if (!walk.empty() && walk.back() == DirectoryIdentity{own.st_dev, own.st_ino})
        walk.pop_back();
    ::closedir(dir);
    if (error != 0)
    {
        SetSystemError(error);
        return false;
    }
    return true;
}

std::string FileSystem::GetFullPath(const std::string& path)
{
    if (IsPathAbsolute(path))
        return GetNormalizedPath(path);
    // GetCurrentDirectory ends in a slash, so the relative path joins on directly. If it fails and
    // returns empty, the path is normalized as given.
    return GetNormalizedPath(GetCurrentDirectory() + path);
}

} // namespace Velk::Posix
