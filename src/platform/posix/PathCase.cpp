/*
 * ResolvePathCase walks a path one component at a time. It keeps each component that lstat finds.
 * Otherwise it asks FindEntryIgnoringCase for an entry of the directory built so far whose name
 * differs only in ASCII case. Once a component has neither an exact nor a case-insensitive match,
 * matching stops and the rest of the path is appended as written.
 */
#include "platform/posix/PathCase.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace Velk::Posix
{

namespace
{

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The entry of directory that equals name ignoring case, the smallest in
// byte order when several do; empty when there is none.
std::string FindEntryIgnoringCase(const std::string& directory, const std::string& name)
{
    // An empty directory means the path so far is relative with no components yet, so the current
    // directory is searched.
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir)
        return std::string();
    std::string best;
    while (const dirent* entry = ::readdir(dir))
    {
        if (!EqualsIgnoringAsciiCase(entry->d_name, name.c_str()))
            continue;
        if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0)
            best = entry->d_name;
    }
    ::closedir(dir);
    return best;
}

void AppendComponent(std::string& path, const std::string& component)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    path += component;
}

} // namespace

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
    }
    // Both names must end together, so "map" against "maps" is unequal.
    return *a == *b;
}

std::string WithForwardSlashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
    {
        if (c == '\\')
            c = '/';
    }
    return result;
}

std::string ResolvePathCase(const std::string& path)
{
    // Example: with Data/Level1 on disk, "data/level1/x.txt" becomes "Data", then "Data/Level1",
    // then "Data/Level1/x.txt", with x.txt left as given when nothing matches it.
    std::string resolved = !path.empty() && path[0] == '/' ? "/" : "";
    bool matching = true;
    size_t start = 0;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Repeated slashes give empty components, which are skipped.
        if (end == start)
        {
            ++start;
            continue;
        }
        std::string component = path.substr(start, end - start);
        start = end + 1;

        std::string candidate = resolved;
        AppendComponent(candidate, component);
        // Once matching has stopped, and for "." or "..", the component is appended without
        // touching the disk.
        if (!matching || component == "." || component == "..")
        {
            resolved = candidate;
            continue;
        }
        struct stat info;
        if (::lstat(candidate.c_str(), &info) == 0)
        {
            resolved = candidate;
            continue;
        }
        // Only a missing entry is searched for. Any other lstat failure, such as a lack of
        // permission, ends matching.
        std::string match = errno == ENOENT ? FindEntryIgnoringCase(resolved, component) : "";
        if (match.empty())
        {
            matching = false;
            resolved = candidate;
        }
        else
        {
            AppendComponent(resolved, match);
        }
    }
    // A trailing slash in the input is kept in the result.
    if (!path.empty() && path.back() == '/' && (resolved.empty() || resolved.back() != '/'))
        resolved.push_back('/');
    return resolved;
}

} // namespace Velk::Posix
