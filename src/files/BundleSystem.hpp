// The game's virtual file space: an ordered list of mounted bundles answering
// as one bundle. Reads and path queries take the newest bundle that has the
// path, so loose files mounted after contents.dat override its entries;
// writes, directory changes and deletions go to the bundle for writing;
// handle operations go to the bundle that opened the handle; listings merge
// every bundle into one sorted list.
//
// One instance per process (GetInstance), created right after the file
// system. Every operation holds the bundle system's lock for its whole
// duration, including the calls it forwards.
#pragma once

#include "files/Bundle.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velk
{

class BundleSystem : public Bundle
{
public:
    static BundleSystem* GetInstance();
    // True between the first GetInstance and the end of the process.
    static bool IsAlive();

    // Deletes every mounted bundle, oldest first.
    ~BundleSystem() override;

    // Mounts a plain directory (normalised; nothing is checked).
    void MountDirectory(const std::string& path);
    // Mounts a packed bundle opened with the given file-system open flags:
    // FILE_CREATE or FILE_CREATE_ALWAYS make a new empty bundle, and these or
    // FILE_OPEN_WRITE make it writable. A bundle that cannot be opened or is
    // damaged is a panic.
    void MountPackage(const std::string& path, uint32_t flags = 0);
    // Appends a bundle made elsewhere; it becomes the newest.
    void Mount(std::unique_ptr<Bundle> bundle);
    // Deletes every mounted bundle whose path equals path once normalised.
    void Unmount(const std::string& path);
    // Counts mounts and unmounts: whoever remembers what the bundles held
    // (files found missing) knows by a new count to look again.
    uint32_t GetMountChanges() const { return mountChanges.load(std::memory_order_acquire); }
    // The bundle that takes writes: the newest when the stored path is empty,
    // else the one mounted at that path (normalised).
    std::string GetBundlePathForWriting() const;
    void SetBundlePathForWriting(const std::string& path);

    bool PathExists(const std::string& path, int kind = FIND_FILE_DIRECTORY) override;
    // Clears list, then gives the sorted union of every bundle's names.
    // False as soon as one bundle cannot list the path (the names gathered
    // until then stay in list).
    bool GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                              int mode = FIND_FILE_DIRECTORY, bool recursive = false) override;
    uint64_t GetFileSize(FileHandle handle) override;
    // -1 when no bundle has the file.
    int64_t GetFileSize(const std::string& path) override;
    FileHandle OpenFile(const std::string& path, uint32_t flags) override;
    // A null handle is ignored.
    void CloseFile(FileHandle handle) override;
    int64_t SeekFile(FileHandle handle, int64_t offset, int origin) override;
    bool SetEndOfFile(FileHandle handle) override;
    int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) override;
    int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) override;
    bool CreateDirectory(const std::string& path, bool recursive = false) override;
    bool RemoveDirectory(const std::string& path, bool recursive = false) override;
    bool DeleteFile(const std::string& path) override;
    bool ImportFile(const std::string& sourcePath, const std::string& bundlePath) override;

    // Writes the directory of every packed bundle mounted for writing (see
    // PackedBundle::WriteDirectory), without closing anything: the failure
    // path calls it before the process ends, so what was written before the
    // failure stays in the bundle. False when one could not be written.
    bool WriteDirectories();

    // The mounted bundles, oldest first.
    std::vector<Bundle*> GetBundles() const;

protected:
    BundleSystem();

private:
    Bundle* FindBundleForWriting() const;
    Bundle* FindBundleWithFile(const std::string& path) const;
    // The bundle that opened handle; a handle no mounted bundle opened is a
    // panic naming the operation.
    Bundle* OwnerOf(FileHandle handle, const char* operation) const;

    std::vector<std::unique_ptr<Bundle>> bundles;
    std::atomic<uint32_t> mountChanges{0};
    std::string pathForWriting;
};

// True when the bundle system knows path as a file or a directory.
bool DoesPathExist(const std::string& path);

} // namespace Velk
