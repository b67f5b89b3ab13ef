/*
 * Serves one packed bundle file through the Bundle interface. The constructor either writes a
 * fresh header and an empty directory, or loads the existing directory through
 * PackedDirectory::Load. Each later call runs under the bundle's critical section and looks paths
 * up by their MakeKey key. Each handle carries its own heap copy of a directory entry with a
 * logical size and position, which reads and writes turn into seeks on the single underlying file
 * at the entry's dataOffset. Closing a writer stores its size into the directory, and
 * WriteDirectory or Close appends the directory and repoints the header.
 */
#include "files/PackedBundle.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "core/ThreadSync.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"

#include <algorithm>
#include <limits>

namespace Velk
{

namespace
{

constexpr uint32_t kWriteFlags = FILE_OPEN_WRITE | FILE_CREATE | FILE_CREATE_ALWAYS;
// Offsets and sizes are 32-bit: no byte of a bundle may lie beyond this.
constexpr uint64_t kLargestBundle = std::numeric_limits<uint32_t>::max();
constexpr size_t kZeroChunkSize = 32768;

} // namespace

std::string PackedBundle::MakeKey(const std::string& path)
{
    // Every trailing '/' left after normalising is removed, so a path written with or without a
    // final slash yields the same key.
    std::string key = GetNormalizedPath(path);
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    return key;
}

PackedBundle::PackedBundle(const std::string& path, uint32_t flags)
    : Bundle(path), mountFlags(flags)
{
    FileSystem* fileSystem = FileSystem::GetInstance();
    // The bundle reads its own file even when it was mounted for writing.
    const uint32_t fileFlags = flags & FILE_OPEN_WRITE ? flags | FILE_OPEN_READ : flags;
    file = fileSystem->OpenFile(GetPath(), fileFlags);
    if (!file)
        VELK_PANIC(Sprintf("Unable to open packed bundle: %s", path.c_str()));

    try
    {
        if (flags & (FILE_CREATE | FILE_CREATE_ALWAYS))
        {
            // A new bundle is a whole empty bundle on disk at once: a header
            // and an empty directory, so that it mounts whatever happens
            // before it is closed. The first file's data goes after them.
            uint8_t bytes[kPackedHeaderSize];
            header.Encode(bytes);
            const std::vector<uint8_t> empty = directory.Encode();
            if (fileSystem->WriteFile(file, bytes, kPackedHeaderSize) !=
                    int32_t(kPackedHeaderSize) ||
                fileSystem->WriteFile(file, empty.data(), int32_t(empty.size())) !=
                    int32_t(empty.size()))
                VELK_PANIC(Sprintf("Unable to write packed bundle header: %s", path.c_str()));
            // changed stays false here: the directory just written already matches the one in
            // memory.
            return;
        }

        auto readAt = [fileSystem, this](uint64_t offset, void* buffer, uint64_t count)
        {
            // Each call seeks to an absolute offset first, so it does not depend on where an
            // earlier read left the file position.
            if (fileSystem->SeekFile(file, int64_t(offset), 0) != int64_t(offset))
                return false;
            // A file read takes at most 2 GiB at a time.
            for (auto* out = static_cast<char*>(buffer); count > 0;)
            {
                const int32_t piece =
                    int32_t(std::min<uint64_t>(count, std::numeric_limits<int32_t>::max()));
                if (fileSystem->ReadFile(file, out, piece) != piece)
                    return false;
                out += piece;
                count -= uint64_t(piece);
            }
            return true;
        };
        // The directory on disk stays as it is until a new one is whole on
        // disk after it: new data goes after the old directory, and the
        // header is pointed at the new directory last.
        const bool rewriting = (flags & FILE_OPEN_WRITE) != 0;
        // When mounted for writing, Load requires each entry's data to end at the directory offset
        // rather than at the end of the file.
        header = directory.Load(path, fileSystem->GetFileSize(file), rewriting, readAt);
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the bundle file is closed here
        // before the exception is passed on.
        fileSystem->CloseFile(file);
        file = nullptr;
        throw;
    }
}

PackedBundle::~PackedBundle()
{
    // A failed write can only be reported here, because a destructor cannot return it.
    if (!Close())
        DebugError(
            Sprintf("Unable to write the directory of packed bundle %s\n", GetPath().c_str()));
}

bool PackedBundle::IsWritable() const
{
    // Any of the three write-related mount flags makes the bundle writable, FILE_CREATE alone
    // included.
    return (mountFlags & kWriteFlags) != 0;
}

bool PackedBundle::IsRegistered(FileHandle handle) const
{
    return GetHandleTable().IsValid(handle);
}

PackedEntry& PackedBundle::EntryOf(FileHandle handle)
{
    return *static_cast<PackedEntry*>(handle->bundleEntry);
}

bool PackedBundle::Close()
{
    ScopedLock guard(GetCriticalSection());
    if (!file)
        return true;
    // Closing a handle removes it from the table, so the loop ends when First returns null. The
    // writer's close stores its entry before the directory is encoded below.
    while (FileHandleRecord* handle = GetHandleTable().First())
        CloseFile(handle);
    const bool written = WriteDirectory();
    FileSystem::GetInstance()->CloseFile(file);
    file = nullptr;
    return written;
}

bool PackedBundle::WriteDirectory()
{
    ScopedLock guard(GetCriticalSection());
    if (!file || !changed)
        return true;
    FileSystem* fileSystem = FileSystem::GetInstance();
    // The new directory goes at the current end of the bundle file, after any data appended since
    // mounting; with an end of 5000 the header's directoryOffset becomes 5000.
    const uint64_t end = fileSystem->GetFileSize(file);
    const std::vector<uint8_t> block = directory.Encode();
    bool written =
        end <= kLargestBundle && block.size() <= size_t(std::numeric_limits<int32_t>::max()) &&
        fileSystem->SeekFile(file, int64_t(end), 0) == int64_t(end) &&
        fileSystem->WriteFile(file, block.data(), int32_t(block.size())) == int32_t(block.size());
    // The header goes last, so that it never points at a directory that is
    // not whole; until then the old directory stays valid.
    if (written)
    {
        PackedHeader updated = header;
        updated.directoryOffset = static_cast<uint32_t>(end);
        uint8_t bytes[kPackedHeaderSize];
        updated.Encode(bytes);
        written =
            fileSystem->SeekFile(file, 0, 0) == 0 &&
            fileSystem->WriteFile(file, bytes, kPackedHeaderSize) == int32_t(kPackedHeaderSize);
        if (written)
        {
            // The header in memory and the changed flag are updated only after both writes
            // succeed, so after a failure the next call writes the directory again.
            header = updated;
            changed = false;
        }
    }
    return written;
}

bool PackedBundle::PathExists(const std::string& path, int kind)
{
    ScopedLock guard(GetCriticalSection());
    const std::string key = MakeKey(path);
    // The empty key is the root, which exists as a directory without any entry of its own.
    if (key.empty() && (kind & FIND_DIRECTORY))
        return true;
    const PackedEntry* entry = directory.Find(key);
    if (!entry)
        return false;
    if (kind == FIND_DIRECTORY)
        return entry->IsDirectory();
    if (kind == FIND_FILE)
        return !entry->IsDirectory();
    // Any other kind mask accepts both files and directories.
    return true;
}

bool PackedBundle::GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                                        int mode, bool recursive)
{
    ScopedLock guard(GetCriticalSection());
    // The list is not cleared, and a path that names nothing adds no names.
    directory.List(list, MakeKey(path), mode, recursive);
    return true;
}

