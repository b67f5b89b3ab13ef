/*
 * Implements the bundle system as a Bundle whose operations choose a mounted bundle and forward to
 * it while holding the system's recursive critical section. Path reads search the bundles from
 * newest to oldest, and writing operations go to FindBundleForWriting. Handle operations find
 * their owner through the bundle pointer that OpenFile stores in the handle record. Before that
 * pointer is used, the file system's table or a bundle's table must hold the handle. Mount and
 * Unmount raise a counter so that callers can see a change.
 */
#include "files/BundleSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "core/ThreadSync.hpp"
#include "files/FileSystem.hpp"
#include "files/PackedBundle.hpp"
#include "files/PathUtils.hpp"
#include "files/PlainBundle.hpp"

#include <algorithm>
#include <iterator>

namespace Velk
{

namespace
{

// Requests that may create or change a file, whatever the completion of the
// flags adds to them.
constexpr uint32_t kChangingFlags =
    FILE_OPEN_WRITE | FILE_CREATE | FILE_CREATE_ALWAYS | FILE_CREATE_PATH;

} // namespace

BundleSystem* BundleSystem::GetInstance()
{
    return SubSystemSingleton<BundleSystem>::GetInstance();
}

BundleSystem::BundleSystem() : Bundle(std::string())
{
    // The bundles close their files through the file system, so it must
    // outlive them: made first, it is destroyed last.
    FileSystem::GetInstance();
}

BundleSystem::~BundleSystem()
{
    // Each bundle is reset in place, front to back, while the bundle system and its lock still
    // exist and before the vector member itself is destroyed.
    for (std::unique_ptr<Bundle>& bundle : bundles)
        bundle.reset();
}

void BundleSystem::MountDirectory(const std::string& path)
{
    Mount(std::make_unique<PlainBundle>(path));
}

void BundleSystem::MountPackage(const std::string& path, uint32_t flags)
{
    Mount(std::make_unique<PackedBundle>(path, flags));
}

void BundleSystem::Mount(std::unique_ptr<Bundle> bundle)
{
    ScopedLock guard(GetCriticalSection());
    bundles.push_back(std::move(bundle));
    // The count rises only after the vector has changed, and still under the lock.
    mountChanges.fetch_add(1, std::memory_order_release);
}

bool BundleSystem::IsAlive()
{
    return SubSystemSingleton<BundleSystem>::IsAlive();
}

bool BundleSystem::WriteDirectories()
{
    ScopedLock guard(GetCriticalSection());
    bool written = true;
    // Every writable packed bundle is tried: WriteDirectory is evaluated before the previous
    // result, so one failure does not skip the bundles after it.
    for (std::unique_ptr<Bundle>& bundle : bundles)
        if (auto* packed = dynamic_cast<PackedBundle*>(bundle.get());
            packed && packed->IsWritable())
            written = packed->WriteDirectory() && written;
    return written;
}

void BundleSystem::Unmount(const std::string& path)
{
    ScopedLock guard(GetCriticalSection());
    const std::string normalized = GetNormalizedPath(path);
    // Bundles that are kept move into a new vector in their old order, so mount order, and with it
    // which bundle overrides which, stays the same.
    std::vector<std::unique_ptr<Bundle>> kept;
    for (std::unique_ptr<Bundle>& bundle : bundles)
    {
        if (bundle->GetPath() == normalized)
            bundle.reset();
        else
            kept.push_back(std::move(bundle));
    }
    bundles.swap(kept);
    // The count rises even when no bundle matched the path.
    mountChanges.fetch_add(1, std::memory_order_release);
}

std::string BundleSystem::GetBundlePathForWriting() const
{
    ScopedLock guard(GetCriticalSection());
    return pathForWriting;
}

void BundleSystem::SetBundlePathForWriting(const std::string& path)
{
    ScopedLock guard(GetCriticalSection());
    pathForWriting = path;
}

std::vector<Bundle*> BundleSystem::GetBundles() const
{
    ScopedLock guard(GetCriticalSection());
    // The raw pointers stay valid only until their bundle is unmounted; the lock is released on
    // return.
    std::vector<Bundle*> list;
    for (const std::unique_ptr<Bundle>& bundle : bundles)
        list.push_back(bundle.get());
    return list;
}

Bundle* BundleSystem::FindBundleForWriting() const
{
    // Takes no lock of its own; every caller already holds it.
    if (bundles.empty())
        return nullptr;
    if (pathForWriting.empty())
        return bundles.back().get();
    const std::string normalized = GetNormalizedPath(pathForWriting);
    for (auto it = bundles.rbegin(); it != bundles.rend(); ++it)
    {
        if ((*it)->GetPath() == normalized)
            return it->get();
    }
    // A stored path that matches no mounted bundle gives null, so the writing operations fail
    // instead of falling back to another bundle.
    return nullptr;
}

Bundle* BundleSystem::FindBundleWithFile(const std::string& path) const
{
    for (auto it = bundles.rbegin(); it != bundles.rend(); ++it)
    {
        // Only the FIND_FILE kind is asked for here, unlike PathExists, whose default kind
        // FIND_FILE_DIRECTORY is broader.
        if ((*it)->PathExists(path, FIND_FILE))
            return it->get();
    }
    return nullptr;
}

Bundle* BundleSystem::OwnerOf(FileHandle handle, const char* operation) const
{
    // The record is only read once a table vouches for it: a closed handle
    // may point at freed memory.
    bool registered = FileSystem::GetInstance()->GetHandleTable().IsValid(handle);
    // The file system's own table counts as well as the bundles' tables, since a plain bundle
    // makes no records of its own.
    for (size_t i = 0; !registered && i < bundles.size(); ++i)
        registered = bundles[i]->GetHandleTable().IsValid(handle);
    if (registered)
    {
        for (const std::unique_ptr<Bundle>& bundle : bundles)
        {
            // Comparing the stored pointer with the mounted bundles also rejects a handle whose
            // bundle was unmounted after it was opened.
            if (bundle.get() == handle->bundle)
                return bundle.get();
        }
    }
    // Reached for an unregistered handle and for a handle whose bundle is no longer mounted.
    VELK_PANIC(
        Sprintf("Velk::BundleSystem.%s(): file handle is wrong or file is not opened", operation));
}

bool BundleSystem::PathExists(const std::string& path, int kind)
{
    ScopedLock guard(GetCriticalSection());
    for (auto it = bundles.rbegin(); it != bundles.rend(); ++it)
    {
        if ((*it)->PathExists(path, kind))
            return true;
    }
    return false;
}

bool BundleSystem::GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                                        int mode, bool recursive)
{
    ScopedLock guard(GetCriticalSection());
    list.clear();
    for (const std::unique_ptr<Bundle>& bundle : bundles)
    {
        std::vector<std::string> names;
        if (!bundle->GetDirectoryContents(names, path, mode, recursive))
            return false;
        // set_union needs sorted input, so each bundle's names are sorted and deduplicated first;
        // a name present in several bundles ends up once. Example: {b,a} then {c,a} gives {a,b,c}.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        std::vector<std::string> merged;
        merged.reserve(list.size() + names.size());
        // Move iterators avoid copying the strings; the moved-from list is then swapped out and
        // discarded.
        std::set_union(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()),
                       std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()),
                       std::back_inserter(merged));
        list.swap(merged);
    }
    return true;
}

