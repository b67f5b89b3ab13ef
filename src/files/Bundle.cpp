/*
 * Supplies the parts shared by every bundle: construction with a normalised path and a new
 * critical section, an end-of-file test read from the handle record, and a generic import. The
 * import reads an operating-system file through the file system, then writes it through this
 * bundle's own virtual OpenFile and WriteFile.
 */
#include "files/Bundle.hpp"

#include "core/ThreadSync.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"

#include <limits>
#include <vector>

namespace Velk
{

Bundle::Bundle(const std::string& path)
    : criticalSection(CriticalSection::Create()), path(GetNormalizedPath(path))
{
}

Bundle::~Bundle() = default;

bool Bundle::IsFileAtEof(FileHandle handle)
{
    return handle->position >= handle->size;
}

bool Bundle::ImportFile(const std::string& sourcePath, const std::string& bundlePath)
{
    FileSystem* fileSystem = FileSystem::GetInstance();
    FileHandle source = fileSystem->OpenFile(sourcePath, FILE_OPEN_READ);
    if (!source)
        return false;
    // Reads and writes count in 32 bits; a larger file cannot be copied whole.
    const uint64_t size = fileSystem->GetFileSize(source);
    if (size > uint64_t(std::numeric_limits<int32_t>::max()))
    {
        fileSystem->CloseFile(source);
        return false;
    }
    const int32_t count = static_cast<int32_t>(size);
    // The buffer is one byte larger than the file, so data() is usable even for an empty file,
    // where count is 0.
    std::vector<char> content(size_t(count) + 1);
    const int32_t read = fileSystem->ReadFile(source, content.data(), count);
    fileSystem->CloseFile(source);
    if (read != count)
        return false;

    FileHandle target = OpenFile(bundlePath, FILE_CREATE_ALWAYS);
    if (!target)
        return false;
    const int32_t written = WriteFile(target, content.data(), count);
    CloseFile(target);
    return written == count;
}

} // namespace Velk