uint64_t PackedBundle::GetFileSize(FileHandle handle)
{
    if (!IsRegistered(handle))
        VELK_PANIC("Velk::PackedBundle.GetFileSize(): file handle is wrong or file is not opened");
    // Returns the handle's logical size, which for a writer includes data written but not yet
    // stored in the directory.
    return handle->size;
}

int64_t PackedBundle::GetFileSize(const std::string& path)
{
    ScopedLock guard(GetCriticalSection());
    // Sizing by name opens and closes a temporary read handle; a missing path gives -1.
    FileHandle handle = OpenFile(path, FILE_OPEN_READ);
    if (!handle)
        return -1;
    const int64_t size = int64_t(handle->size);
    CloseFile(handle);
    return size;
}

FileHandle PackedBundle::OpenFile(const std::string& path, uint32_t flags)
{
    ScopedLock guard(GetCriticalSection());
    const std::string key = MakeKey(path);
    // Names end at their NUL: a key holding one cannot be stored.
    if (key.find('\0') != std::string::npos)
        return nullptr;
    // The same request means the same thing in a bundle as on disk.
    flags = FileSystem::CompleteOpenFlags(flags);
    // FILE_CREATE_PATH first makes the missing parent directories as directory entries; failing to
    // make them fails the open.
    if (flags & FILE_CREATE_PATH)
    {
        const std::string branch = ExtractBranch(key);
        if (!PathExists(branch, FIND_DIRECTORY) && !CreateDirectory(branch, true))
            return nullptr;
    }

    PackedEntry entry;
    uint64_t size = 0;
    // Without a create flag the open is read-only: the entry is copied, and its stored size
    // becomes the handle's size.
    if (!(flags & (FILE_CREATE | FILE_CREATE_ALWAYS)))
    {
        if (flags & FILE_OPEN_WRITE)
            VELK_PANIC(
                "Velk::PackedBundle.OpenFile(): Opening files for writing is not implemented");
        const PackedEntry* found = directory.Find(key);
        if (!found)
            return nullptr;
        entry = *found;
        size = entry.size;
    }
    else
    {
        if (!IsWritable())
            VELK_PANIC("Velk::PackedBundle.OpenFile(): Bundle is not opened for writing");
        const PackedEntry* found = directory.Find(key);
        // Without FILE_CREATE_ALWAYS only an existing file is reopened; a missing name or a
        // directory yields null.
        if (!(flags & FILE_CREATE_ALWAYS) && (!found || found->IsDirectory()))
            return nullptr;
        if (writer)
            VELK_PANIC("Velk::PackedBundle.OpenFile(): Only one file can be opened for writing in "
                       "the same time");
        // A file written over a directory entry would write at offset 0,
        // over the header.
        if (found && found->IsDirectory())
            return nullptr;
        const uint64_t end = FileSystem::GetInstance()->GetFileSize(file);
        // The data area starts at the current end of the bundle, which must still fit a 32-bit
        // offset.
        if (end > kLargestBundle)
            return nullptr;
        if (found)
        {
            // The handle starts empty either way; a fresh area at the end keeps
            // the new content from running over the files stored after the
            // old one, and readers still open keep reading the old content.
            entry = *found;
            entry.dataOffset = static_cast<uint32_t>(end);
            entry.size = 0;
        }
        else
        {
            // A new name enters the directory at once with size 0; CloseFile later fills in its
            // final size.
            entry = directory.Add(0, static_cast<uint32_t>(end), 0, key);
            changed = true;
        }
    }

    // The handle owns a heap copy of the entry, so inserts into the directory's vector cannot
    // leave it pointing at moved memory. ReleaseHandle frees both the copy and the record.
    auto* handle = new FileHandleRecord;
    handle->size = size;
    handle->flags = flags;
    handle->bundleEntry = new PackedEntry(entry);
    handle->bundle = this;
    HandleTable().Register(handle);
    // Only a handle opened with write flags becomes the writer, which CloseFile later checks for.
    if (flags & kWriteFlags)
        writer = handle;
    return handle;
}

