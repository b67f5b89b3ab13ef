/*
 * Builds the text reader on a file stream that the private ArchiveFile base opens first, since
 * bases are constructed in declaration order.
 */
#include "objects/ITextFileArchive.hpp"

#include "files/FileConstants.hpp"
#include "files/FileStream.hpp"

namespace Velk
{

Detail::ArchiveFile::ArchiveFile(const std::string& path)
    : file(std::make_unique<FileStream>(path, FILE_OPEN_READ))
{
}

Detail::ArchiveFile::~ArchiveFile() = default;

ITextFileArchive::ITextFileArchive(const std::string& path)
    : Detail::ArchiveFile(path), ITextArchive(*file, path)
{
}

} // namespace Velk
