// A bundle stored in one packed file (the format of contents.dat; see
// PackedDirectory.hpp). The directory is held in memory and looked up by
// binary search, ignoring letter case; file data is read straight from the
// bundle file at each entry's offset, nothing is cached.
//
// Mounted with write access (FILE_OPEN_WRITE, FILE_CREATE or
// FILE_CREATE_ALWAYS) the bundle takes new files: their data is appended to
// the bundle file, and a new directory is appended when the bundle is closed
// (or its directory written on the failure path). The header is pointed at
// the new directory only once it is whole on disk, so the file always mounts,
// at worst with the directory it had before. One file at a time may be open
// for writing; removing and deleting are not supported.
//
// Depends on the file system for the bundle file itself.
#pragma once

#include "files/Bundle.hpp"
#include "files/PackedDirectory.hpp"

namespace Velk
{

class PackedBundle : public Bundle
{
public:
    // Opens (or, with FILE_CREATE / FILE_CREATE_ALWAYS, creates) the bundle
    // file with the given file-system open flags. A file that cannot be
    // opened or is damaged is a panic.
    PackedBundle(const std::string& path, uint32_t flags);
    // Closes what is still open and writes the directory back (see Close).
    ~PackedBundle() override;

    bool PathExists(const std::string& path, int kind = FIND_FILE_DIRECTORY) override;
    // Does not clear list; the prefix test keeps letter case. Always true.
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

    // Closes every handle still open and, for a writable bundle, writes the
    // header and the directory at the end of the file; then closes the
    // bundle file. False when writing failed. Done once; the destructor
    // calls it when nobody did. The bundle is unusable afterwards.
    bool Close();
    // Appends the directory and points the header at it when anything changed
    // since it was last written; files still open for writing keep their old
    // entries. False when writing failed (the old directory then stays).
    bool WriteDirectory();

    bool IsWritable() const;
    const PackedHeader& GetHeader() const { return header; }
    const PackedDirectory& GetDirectory() const { return directory; }

    // The lookup key of a path: normalised, without a trailing "/"; the empty
    // key is the root.
    static std::string MakeKey(const std::string& path);

private:
    bool IsRegistered(FileHandle handle) const;
    static PackedEntry& EntryOf(FileHandle handle);
    // Fills count zero bytes of the file's data from its current size on.
    bool WriteZeros(FileHandle handle, uint64_t count);
    void ReleaseHandle(FileHandle handle);

    PackedHeader header;
    PackedDirectory directory;
    FileHandle file = nullptr;
    uint32_t mountFlags = 0;
    // The one handle open for writing, if any.
    FileHandle writer = nullptr;
    // The directory in memory differs from the one on disk.
    bool changed = false;
};

} // namespace Velk