void PackedBundle::ReleaseHandle(FileHandle handle)
{
    HandleTable().Unregister(handle);
    delete static_cast<PackedEntry*>(handle->bundleEntry);
    delete handle;
}

void PackedBundle::CloseFile(FileHandle handle)
{
    if (!handle)
        return;
    ScopedLock guard(GetCriticalSection());
    if (!IsRegistered(handle))
        VELK_PANIC("Velk::PackedBundle.CloseFile(): file handle is wrong or file is not opened");
    // Only a writer changes its entry; a reader's copy may be older than the
    // directory and must not replace it.
    if (handle == writer)
    {
        PackedEntry& entry = EntryOf(handle);
        // A writer that wrote 300 bytes stores size 300 under its entry's nameOffset, replacing
        // the old entry when the file was reopened.
        entry.size = static_cast<uint32_t>(handle->size);
        directory.Store(entry);
        changed = true;
        writer = nullptr;
    }
    ReleaseHandle(handle);
}

int64_t PackedBundle::SeekFile(FileHandle handle, int64_t offset, int origin)
{
    ScopedLock guard(GetCriticalSection());
    if (!IsRegistered(handle))
        VELK_PANIC("Velk::PackedBundle.SeekFile(): file handle is wrong or file is not opened");
    const int64_t position = int64_t(handle->position);
    const int64_t size = int64_t(handle->size);
    // A request for the current position is answered without computing or changing anything.
    if (origin == 1 && offset == 0)
        return position;
    int64_t target = 0;
    if (!CalcSeekTarget(position, size, offset, origin, target))
        return -1;

    // A writer at size 100 that seeks to 150 appends 50 zero bytes at dataOffset + 100, and its
    // size becomes 150; a reader that seeks past the end panics.
    if (target > size)
    {
        if (!(handle->flags & kWriteFlags))
            VELK_PANIC("Velk::PackedBundle.SeekFile(): file is not opened in write mode");
        if (uint64_t(EntryOf(handle).dataOffset) + uint64_t(target) > kLargestBundle ||
            !WriteZeros(handle, uint64_t(target - size)))
            return -1;
        handle->size = uint64_t(target);
    }
    // A negative target is clamped to the start.
    target = std::max<int64_t>(target, 0);
    handle->position = uint64_t(target);
    return target;
}

