// Path strings as the engine understands them: either separator on input,
// "/" in every path the engine produces. There are no drives: a ":" is an
// ordinary character, so no prefix of a path is exempt from folding "..".
// Pure string work; nothing here touches the disk.
#pragma once

#include <string>

namespace Velk
{

// Every "\" becomes "/" and every run of separators one "/".
std::string GetCorrectlySlashedPath(const std::string& path);
// Resolves "." and ".." textually; leading ".." that cannot be resolved stay,
// except at the root of an absolute path, which has no parent.
std::string GetNormalizedPath(const std::string& path);
std::string ConcatPaths(const std::string& a, const std::string& b);
bool IsPathAbsolute(const std::string& path);
// The directory part up to and including its last "/" (a/b/c.txt gives a/b/).
std::string ExtractBranch(const std::string& path);
std::string ExtractFileFullName(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExtension(const std::string& path);
std::string ExtractPathWithoutExtension(const std::string& path);

} // namespace Velk
