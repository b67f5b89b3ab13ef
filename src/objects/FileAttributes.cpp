#include "objects/FileAttributes.hpp"

#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/DataUtils.hpp"
#include "files/MemoryStream.hpp"
#include "files/PathUtils.hpp"
#include "objects/ITextArchive.hpp"

#include <map>
#include <vector>

namespace Velk
{

namespace
{

struct Entry
{
    std::string path;
    std::string value;
};

// Attribute name (lower case) to its entries in reading order.
std::map<std::string, std::vector<Entry>> attributes;

// Normalised, lower case, without the extension: the form both sides of a
// lookup take.
std::string LookupForm(const std::string& path)
{
    return ToLower(GetNormalizedPath(ExtractPathWithoutExtension(path)));
}

void ReadAttributesFile(BundleSystem& bundles, const std::string& directory)
{
    const std::string file = ConcatPaths(directory, ".attributes");
    if (!bundles.PathExists(file, FIND_FILE_DIRECTORY))
        return;
    const std::string text = LoadFileToString(file);
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive archive(stream, file);
    while (!archive.IsInputEnd())
    {
        const std::string target = archive.ReadIdentifier();
        const std::string name = archive.ReadString();
        const std::string value = archive.ReadIdentifier();

        std::string path = target == "*" ? directory : ConcatPaths(directory, target);
        if (bundles.PathExists(path, FIND_FILE))
            path = ExtractPathWithoutExtension(path);
        else if (bundles.PathExists(path, FIND_DIRECTORY))
            path = path.empty() ? path : path + "/";
        else
            continue;
        attributes[ToLower(name)].push_back(Entry{ToLower(GetNormalizedPath(path)), value});
    }
}

} // namespace

void BuildFileAttributes()
{
    attributes.clear();
    BundleSystem& bundles = *BundleSystem::GetInstance();
    std::vector<std::string> directories;
    bundles.GetDirectoryContents(directories, "", FIND_DIRECTORY, true);
    // The listing is sorted, so every directory comes after its parent and
    // deeper entries are read later.
    ReadAttributesFile(bundles, "");
    for (const std::string& directory : directories)
        ReadAttributesFile(bundles, directory);
}

namespace
{

// A folder's entry (its path ends with "/"; the root's is empty) covers
// everything inside the folder; a file's entry covers that file alone, not
// the files whose names merely begin with its name.
bool Covers(const std::string& entry, const std::string& wanted)
{
    if (entry.empty() || entry.back() == '/')
        return wanted.compare(0, entry.size(), entry) == 0;
    return wanted == entry;
}

// The entry that decides the attribute for a path: the last one read whose
// path covers it.
const Entry* FindEntry(const std::string& path, const std::string& name)
{
    auto found = attributes.find(ToLower(name));
    if (found == attributes.end())
        return nullptr;
    const std::string wanted = LookupForm(path);
    const std::vector<Entry>& entries = found->second;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        if (Covers(entry->path, wanted))
            return &*entry;
    return nullptr;
}

} // namespace

std::string GetFileAttribute(const std::string& path, const std::string& name)
{
    const Entry* entry = FindEntry(path, name);
    return entry ? entry->value : std::string();
}

bool IsFileAttributeTrue(const std::string& path, const std::string& name, bool defaultValue)
{
    const Entry* entry = FindEntry(path, name);
    return entry ? ToLower(entry->value) == "true" : defaultValue;
}

} // namespace Velk
