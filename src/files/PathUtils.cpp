/*
 * Converts paths between the spellings callers pass in and the one the engine uses, working on
 * text alone. GetCorrectlySlashedPath produces the uniform "/" form that ExtractBranch and
 * ExtractPathWithoutExtension work on. GetNormalizedPath folds "." and ".." in one left-to-right
 * pass, and ConcatPaths calls it on its joined result. The Extract functions ignore a trailing
 * separator, so "a/b/" and "a/b" give the same file name. No state is kept between calls.
 */
#include "files/PathUtils.hpp"

namespace Velk
{

namespace
{

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The shortest prefix that ExtractBranch and ExtractPathWithoutExtension never
// cut into: a leading "/". There are no drives here: a ":" is an ordinary
// character of a name ("slot:1.sav").
size_t RootLength(const std::string& slashed)
{
    return !slashed.empty() && slashed[0] == '/' ? 1 : 0;
}

std::string WithoutTrailingSeparators(const std::string& path)
{
    size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    return path.substr(0, end);
}

} // namespace

std::string GetCorrectlySlashedPath(const std::string& path)
{
    std::string result;
    result.reserve(path.size());
    for (char c : path)
    {
        if (IsSeparator(c))
        {
            // Only the first separator of a run is written, so "a\\//b" gives "a/b". A leading
            // separator is kept, so absolute paths stay absolute.
            if (result.empty() || result.back() != '/')
                result.push_back('/');
        }
        else
        {
            result.push_back(c);
        }
    }
    return result;
}

std::string GetNormalizedPath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    const size_t n = path.size();

    // What ".." never removes: the "." of a leading "./" that marks an
    // explicitly relative path.
    size_t prefixLength = 0;
    // Only the "." of the prefix is protected. When a ".." pops the "/", out is "." with length 1,
    // so "./../x" stays "./../x".
    if (n > 1 && path[0] == '.' && IsSeparator(path[1]))
    {
        out = "./";
        i = 2;
        prefixLength = 1;
    }

    // A component starts at the beginning of the input or right after a separator.
    auto atComponentStart = [&](size_t position)
    { return position == 0 || IsSeparator(path[position - 1]); };
    auto skipSeparators = [&]
    {
        while (i < n && IsSeparator(path[i]))
            ++i;
    };

    while (i < n)
    {
        char c = path[i];
        if (IsSeparator(c))
        {
            if (out.empty() || out.back() != '/')
                out.push_back('/');
            skipSeparators();
            continue;
        }
        // Dots count only at the start of a component, so names such as "a.b" or "x.." are copied
        // as they are. A lone trailing "." is dropped, which turns "a/." into "a/".
        if (c == '.' && atComponentStart(i))
        {
            if (i + 1 == n)
            {
                ++i;
                continue;
            }
            if (IsSeparator(path[i + 1]))
            {
                i += 2;
                skipSeparators();
                continue;
            }
            if (path[i + 1] == '.' && (i + 2 == n || IsSeparator(path[i + 2])))
            {
                i += 2;
                // The root of an absolute path has no parent.
                if (out == "/")
                {
                    skipSeparators();
                    continue;
                }
                // The separator before the parent's name is dropped, and then either that name is
                // cut or the ".." is kept. "a/b/../c" erases back to "a/" and gives "a/c".
                // "../../x" finds ".." already at the end and gives "../../x".
                if (out.size() > prefixLength && out.back() == '/')
                    out.pop_back();
                if (out.size() <= prefixLength ||
                    (out.size() >= 2 && out.compare(out.size() - 2, 2, "..") == 0))
                {
                    // Nothing left to go up from: the ".." stays, and the
                    // separator after it is written as usual.
                    if (!out.empty())
                        out.push_back('/');
                    out += "..";
                    continue;
                }
                size_t slash = out.rfind('/');
                size_t keep = slash == std::string::npos ? 0 : slash + 1;
                // When out has no "/" left, as for "a/..", it becomes empty.
                out.erase(keep < prefixLength ? prefixLength : keep);
                skipSeparators();
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::string ConcatPaths(const std::string& a, const std::string& b)
{
    if (a.empty())
        return GetNormalizedPath(b);
    // Joining with "/" and normalising lets a separator on either side collapse, so ("root", "/x")
    // gives "root/x" and a leading "/" on b does not escape a. An empty a skips the join, which
    // would otherwise turn b into an absolute path.
    return GetNormalizedPath(a + "/" + b);
}

bool IsPathAbsolute(const std::string& path)
{
    // True exactly when the path begins with either separator; "a/b" and "" are relative.
    size_t separator = path.find_first_of("/\\");
    if (separator == std::string::npos)
        return false;
    return separator == 0;
}

std::string ExtractBranch(const std::string& path)
{
    std::string slashed = GetCorrectlySlashedPath(path);
    if (slashed.size() > 1)
    {
        // Searching from the second-last character skips a trailing "/", so "a/b/" gives "a/", the
        // same as "a/b". With no earlier "/", only the root survives: "/f" gives "/" and "f" gives
        // "".
        size_t slash = slashed.rfind('/', slashed.size() - 2);
        if (slash != std::string::npos)
            return slashed.substr(0, slash + 1);
    }
    return slashed.substr(0, RootLength(slashed));
}

std::string ExtractFileFullName(const std::string& path)
{
    std::string trimmed = WithoutTrailingSeparators(path);
    size_t last = trimmed.find_last_of("\\/");
    return last == std::string::npos ? trimmed : trimmed.substr(last + 1);
}

std::string ExtractFileName(const std::string& path)
{
    std::string name = ExtractFileFullName(path);
    // The last dot counts, so "a.tar.gz" gives "a.tar", and a name that starts with a dot, such as
    // ".cfg", gives "".
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtractFileExtension(const std::string& path)
{
    std::string trimmed = WithoutTrailingSeparators(path);
    // Searching for dots and separators together finds whichever comes last, so a dot in a
    // directory name ("v1.2/readme") yields no extension.
    size_t last = trimmed.find_last_of(".\\/");
    if (last == std::string::npos || trimmed[last] != '.')
        return std::string();
    return trimmed.substr(last + 1);
}

std::string ExtractPathWithoutExtension(const std::string& path)
{
    std::string slashed = GetCorrectlySlashedPath(path);
    if (!slashed.empty() && slashed.back() == '/')
        slashed.pop_back();
    size_t dot = slashed.rfind('.');
    size_t boundary = slashed.rfind('/');
    // A dot before the last "/" belongs to a directory, so the path is returned whole:
    // "v1.2/readme" stays as it is, while "a/b.txt" gives "a/b".
    if (dot == std::string::npos || (boundary != std::string::npos && dot < boundary))
        return slashed;
    size_t root = RootLength(slashed);
    return slashed.substr(0, dot < root ? root : dot);
}

} // namespace Velk
