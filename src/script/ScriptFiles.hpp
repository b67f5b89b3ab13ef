// Where scripts are read from. The script loader and `require` see files only
// through this source; by default it reads the working directory, and the
// runner installs the engine's virtual file space in its place.
#pragma once

#include <string>

namespace Velk
{

class ScriptFileSource
{
public:
    virtual ~ScriptFileSource() = default;

    virtual bool IsFile(const std::string& path) = 0;
    // Null when the file cannot be opened for reading.
    virtual void* OpenFile(const std::string& path) = 0;
    // Bytes read, or -1 on a read failure.
    virtual int ReadFile(void* file, void* buffer, int count) = 0;
    virtual bool IsFileAtEof(void* file) = 0;
    virtual void CloseFile(void* file) = 0;
    // The text of the last failure of this thread.
    virtual std::string GetLastErrorText() = 0;
};

// The installed source (the working directory until something else is set).
ScriptFileSource& GetScriptFileSource();
// Installs a source; null restores the working directory. Not owned.
void SetScriptFileSource(ScriptFileSource* source);

} // namespace Velk
