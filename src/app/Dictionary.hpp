// The texts shown to the player, looked up by key. "Dictionary.txt" holds
// entries "[key]text", a text running up to the next "[" (its line break and
// one empty line after it are trimmed). Texts that are not keys pass through
// Localize unchanged, so a game without a dictionary shows its texts as
// written.
#pragma once

#include <map>
#include <string>

namespace Velk
{

class Stream;

class Dictionary
{
public:
    // Adds the entries of the file when the bundle system has it; a later
    // entry replaces an earlier one of the same key. A UTF-16 or UTF-32 file
    // is a panic.
    void Load(const std::string& fileName);
    // The same from an open stream; `name` is for the report.
    void Load(Stream& stream, const std::string& name);

    // The text for the key, or "".
    const std::string& Lookup(const std::string& key) const;
    size_t GetSize() const { return entries.size(); }

private:
    std::map<std::string, std::string> entries;
};

// The text translated through the application's dictionary: a leading "$" is
// not part of the key. A translated text is "" while the application hides
// localized texts; anything not translated comes back as it was given.
std::string Localize(const std::string& text);

} // namespace Velk
