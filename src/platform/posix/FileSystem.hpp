// The file system over POSIX calls. Handles wrap file descriptors; errno is
// kept per thread beside the engine code it maps onto. Every path is tried
// exactly as given first, and resolved ignoring letter case only when it does
// not exist (see PathCase.hpp); a path about to be created is resolved the
// same way, so a file made in "data/" lands in an existing "Data/". Share
// flags are advisory and ignored; hidden entries are names starting with ".".
#pragma once

#include "files/FileSystem.hpp"

namespace Velk::Posix
{

class FileSystem : public Velk::FileSystem
{
public:
    ~FileSystem() override;

    bool PathExists(const std::string& path, int kind) override;
    uint64_t GetFileSize(FileHandle handle) override;
    int64_t GetFileSize(const std::string& path) override;
    FileHandle OpenFile(const std::string& path, uint32_t flags) override;
    void CloseFile(FileHandle handle) override;
    int64_t SeekFile(FileHandle handle, int64_t offset, int origin) override;
    bool SetEndOfFile(FileHandle handle) override;
    int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) override;
    int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) override;
    bool CopyFile(const std::string& source, const std::string& destination,
                  bool failIfExists) override;
    bool Rename(const std::string& source, const std::string& destination) override;
    bool CreateDirectory(const std::string& path, bool recursive) override;
    bool RemoveDirectory(const std::string& path, bool recursive) override;
    bool DeleteFile(const std::string& path) override;
    std::string GetCurrentDirectory() override;
    bool SetCurrentDirectory(const std::string& path) override;
    std::string GetBinaryDirectory() override;
    // Also forgets the thread's system error.
    void SetLastError(int32_t code) override;
    // "OS[<errno>]: <text>", or empty when the thread has no system error.
    std::string GetLastSystemErrorText() override;
    bool EnumerateDirectory(std::vector<std::string>& list, const std::string& root,
                            const std::string& relative, int mode, bool recursive) override;
    // The absolute, normalised form of a path (relative ones start at the
    // current directory). Pure string work besides reading that directory.
    virtual std::string GetFullPath(const std::string& path);

    // The engine code for an errno value.
    static int32_t MapSystemError(int error);

protected:
    FileSystem();

private:
    // A directory as the system knows it, whatever path reached it.
    struct DirectoryIdentity
    {
        uint64_t device;
        uint64_t inode;
        bool operator==(const DirectoryIdentity&) const = default;
    };
    // walk holds the directories being listed around this one.
    bool EnumerateDirectory(std::vector<std::string>& list, const std::string& root,
                            const std::string& relative, int mode, bool recursive,
                            std::vector<DirectoryIdentity>& walk);

    // Stores errno and the engine code it maps onto for the calling thread.
    void SetSystemError(int error);
};

} // namespace Velk::Posix