bool PackedBundle::WriteZeros(FileHandle handle, uint64_t count)
{
    static const char zeros[kZeroChunkSize] = {};
    FileSystem* fileSystem = FileSystem::GetInstance();
    // Zeros go right after the file's current logical data, in chunks of at most kZeroChunkSize
    // taken from one static zeroed buffer.
    const int64_t at = int64_t(EntryOf(handle).dataOffset + handle->size);
    if (fileSystem->SeekFile(file, at, 0) != at)
        return false;
    while (count > 0)
    {
        const int32_t piece = int32_t(std::min<uint64_t>(count, kZeroChunkSize));
        if (fileSystem->WriteFile(file, zeros, piece) != piece)
            return false;
        count -= uint64_t(piece);
    }
    return true;
}

bool PackedBundle::SetEndOfFile(FileHandle handle)
{
    ScopedLock guard(GetCriticalSection());
    if (!IsRegistered(handle))
        VELK_PANIC("Velk::PackedBundle.SetEndOfFile(): file handle is wrong or file is not opened");
    if (!(handle->flags & kWriteFlags))
        VELK_PANIC("Velk::PackedBundle.SetEndOfFile(): file is not opened in write mode");
    // Only the logical size changes: the bytes already in the bundle file stay, and this size is
    // what CloseFile stores.
    handle->size = handle->position;
    return true;
}

int32_t PackedBundle::ReadFile(FileHandle handle, void* buffer, int32_t count)
{
    if (!buffer || count < 0)
        return -1;
    ScopedLock guard(GetCriticalSection());
    if (!IsRegistered(handle))
        VELK_PANIC("Velk::PackedBundle.ReadFile(): file handle is wrong or file is not opened");
    // With size 10, position 8 and a request for 5, two bytes are read; at or past the end the
    // result is 0.
    const uint64_t remaining =
        handle->size > handle->position ? handle->size - handle->position : 0;
    const int32_t wanted = int32_t(std::min<uint64_t>(uint64_t(count), remaining));
    if (wanted == 0)
        return 0;
    FileSystem* fileSystem = FileSystem::GetInstance();
    const int64_t at = int64_t(EntryOf(handle).dataOffset + handle->position);
    if (fileSystem->SeekFile(file, at, 0) != at)
        return -1;
    const int32_t read = fileSystem->ReadFile(file, buffer, wanted);
    if (read != wanted)
    {
        // The bundle file ended early: it changed on disk after mounting.
        if (read >= 0)
            fileSystem->SetLastError(FILE_ERROR_BUNDLE_CORRUPTED);
        return -1;
    }
    handle->position += uint64_t(wanted);
    return wanted;
}

int32_t PackedBundle::WriteFile(FileHandle handle, const void* buffer, int32_t count)
{
    if (!buffer || count < 0)
        return -1;
    ScopedLock guard(GetCriticalSection());
    if (!IsRegistered(handle))
        VELK_PANIC("Velk::PackedBundle.WriteFile(): file handle is wrong or file is not opened");
    if (!(handle->flags & kWriteFlags))
        VELK_PANIC("Velk::PackedBundle.WriteFile(): file is not opened in write mode");
    const uint64_t at = EntryOf(handle).dataOffset + handle->position;
    // A write that would end past the 32-bit limit fails as a whole and writes nothing.
    if (at + uint64_t(count) > kLargestBundle)
        return -1;
    FileSystem* fileSystem = FileSystem::GetInstance();
    if (fileSystem->SeekFile(file, int64_t(at), 0) != int64_t(at) ||
        fileSystem->WriteFile(file, buffer, count) != count)
        return -1;
    handle->position += uint64_t(count);
    // Writing inside the existing data keeps the size; writing past it extends the size.
    handle->size = std::max(handle->size, handle->position);
    return count;
}

bool PackedBundle::CreateDirectory(const std::string& path, bool recursive)
{
    ScopedLock guard(GetCriticalSection());
    const std::string key = MakeKey(path);
    if (key.empty())
        return true;
    if (key.find('\0') != std::string::npos)
        return false;
    // An existing name succeeds only when it is a directory; a file of that name makes the call
    // fail.
    if (const PackedEntry* found = directory.Find(key))
        return found->IsDirectory();
    const std::string parent = MakeKey(ExtractBranch(key));
    // Without recursive, the parent must already exist as a directory. With it, the recursion
    // creates the missing parents from the root down before this entry.
    if (recursive && !parent.empty() && !CreateDirectory(parent, true))
        return false;
    if (!PathExists(parent, FIND_DIRECTORY))
        return false;
    // Directory entries have offset 0 and size 0, which Load's data-range check accepts.
    directory.Add(PackedEntry::kDirectory, 0, 0, key);
    changed = true;
    return true;
}

bool PackedBundle::RemoveDirectory(const std::string&, bool)
{
    VELK_PANIC("Velk::BundledFileSystem.RemoveDirectory(): not implemented");
}

bool PackedBundle::DeleteFile(const std::string&)
{
    VELK_PANIC("Velk::BundledFileSystem.DeleteFile(): not implemented");
}

} // namespace Velk
