/*
 * Supplies the default script file source, which reads plain files from the working directory
 * through C stdio, and keeps a pointer to the installed source, so GetScriptFileSource returns the
 * default while none is set. Failures are kept as errno values in a per-thread slot and turned
 * into text on request.
 */
#include "script/ScriptFiles.hpp"

#include "files/PathUtils.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Velk
{

namespace
{

// Plain files relative to the working directory, through the C library.
// Paths are normalised first, so either separator works as in the engine.
class WorkingDirectorySource : public ScriptFileSource
{
public:
    // A file counts if it opens and then either yields a byte or reaches its end without error, so
    // an empty file counts and a directory fails on the read.
    bool IsFile(const std::string& path) override
    {
        std::FILE* file = std::fopen(GetNormalizedPath(path).c_str(), "rb");
        if (!file)
            return false;
        // fopen succeeds on directories; reading tells them apart.
        bool readable = std::fgetc(file) != EOF || !std::ferror(file);
        std::fclose(file);
        return readable;
    }

    void* OpenFile(const std::string& path) override
    {
        if (!IsFile(path))
        {
            // errno here comes from the open or the read that failed inside IsFile.
            lastError = errno;
            return nullptr;
        }
        std::FILE* file = std::fopen(GetNormalizedPath(path).c_str(), "rb");
        if (!file)
            lastError = errno;
        return file;
    }

    int ReadFile(void* file, void* buffer, int count) override
    {
        auto* stream = static_cast<std::FILE*>(file);
        size_t read = std::fread(buffer, 1, static_cast<size_t>(count), stream);
        // A short read that also set the error flag still returns its count; -1 comes only when
        // nothing was read and the stream is in error.
        if (read == 0 && std::ferror(stream))
        {
            lastError = errno;
            return -1;
        }
        return static_cast<int>(read);
    }

    bool IsFileAtEof(void* file) override
    {
        auto* stream = static_cast<std::FILE*>(file);
        // Peeks one byte and pushes it back, so the next read still gets it.
        int c = std::fgetc(stream);
        if (c == EOF)
            return true;
        std::ungetc(c, stream);
        return false;
    }

    void CloseFile(void* file) override { std::fclose(static_cast<std::FILE*>(file)); }

    std::string GetLastErrorText() override
    {
        return lastError ? std::strerror(lastError) : "No errors";
    }

private:
    // Shared by every instance and kept per thread; 0 reads as no error.
    static thread_local int lastError;
};

thread_local int WorkingDirectorySource::lastError = 0;

WorkingDirectorySource workingDirectory;
ScriptFileSource* installed = &workingDirectory;

} // namespace

ScriptFileSource& GetScriptFileSource()
{
    return *installed;
}

void SetScriptFileSource(ScriptFileSource* source)
{
    installed = source ? source : &workingDirectory;
}

} // namespace Velk
