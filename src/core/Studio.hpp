// Whether this process runs as the editor: the same engine code behaves a
// little differently inside the editor executable.
#pragma once

#include <string>

namespace Velk
{

// True when the executable's file is named "VelkStudio.exe" or "VelkStudio".
// Computed once and cached.
bool IsStudio();

namespace Detail
{
// The rule behind IsStudio, for a given executable path. Any path the system
// can give is taken, however long; an empty one (the system could not give
// it, as for a path beyond PATH_MAX) is an assertion failure.
bool IsStudioExecutablePath(const std::string& path);
} // namespace Detail

} // namespace Velk
