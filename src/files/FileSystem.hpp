// The engine's only road to the operating system's files and directories:
// handle-based byte files, directory operations, the working and executable
// directories, and a per-thread error code with fixed texts.
//
// Paths are UTF-8; either separator is accepted on input and every path the
// engine produces uses "/". The platform implementation, chosen at build
// time, makes the system calls; this class holds the handle table and the
// lock over handle operations, keeps the calling thread's error code and
// implements what needs no system call. Failures are returned (false, null,
// -1) and leave their code for the calling thread; a handle that is not open
// is a panic or an assertion failure.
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

class FileSystem
{
public:
    // The application's media check; kept for it, never called here.
    using MediaCallback = void (*)(void* argument);

    static FileSystem* GetInstance();

    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The calling thread's error code (FileError) and its text.
    virtual int32_t GetLastError();
    virtual std::string GetLastErrorText();
    // Non-zero when the media needs the player's attention; the main loop
    // asks between the phases of a frame. Always 0 for plain disks.
    virtual int32_t PollStatus(int32_t reserved);
    // kind is a FindKind. A missing path is false and leaves the error code.
    virtual bool PathExists(const std::string& path, int kind = FIND_FILE_DIRECTORY) = 0;
    // Clears list, then fills it with the names (relative to path, "/"
    // separated) of the entries that mode (a FindKind mask) asks for; hidden
    // entries never appear.
    virtual bool GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                                      int mode = FIND_FILE_DIRECTORY, bool recursive = false);
    virtual uint64_t GetFileSize(FileHandle handle) = 0;
    // The size of a closed file, or -1.
    virtual int64_t GetFileSize(const std::string& path) = 0;
    // flags is a FileOpenFlag mask; null on failure.
    virtual FileHandle OpenFile(const std::string& path, uint32_t flags) = 0;
    // A null handle is ignored.
    virtual void CloseFile(FileHandle handle) = 0;
    // origin 0 = from the start, 1 = from the position, 2 = from the end.
    // Seeking past the end of a writable file fills the gap with zeros.
    // Returns the new position, or -1.
    virtual int64_t SeekFile(FileHandle handle, int64_t offset, int origin) = 0;
    virtual bool IsFileAtEof(FileHandle handle);
    // Cuts or extends the file at the current position.
    virtual bool SetEndOfFile(FileHandle handle) = 0;
    // Bytes transferred, or -1.
    virtual int32_t ReadFile(FileHandle handle, void* buffer, int32_t count) = 0;
    virtual int32_t WriteFile(FileHandle handle, const void* buffer, int32_t count) = 0;
    virtual bool CopyFile(const std::string& source, const std::string& destination,
                          bool failIfExists = false) = 0;
    // Moves or renames a file or directory.
    virtual bool Rename(const std::string& source, const std::string& destination) = 0;
    // An existing directory counts as success.
    virtual bool CreateDirectory(const std::string& path, bool recursive = false) = 0;
    virtual bool RemoveDirectory(const std::string& path, bool recursive = false) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    // Normalised, always ending with "/".
    virtual std::string GetCurrentDirectory() = 0;
    virtual bool SetCurrentDirectory(const std::string& path) = 0;
    // The directory of the running executable, ending with "/".
    virtual std::string GetBinaryDirectory() = 0;
    virtual void SetLastError(int32_t code);
    // The system's own text for the calling thread's last failure; empty here.
    virtual std::string GetLastSystemErrorText();
    // The platform's listing step behind GetDirectoryContents: appends the
    // entries of root/relative, named relative to root.
    virtual bool EnumerateDirectory(std::vector<std::string>& list, const std::string& root,
                                    const std::string& relative, int mode, bool recursive) = 0;
    virtual ~FileSystem();

    // The fixed text of an error code; an undefined code is an assertion
    // failure.
    static const char* GetErrorText(int32_t code);
    // The flags an open really uses: missing access bits added, read-only
    // opens shared for reading.
    static uint32_t CompleteOpenFlags(uint32_t flags);

    // Shared with the bundles, whose handles live in the same table.
    FileHandleTable& GetHandleTable() { return handleTable; }

    void SetMediaCallback(MediaCallback callback, void* argument);
    MediaCallback GetMediaCallback() const { return mediaCallback; }
    void* GetMediaCallbackArgument() const { return mediaCallbackArgument; }

protected:
    FileSystem();

    // Held for the whole of every handle operation; recursive for its owner.
    CriticalSection* GetCriticalSection() const { return criticalSection.get(); }

private:
    std::unique_ptr<CriticalSection> criticalSection;
    FileHandleTable handleTable;
    MediaCallback mediaCallback = nullptr;
    void* mediaCallbackArgument = nullptr;
};

} // namespace Velk