uint64_t BundleSystem::GetFileSize(FileHandle handle)
{
    ScopedLock guard(GetCriticalSection());
    return OwnerOf(handle, "GetFileSize")->GetFileSize(handle);
}

int64_t BundleSystem::GetFileSize(const std::string& path)
{
    ScopedLock guard(GetCriticalSection());
    Bundle* bundle = FindBundleWithFile(path);
    return bundle ? bundle->GetFileSize(path) : -1;
}

FileHandle BundleSystem::OpenFile(const std::string& path, uint32_t flags)
{
    ScopedLock guard(GetCriticalSection());
    // A request with any changing flag opens in the bundle for writing, even when the file exists
    // only in another bundle; a plain read opens in the newest bundle that has the file.
    Bundle* bundle = flags & kChangingFlags ? FindBundleForWriting() : FindBundleWithFile(path);
    if (!bundle)
        return nullptr;
    FileHandle handle = bundle->OpenFile(path, flags);
    // Stamping the owner here is what lets OwnerOf route later handle calls back to this bundle.
    if (handle)
        handle->bundle = bundle;
    return handle;
}

void BundleSystem::CloseFile(FileHandle handle)
{
    // Checked before locking, so closing a null handle does nothing at all.
    if (!handle)
        return;
    ScopedLock guard(GetCriticalSection());
    OwnerOf(handle, "CloseFile")->CloseFile(handle);
}

int64_t BundleSystem::SeekFile(FileHandle handle, int64_t offset, int origin)
{
    ScopedLock guard(GetCriticalSection());
    return OwnerOf(handle, "SeekFile")->SeekFile(handle, offset, origin);
}

bool BundleSystem::SetEndOfFile(FileHandle handle)
{
    ScopedLock guard(GetCriticalSection());
    return OwnerOf(handle, "SetEndOfFile")->SetEndOfFile(handle);
}

int32_t BundleSystem::ReadFile(FileHandle handle, void* buffer, int32_t count)
{
    ScopedLock guard(GetCriticalSection());
    return OwnerOf(handle, "ReadFile")->ReadFile(handle, buffer, count);
}

int32_t BundleSystem::WriteFile(FileHandle handle, const void* buffer, int32_t count)
{
    ScopedLock guard(GetCriticalSection());
    return OwnerOf(handle, "WriteFile")->WriteFile(handle, buffer, count);
}

bool BundleSystem::CreateDirectory(const std::string& path, bool recursive)
{
    ScopedLock guard(GetCriticalSection());
    Bundle* bundle = FindBundleForWriting();
    return bundle && bundle->CreateDirectory(path, recursive);
}

bool BundleSystem::RemoveDirectory(const std::string& path, bool recursive)
{
    ScopedLock guard(GetCriticalSection());
    Bundle* bundle = FindBundleForWriting();
    return bundle && bundle->RemoveDirectory(path, recursive);
}

bool BundleSystem::DeleteFile(const std::string& path)
{
    ScopedLock guard(GetCriticalSection());
    Bundle* bundle = FindBundleForWriting();
    return bundle && bundle->DeleteFile(path);
}

bool BundleSystem::ImportFile(const std::string& sourcePath, const std::string& bundlePath)
{
    ScopedLock guard(GetCriticalSection());
    // The base import calls this object's OpenFile and WriteFile, which take the same recursive
    // lock again, so the whole copy runs under one hold.
    return Bundle::ImportFile(sourcePath, bundlePath);
}

bool DoesPathExist(const std::string& path)
{
    return BundleSystem::GetInstance()->PathExists(path, FIND_FILE_DIRECTORY);
}

} // namespace Velk
