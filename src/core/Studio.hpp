// Whether this process runs as the editor: the same engine code behaves a
// little differently inside the editor executable.
#pragma once

namespace Velk
{

// True when the executable's file is named "VelkStudio.exe" or "VelkStudio".
// Computed once and cached.
bool IsStudio();

namespace Detail
{
// The rule behind IsStudio, for a given executable path.
bool IsStudioExecutablePath(const char* path);
} // namespace Detail

} // namespace Velk
