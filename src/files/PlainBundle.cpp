/*
 * Maps every path-taking call of the bundle onto the file-system singleton once ResolvePath has
 * checked the path and put it under the root. Handle-taking calls pass straight through, because
 * the handles the bundle gives out are the file system's own. A refused path stops the call before
 * the file system is reached.
 */
#include "files/PlainBundle.hpp"

#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"

namespace Velk
{

namespace
{

// The singleton is dereferenced without a null check, so it must be installed before any bundle
// call.
FileSystem& Files()
{
    return *FileSystem::GetInstance();
}

} // namespace

PlainBundle::PlainBundle(const std::string& root) : Bundle(root) {}

bool PlainBundle::ResolvePath(const std::string& relative, std::string& absolute) const
{
    // The system would cut a path at a NUL byte and reach another file.
    if (relative.find('\0') != std::string::npos)
        return false;
    // Normalising comes first: "a/../../b" becomes "../b" and is refused, while "a/../b" becomes
    // "b" and is accepted. An absolute "/x" is kept and joined as root/x, so it stays under the
    // root.
    const std::string normalized = GetNormalizedPath(relative);
    // Normalising has already folded every ".." it could; one that is left
    // leads out of the root.
    if (normalized.size() > 1 &&
        (normalized.compare(0, 2, "./") == 0 || normalized.compare(0, 2, "..") == 0))
        return false;
    absolute = ConcatPaths(GetPath(), normalized);
    return true;
}

bool PlainBundle::PathExists(const std::string& path, int kind)
{
    std::string absolute;
    return ResolvePath(path, absolute) && Files().PathExists(absolute, kind);
}

bool PlainBundle::GetDirectoryContents(std::vector<std::string>& list, const std::string& path,
                                       int mode, bool recursive)
{
    std::string absolute;
    if (!ResolvePath(path, absolute))
    {
        // A refused path leaves an empty list, just as a call into the file system starts with
        // one.
        list.clear();
        return false;
    }
    return Files().GetDirectoryContents(list, absolute, mode, recursive);
}

uint64_t PlainBundle::GetFileSize(FileHandle handle)
{
    return Files().GetFileSize(handle);
}

int64_t PlainBundle::GetFileSize(const std::string& path)
{
    std::string absolute;
    // A refused path reports size 0, the same as an empty file.
    return ResolvePath(path, absolute) ? Files().GetFileSize(absolute) : 0;
}

FileHandle PlainBundle::OpenFile(const std::string& path, uint32_t flags)
{
    std::string absolute;
    return ResolvePath(path, absolute) ? Files().OpenFile(absolute, flags) : nullptr;
}

// Handles come from Files().OpenFile, so every handle-taking method forwards to the file system
// unchanged, without any root check.
void PlainBundle::CloseFile(FileHandle handle)
{
    Files().CloseFile(handle);
}

int64_t PlainBundle::SeekFile(FileHandle handle, int64_t offset, int origin)
{
    return Files().SeekFile(handle, offset, origin);
}

bool PlainBundle::SetEndOfFile(FileHandle handle)
{
    return Files().SetEndOfFile(handle);
}

int32_t PlainBundle::ReadFile(FileHandle handle, void* buffer, int32_t count)
{
    return Files().ReadFile(handle, buffer, count);
}

int32_t PlainBundle::WriteFile(FileHandle handle, const void* buffer, int32_t count)
{
    return Files().WriteFile(handle, buffer, count);
}

bool PlainBundle::CreateDirectory(const std::string& path, bool recursive)
{
    std::string absolute;
    return ResolvePath(path, absolute) && Files().CreateDirectory(absolute, recursive);
}

bool PlainBundle::RemoveDirectory(const std::string& path, bool recursive)
{
    std::string absolute;
    return ResolvePath(path, absolute) && Files().RemoveDirectory(absolute, recursive);
}

bool PlainBundle::DeleteFile(const std::string& path)
{
    std::string absolute;
    return ResolvePath(path, absolute) && Files().DeleteFile(absolute);
}

} // namespace Velk
