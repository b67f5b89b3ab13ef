// A bundle is one piece of the game's virtual file space: a plain directory
// (PlainBundle), one packed file (PackedBundle), or the bundle system that
// joins the mounted ones. Every operation has the arguments, results and
// conventions of the file-system operation of the same name, with paths
// relative to the bundle.
//
// Handles are file-system handle records. A bundle that makes its own
// records keeps them in its own handle table; the bundle system routes every
// handle operation to the bundle that opened the handle.
#pragma once

#include "files/FileConstants.hpp"
#include "files/FileHandleTable.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velk
{

class CriticalSection;

class Bundle
{
public:
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;
    virtual ~Bundle();

    virtual bool PathExists(const std::string& path, int kind = FIND_FILE_DIRECTORY) = 0;
    virtual bool GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                                      int mode = FIND_FILE_DIRECTORY, bool recursive = false) = 0;
    virtual uint64_t GetFileSize(FileHandle handle) = 0;
    virtual int64_t GetFileSize(const std::string& path) = 0;
    virtual FileHandle OpenFile(const std::string& path, uint32_t flags) = 0;
    virtual void CloseFile(FileHandle handle) = 0;
    virtual int64_t SeekFile(FileHandle handle, int64_t offset, int origin) = 0;
    // Read from the record alone: no check, no lock.
    virtual bool IsFileAtEof(FileHandle handle);
    virtual bool SetEndOfFile(FileHandle handle) = 0;
    virtual int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) = 0;
    virtual int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) = 0;
    virtual bool CreateDirectory(const std::string& path, bool recursive = false) = 0;
    virtual bool RemoveDirectory(const std::string& path, bool recursive = false) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    // Copies a whole file of the operating system into this bundle, creating
    // or replacing bundlePath. True when every byte arrived.
    virtual bool ImportFile(const std::string& sourcePath, const std::string& bundlePath);

    // The normalised path given at construction: the root directory of a
    // plain bundle, the file of a packed one.
    const std::string& GetPath() const { return path; }
    // The records this bundle made itself (none for a plain bundle).
    const FileHandleTable& GetHandleTable() const { return handleTable; }

protected:
    explicit Bundle(const std::string& path);

    FileHandleTable& HandleTable() { return handleTable; }
    // Recursive for its owner; guards the whole bundle.
    CriticalSection* GetCriticalSection() const { return criticalSection.get(); }

private:
    FileHandleTable handleTable;
    std::unique_ptr<CriticalSection> criticalSection;
    std::string path;
};

} // namespace Velk
