// The packed bundle file format and the in-memory directory of a packed
// bundle.
//
// A packed bundle file is a 20-byte header, the files' data one area after
// another, and the directory block (normally at the end). All integers are
// unsigned 32-bit little-endian.
//
//   header     signature CE DE ED EC, version (1), directory offset,
//              two reserved words (kept as read)
//   directory  N, N entries of 16 bytes, S, S bytes of names
//   entry      kind (bit 0: directory), data offset, size, name offset
//
// Names are normalised paths without a trailing "/"; directories have entries
// of their own. Entries are sorted by name with ASCII letters folded to lower
// case, so a lookup is a binary search and ignores letter case. The names
// area only grows: a name once added stays.
//
// Loading checks every number against the file before anything trusts it,
// and reports a damaged file with a panic naming it. Nothing here touches a
// file itself: the caller hands in a reader.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velk
{

constexpr uint32_t kPackedSignature = 0xECEDDECE;
constexpr uint32_t kPackedVersion = 1;
constexpr uint32_t kPackedHeaderSize = 20;
constexpr uint32_t kPackedEntrySize = 16;

struct PackedHeader
{
    uint32_t signature = kPackedSignature;
    uint32_t version = kPackedVersion;
    uint32_t directoryOffset = kPackedHeaderSize;
    uint32_t reserved[2] = {0, 0};

    void Encode(uint8_t* bytes) const;
    static PackedHeader Decode(const uint8_t* bytes);
};

struct PackedEntry
{
    static constexpr uint32_t kDirectory = 1;

    uint32_t kind = 0;
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    uint32_t nameOffset = 0;

    bool IsDirectory() const { return (kind & kDirectory) != 0; }
};

class PackedDirectory
{
public:
    // Reads count bytes at offset of the bundle file; false when it cannot.
    using ReadAt = std::function<bool(uint64_t offset, void* buffer, uint64_t count)>;

    // Reads the header and the directory of a bundle file of fileSize bytes
    // and checks them: a short or foreign header, a directory or an entry
    // count that does not fit, a name outside the names area, and data
    // beyond dataLimit (the end of the file, or the directory when the
    // bundle is about to be rewritten) and two entries of the same name are
    // panics naming bundlePath. A directory written in another order (by
    // another tool) is sorted here, so that every entry a listing shows can
    // be found.
    PackedHeader Load(const std::string& bundlePath, uint64_t fileSize, bool dataEndsAtDirectory,
                      const ReadAt& readAt);

    // The entry for a lookup key (normalised, no trailing "/"), letter case
    // ignored; null when there is none.
    const PackedEntry* Find(const std::string& key) const;
    // Adds an entry named key at its sorted place; the name is appended to
    // the names area.
    const PackedEntry& Add(uint32_t kind, uint32_t dataOffset, uint32_t size,
                           const std::string& key);
    // Replaces the entry with the same name offset, or adds the copy.
    void Store(const PackedEntry& entry);

    // Appends the names under key (relative to it) that mode asks for: see
    // PackedBundle::GetDirectoryContents.
    void List(std::vector<std::string>& list, const std::string& key, int mode,
              bool recursive) const;

    // N, the entries, S and the names area, ready to be written.
    std::vector<uint8_t> Encode() const;

    const char* NameOf(const PackedEntry& entry) const { return names.data() + entry.nameOffset; }
    const std::vector<PackedEntry>& GetEntries() const { return entries; }
    size_t GetNamesSize() const { return names.size(); }

    // Compares names with ASCII letters folded to lower case (strcmp's sign).
    static int CompareFolded(const char* a, const char* b);

private:
    // The first entry whose name does not sort before key.
    std::vector<PackedEntry>::iterator LowerBound(const char* key);
    std::vector<PackedEntry>::const_iterator LowerBound(const char* key) const;

    std::vector<PackedEntry> entries;
    std::vector<char> names;
};

} // namespace Velk
