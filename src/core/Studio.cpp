/*
 * Decides once per process whether the executable is the editor, by comparing the tail of its path
 * with each editor file name in turn; the result is cached in a function-local static.
 */
#include "core/Studio.hpp"

#include "core/Failure.hpp"
#include "core/Platform.hpp"

#include <cstring>

namespace Velk
{

bool Detail::IsStudioExecutablePath(const std::string& path)
{
    VELK_ASSERT_MSG(!path.empty(), "::GetModuleFileNameA: size of buffer is insufficient");
    const size_t length = path.size();
    for (const char* name : {"VelkStudio.exe", "VelkStudio"})
    {
        const size_t nameLength = std::strlen(name);
        if (length >= nameLength + 2 && path.compare(length - nameLength, nameLength, name) == 0)
            return true;
    }
    return false;
}

bool IsStudio()
{
    static const bool studio = []
    { return Detail::IsStudioExecutablePath(Platform::GetExecutablePath()); }();
    return studio;
}

} // namespace Velk
