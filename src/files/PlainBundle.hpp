// A bundle over a plain directory of the operating system: every path is
// resolved inside the bundle's root and handed to the file system, whose
// handles and error codes it uses unchanged. A path that would leave the
// root ("..", or an explicit "./" that the engine never produces for game
// data) does not resolve: boolean operations give false, OpenFile null and
// GetFileSize (path) 0.
#pragma once

#include "files/Bundle.hpp"

namespace Velk
{

class PlainBundle : public Bundle
{
public:
    // root is the directory (normalised; nothing is checked).
    explicit PlainBundle(const std::string& root);

    bool PathExists(const std::string& path, int kind = FIND_FILE_DIRECTORY) override;
    // Clears list first, as the file system does.
    bool GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                              int mode = FIND_FILE_DIRECTORY, bool recursive = false) override;
    uint64_t GetFileSize(FileHandle handle) override;
    int64_t GetFileSize(const std::string& path) override;
    FileHandle OpenFile(const std::string& path, uint32_t flags) override;
    void CloseFile(FileHandle handle) override;
    int64_t SeekFile(FileHandle handle, int64_t offset, int origin) override;
    bool SetEndOfFile(FileHandle handle) override;
    int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) override;
    int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) override;
    bool CreateDirectory(const std::string& path, bool recursive = false) override;
    bool RemoveDirectory(const std::string& path, bool recursive = false) override;
    bool DeleteFile(const std::string& path) override;

    // The file-system path of a path inside the bundle; false when it is
    // refused.
    bool ResolvePath(const std::string& relative, std::string& absolute) const;
};

} // namespace Velk
