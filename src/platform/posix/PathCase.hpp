// Letter case of paths on case-sensitive file systems. Game data is authored
// on systems that ignore case, so a script may name "data/level1/map.txt"
// for a file stored as "Data/Level1/Map.TXT". The file system tries every
// path exactly as given first; only when that fails is the path resolved
// here, one component at a time.
#pragma once

#include <string>

namespace Velk::Posix
{

// The path with every component that does not exist as spelled replaced by
// its directory's entry of the same name ignoring ASCII case: an exact match
// wins, otherwise the first match in byte order. From the first component
// that has no match at all, the rest stays as given, so the result is also
// the path to create. Separators must already be "/".
std::string ResolvePathCase(const std::string& path);

// The path as given with "\" turned into "/".
std::string WithForwardSlashes(const std::string& path);

// Compares two names ignoring ASCII case only (UTF-8 bytes above 0x7F are
// compared as they are).
bool EqualsIgnoringAsciiCase(const char* a, const char* b);

} // namespace Velk::Posix
