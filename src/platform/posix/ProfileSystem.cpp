/*
 * Stores player profiles as files in a per-user data folder, which the constructor finds or
 * creates once. Every operation rebuilds the profile path from the settings variables before it
 * touches the file. A profile file is a fixed-size header, holding a CRC and a data length,
 * followed by the data. CheckData and LoadProfile both use ReadProfileData, which checks the
 * header against the file size and the size limit, then verifies the CRC piece by piece and can
 * copy the data into a stream. SaveProfile copies the stream out and passes it to
 * WriteProfileFile, which writes a temporary sibling file, syncs it and renames it over the
 * profile.
 */
#include "platform/posix/ProfileSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Failure.hpp"
#include "core/MathUtils.hpp"
#include "core/StringUtils.hpp"
#include "core/VarManager.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"
#include "files/Stream.hpp"
#include "platform/posix/PathCase.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace Velk::Posix
{

namespace
{

// Data is read and checksummed in pieces of at most 1 << 20 bytes, so a large profile never needs
// a buffer as long as the whole profile.
constexpr int32_t kReadChunk = 1 << 20;

// $XDG_DATA_HOME when it names an absolute path (relative ones do not count),
// else ~/.local/share; empty when neither is known.
std::string DataHome()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return dataHome;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share";
    // An empty result leaves dataFolderFound false in the constructor, so the later operations
    // report no data, no access or no space.
    return std::string();
}

// stat follows symbolic links, so a link to a folder counts as a folder; any stat failure counts
// as not a directory.
bool IsDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir -p: the folders made here are the user's own (mode 0700).
bool MakePrivateDirectories(const std::string& path)
{
    // Each prefix ending before a '/' after the first character is created in turn: for "/a/b" it
    // tries "/a" and then "/a/b", when end is npos and substr takes the whole string.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1))
    {
        const std::string part = path.substr(0, end);
        // An existing prefix (EEXIST) is accepted even when it is not a folder; the IsDirectory
        // check at the end rejects that case.
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (end == std::string::npos)
            break;
    }
    return IsDirectory(path);
}

// write may store fewer bytes than asked, so it loops; EINTR retries, and zero or any other error
// returns false.
bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes a rename in the directory last through a power cut. Not every file
// system can sync a directory; the rename has happened either way.
void SyncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ProfileSystem::ProfileSystem()
{
    std::string folder = DataHome();
    // Trailing slashes are trimmed but a lone "/" is kept, so "/d/x//" becomes "/d/x" and is
    // stored as "/d/x/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty() && MakePrivateDirectories(folder))
    {
        dataFolder = folder == "/" ? folder : folder + "/";
        dataFolderFound = true;
    }
}

ProfileSystem::~ProfileSystem() = default;

std::string ProfileSystem::GetTemporaryPath(const std::string& profilePath, int processId)
{
    // The directory part is kept and the name gets a leading dot: "/d/Profile_1.dat" with process
    // 42 gives "/d/.Profile_1.dat.42.tmp"; with no slash the result is ".name.42.tmp".
    const size_t slash = profilePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return Sprintf("%s.%s.%d.tmp", profilePath.substr(0, nameStart).c_str(),
                   profilePath.c_str() + nameStart, processId);
}

std::string ProfileSystem::GetProfilePath()
{
    VarManager* settings = VarManager::GetInstance();
    // The path is rebuilt and stored on every call, so a change to CompanyName, ProductName or
    // ProductVersion applies from the next operation; dataFolder already ends with '/'.
    profilePath = Sprintf("%s%s/%s/Profile_%s.dat", dataFolder.c_str(),
                          settings->GetAsString("CompanyName").c_str(),
                          settings->GetAsString("ProductName").c_str(),
                          settings->GetAsString("ProductVersion").c_str());
    return profilePath;
}

std::string ProfileSystem::ComputePath()
{
    profilePath = GetProfilePath();
    return profilePath;
}

int ProfileSystem::ReadProfileData(const std::string& path, bool exactLength, Stream* into)
{
    FileSystem* files = FileSystem::GetInstance();
    FileHandle file = files->OpenFile(path, FILE_OPEN_READ);
    if (!file)
        return -1;
    // The header is checked against the file before any data is read: a
    // file of zeros claims no data, a damaged length claims more than the
    // file or any profile holds.
    const uint64_t fileSize = files->GetFileSize(file);
    uint8_t header[HEADER_SIZE];
    uint32_t crc = 0;
    uint32_t length = 0;
    // The file must be strictly larger than the header, so a file holding only a header is
    // corrupted before anything is read.
    bool intact = fileSize > uint64_t(HEADER_SIZE) &&
                  files->ReadFile(file, header, HEADER_SIZE) == HEADER_SIZE;
    if (intact)
    {
        DecodeHeader(header, crc, length);
        // Summed in 64 bits, so a length near 4 GiB plus the header cannot wrap around.
        const uint64_t expected = uint64_t(length) + HEADER_SIZE;
        intact = length > 0 && expected <= uint64_t(GetProfileSizeLimit()) &&
                 (exactLength ? fileSize == expected : fileSize >= expected);
    }
    // The CRC is computed piece by piece as the data is read.
    uint32_t running = 0;
    std::vector<uint8_t> piece;
    // When a header check failed, left starts at zero, nothing is read, and intact keeps the
    // result at corrupted.
    for (uint32_t left = intact ? length : 0; left > 0;)
    {
        const int32_t count = int32_t(std::min<uint32_t>(left, kReadChunk));
        piece.resize(size_t(count));
        if (files->ReadFile(file, piece.data(), count) != count)
        {
            intact = false;
            break;
        }
        // The complement of the running value is passed back in, chaining each piece's CRC onto
        // the last one, so the final value covers all the data.
        running = Crc32(piece.data(), size_t(count), ~running);
        if (into)
            into->Write(piece.data(), count);
        left -= uint32_t(count);
    }
    files->CloseFile(file);
    // -1 comes only from the failed open; a file that opens but fails any check is
    // PROFILE_CORRUPTED.
    return intact && running == crc ? PROFILE_OK : PROFILE_CORRUPTED;
}

int ProfileSystem::CheckData()
{
    if (!dataFolderFound)
        return Result(PROFILE_NODATA);
    const std::string path = ComputePath();
    FileSystem* files = FileSystem::GetInstance();
    if (!files->PathExists(path, FIND_FILE))
        return Result(PROFILE_NODATA);
    const int64_t size = files->GetFileSize(path);
    // A file no larger than the header cannot hold data, so it is corrupted without being opened.
    if (size <= HEADER_SIZE)
        return Result(PROFILE_CORRUPTED);
    // A file beyond the limit is refused below; it says nothing of the size
    // the game needs.
    if (size <= GetProfileSizeLimit())
        SetProfileSize(size);
    const int result = ReadProfileData(path, false, nullptr);
    // Here a file that cannot be opened is reported as PROFILE_NOACCESS.
    return Result(result < 0 ? PROFILE_NOACCESS : result);
}

int ProfileSystem::LoadProfile(Stream& stream)
{
    if (!dataFolderFound)
        return Result(PROFILE_NODATA);
    const std::string path = ComputePath();
    if (!FileSystem::GetInstance()->PathExists(path, FIND_FILE))
        return Result(PROFILE_NODATA);
    stream.Seek(0, Stream::SEEK_FROM_START);
    // The stream is emptied first, so the data written by ReadProfileData starts at offset zero.
    stream.SetSize(0);
    const int64_t size = FileSystem::GetInstance()->GetFileSize(path);
    if (size <= GetProfileSizeLimit())
        SetProfileSize(size);
    const int result = ReadProfileData(path, true, &stream);
    // Unlike in CheckData, an open failure here counts as no data.
    if (result < 0)
        return Result(PROFILE_NODATA);
    // A check can fail after part of the data has been written into the stream, so the stream is
    // emptied on every result other than PROFILE_OK.
    if (result != PROFILE_OK)
        stream.SetSize(0);
    stream.Seek(0, Stream::SEEK_FROM_START);
    return Result(result);
}

int ProfileSystem::SaveProfile(Stream& stream)
{
    const int size = stream.GetSize();
    VELK_ASSERT(size > 0);
    // Recorded before the folder check, so the size is set even when the save then fails with
    // PROFILE_NOACCESS.
    SetProfileSize(int64_t(size) + HEADER_SIZE);
    if (!dataFolderFound)
        return Result(PROFILE_NOACCESS);
    const std::string path = ComputePath();

    std::string data(static_cast<size_t>(size), '\0');
    const int position = stream.GetPosition();
    stream.Seek(0, Stream::SEEK_FROM_START);
    const int read = stream.Read(data.data(), size);
    // The caller's stream position is restored after the copy.
    stream.Seek(position, Stream::SEEK_FROM_START);
    if (read != size)
        return Result(PROFILE_NOACCESS);
    return Result(WriteProfileFile(path, data) ? PROFILE_OK : PROFILE_NOACCESS);
}

bool ProfileSystem::WriteProfileFile(const std::string& path, const std::string& data)
{
    // The folders are made, and an existing file is found, ignoring letter
    // case the way the file system does, so that reading finds what was
    // written.
    if (!FileSystem::GetInstance()->CreateDirectory(ExtractBranch(path), true))
        return false;
    std::string target = WithForwardSlashes(path);
    struct stat info;
    // lstat does not follow links. Only when nothing exists at the exact name is the path matched
    // against existing names.
    if (::lstat(target.c_str(), &info) != 0)
        target = ResolvePathCase(target);
    // The temporary file is in the profile's own folder, so the rename stays within one file
    // system and replaces the profile in a single step.
    const std::string temporary = GetTemporaryPath(target, static_cast<int>(::getpid()));

    int fd;
    do
    {
        // O_NOFOLLOW refuses a symbolic link at the temporary name. O_TRUNC empties a leftover
        // file from a process with the same id. An open interrupted by a signal is retried.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    uint8_t header[HEADER_SIZE];
    EncodeHeader(data.data(), static_cast<uint32_t>(data.size()), header);
    // The fsync comes before the rename, so the data is on disk before the profile's name points
    // to it.
    bool written = WriteAll(fd, header, sizeof header) && WriteAll(fd, data.data(), data.size()) &&
                   ::fsync(fd) == 0;
    // Some file systems report a failed write only when the file is closed.
    if (::close(fd) != 0)
        written = false;
    // On any failure the temporary file is removed and the previous profile stays in place.
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncDirectory(ExtractBranch(target));
    return true;
}

int ProfileSystem::CheckFreeSpace()
{
    struct statvfs space;
    // A missing data folder or a failed statvfs counts as no room.
    if (!dataFolderFound || ::statvfs(dataFolder.c_str(), &space) != 0)
        return Result(PROFILE_NOBLOCKS);
    // f_bavail blocks of f_frsize bytes are free to unprivileged users; for example, 1000 blocks
    // of 4096 bytes give 4096000 bytes.
    const uint64_t available = uint64_t(space.f_bavail) * space.f_frsize;
    return Result(available < static_cast<uint64_t>(GetProfileSize()) ? PROFILE_NOBLOCKS
                                                                      : PROFILE_OK);
}

void ProfileSystem::DeleteProfile()
{
    // Deletes the path computed by the last operation; before any operation the path is empty and
    // nothing is deleted.
    if (!profilePath.empty())
        FileSystem::GetInstance()->DeleteFile(profilePath);
}

} // namespace Velk::Posix
