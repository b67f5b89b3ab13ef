// A text archive read from a file of the game's file space; the archive's
// name is the file's path, so syntax reports name the file.
#pragma once

#include "objects/ITextArchive.hpp"

#include <memory>
#include <string>

namespace Velk
{

class FileStream;

namespace Detail
{
// Opens the file before the archive that reads it is built.
struct ArchiveFile
{
    explicit ArchiveFile(const std::string& path);
    ~ArchiveFile();
    std::unique_ptr<FileStream> file;
};
} // namespace Detail

class ITextFileArchive : private Detail::ArchiveFile, public ITextArchive
{
public:
    // A file that cannot be opened is a panic.
    explicit ITextFileArchive(const std::string& path);
};

} // namespace Velk
