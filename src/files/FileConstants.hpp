// Constants shared by the file system, the bundles and the profile system.
#pragma once

#include <cstdint>

namespace Velk
{

// What a path query or a directory listing looks for (a bit mask).
enum FindKind
{
    FIND_FILE = 1,
    FIND_DIRECTORY = 2,
    FIND_FILE_DIRECTORY = 3,
};

// Open flags of FileSystem::OpenFile (a bit mask). Missing access bits are
// completed before use: any create flag adds read and write, nothing at all
// means read, and read-only access also lets others read.
enum FileOpenFlag : uint32_t
{
    FILE_OPEN_READ = 0x01,
    FILE_OPEN_WRITE = 0x02,
    // Advisory only: what others may do with the file while it is open.
    FILE_SHARE_READ = 0x04,
    FILE_SHARE_WRITE = 0x08,
    // A new file is made; opening fails when it exists...
    FILE_CREATE = 0x10,
    // ...unless this is set too: then an existing file is replaced.
    FILE_CREATE_ALWAYS = 0x20,
    // The missing directories of the path are created first.
    FILE_CREATE_PATH = 0x40,
};

// The file system's per-thread error codes (also set by the bundles). Codes
// -11 to -16 are not defined.
enum FileError : int32_t
{
    FILE_ERROR_NONE = 0,
    FILE_ERROR_WRONG_PARAMETERS = -1,
    FILE_ERROR_CANCELED = -2,
    FILE_ERROR_PATH_TOO_LONG = -3,
    FILE_ERROR_MEDIA_REMOVED = -4,
    FILE_ERROR_WRONG_MEDIA = -5,
    FILE_ERROR_NOT_SUPPORTED = -6,
    FILE_ERROR_BUNDLE_NOT_LOADED = -7,
    FILE_ERROR_BUNDLE_CORRUPTED = -8,
    FILE_ERROR_BUNDLE_IN_USE = -9,
    FILE_ERROR_DUPLICATE_IN_USE = -10,
    FILE_ERROR_NOT_FOUND = -17,
    FILE_ERROR_ALREADY_EXISTS = -18,
    FILE_ERROR_CANNOT_RENAME = -19,
    FILE_ERROR_NOT_EMPTY = -20,
    FILE_ERROR_SHARING_VIOLATION = -21,
    FILE_ERROR_ACCESS_DENIED = -22,
    FILE_ERROR_DATA = -23,
    FILE_ERROR_UNKNOWN = -24,
};

// Results of the profile operations.
enum ProfileResult
{
    PROFILE_OK = 0,
    PROFILE_NODATA = 1,
    PROFILE_CORRUPTED = 2,
    PROFILE_NOINODES = 3,
    PROFILE_NOBLOCKS = 4,
    PROFILE_NOACCESS = 5,
    PROFILE_FATALERROR = 6,
    PROFILE_UNKNOWN = 7,
};

} // namespace Velk
