/*
 * Supplies the platform-independent part of the file system: the calling thread's error code and
 * its fixed texts, default answers that need no system call, the front end of directory listing
 * that checks the path and hands the walk to the platform's EnumerateDirectory, and the completion
 * of open flags.
 */
#include "files/FileSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Failure.hpp"
#include "core/ThreadSync.hpp"

namespace Velk
{

// The platform library installs its file system at start-up.
FileSystem* FileSystem::GetInstance()
{
    return PlatformSingleton<FileSystem>::GetInstance();
}

namespace
{

// Each thread sees only its own code; a thread starts with "No errors".
thread_local int32_t threadErrorCode = FILE_ERROR_NONE;

// Indexed by the negated code; the gap -11..-16 has no text.
const char* const kErrorTexts[] = {
    "No errors",
    "One or more parameters are wrong",
    "Operation was canceled",
    "Path is too long",
    "Media was removed",
    "Wrong media was inserted",
    "Function (operation) not supported",
    "Bundle not loaded",
    "Bundle is corrupted",
    "Bundle is still in use (some files are opened)",
    "File in bundle is duplicated and is in use now",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "File or directory not found",
    "File or directory already exists",
    "Can not rename/move file or directory",
    "Directory is not empty",
    "Sharing violation error",
    "Access denied",
    "Data (CRC) error",
    "Unknown system error",
};

// 25 entries, so codes 0 down to -24 have slots.
constexpr int32_t kErrorTextCount = int32_t(sizeof kErrorTexts / sizeof kErrorTexts[0]);

} // namespace

FileSystem::FileSystem() : criticalSection(CriticalSection::Create()) {}

FileSystem::~FileSystem() = default;

const char* FileSystem::GetErrorText(int32_t code)
{
    // Example: -17 indexes slot 17, "File or directory not found"; -12 lands on a null slot and 1
    // or -25 fall outside, all failing the assertion.
    const char* text = code <= 0 && code > -kErrorTextCount ? kErrorTexts[-code] : nullptr;
    VELK_ASSERT(text != nullptr);
    return text;
}

int32_t FileSystem::GetLastError()
{
    return threadErrorCode;
}

std::string FileSystem::GetLastErrorText()
{
    return GetErrorText(GetLastError());
}

int32_t FileSystem::PollStatus(int32_t)
{
    return 0;
}

bool FileSystem::GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                                      int mode, bool recursive)
{
    // The list is emptied even when the path turns out missing.
    list.clear();
    if (!PathExists(path, FIND_DIRECTORY))
    {
        SetLastError(FILE_ERROR_NOT_FOUND);
        return false;
    }
    // An empty relative part starts the walk at path itself.
    return EnumerateDirectory(list, path, std::string(), mode, recursive);
}

bool FileSystem::IsFileAtEof(FileHandle handle)
{
    // The lock spans the check and the read so another thread cannot close the handle in between.
    ScopedLock guard(GetCriticalSection());
    VELK_ASSERT_MSG(handleTable.IsValid(handle),
                    "Velk::FileSystem.IsFileAtEof(): invalid file handle");
    return handle->position >= handle->size;
}

void FileSystem::SetLastError(int32_t code)
{
    threadErrorCode = code;
}

std::string FileSystem::GetLastSystemErrorText()
{
    return std::string();
}

void FileSystem::SetMediaCallback(MediaCallback callback, void* argument)
{
    mediaCallback = callback;
    mediaCallbackArgument = argument;
}

uint32_t FileSystem::CompleteOpenFlags(uint32_t flags)
{
    // Examples: FILE_CREATE_PATH alone becomes read, write and create; 0 becomes read shared for
    // reading; FILE_OPEN_WRITE alone stays unshared.
    if (flags & (FILE_CREATE_ALWAYS | FILE_CREATE_PATH))
        flags |= FILE_OPEN_READ | FILE_OPEN_WRITE | FILE_CREATE;
    else if (flags & FILE_CREATE)
        flags |= FILE_OPEN_READ | FILE_OPEN_WRITE;
    else if (!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)))
        flags |= FILE_OPEN_READ;
    if ((flags & (FILE_OPEN_READ | FILE_OPEN_WRITE)) == FILE_OPEN_READ)
        flags |= FILE_SHARE_READ;
    return flags;
}

} // namespace Velk
