// Constants shared by the file system, the bundles and the profile system.
#pragma once

namespace Velk
{

// What a path query or a directory listing looks for (a bit mask).
enum FindKind
{
    FIND_FILE = 1,
    FIND_DIRECTORY = 2,
    FIND_FILE_DIRECTORY = 3,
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
