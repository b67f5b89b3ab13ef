#include "core/Studio.hpp"

#include "core/Failure.hpp"
#include "core/Platform.hpp"

#include <cstring>

namespace Velk
{

bool Detail::IsStudioExecutablePath(const char* path)
{
    const size_t length = std::strlen(path);
    for (const char* name : {"VelkStudio.exe", "VelkStudio"})
    {
        const size_t nameLength = std::strlen(name);
        if (length >= nameLength + 2 && std::strcmp(path + length - nameLength, name) == 0)
            return true;
    }
    return false;
}

bool IsStudio()
{
    static const bool studio = []
    {
        std::string path = Platform::GetExecutablePath();
        VELK_ASSERT_MSG(path.size() < 512, "::GetModuleFileNameA: size of buffer is insufficient");
        return Detail::IsStudioExecutablePath(path.c_str());
    }();
    return studio;
}

} // namespace Velk
