/*
 * Holds a bundle's directory in memory: a vector of entries kept sorted by case-folded name, and
 * one area of NUL-terminated names that entries point into by offset. Load parses and checks the
 * on-disk block read through a callback. Find and LowerBound binary-search the entries, Add and
 * Store change them, and Encode writes them back in the layout Load reads. That layout is a count
 * word, the entries as four words each, a names-size word and the names, all little-endian, like
 * the header words.
 */
#include "files/PackedDirectory.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/FileConstants.hpp"

#include <algorithm>
#include <cstring>

namespace Velk
{

namespace
{

uint32_t ReadWord(const uint8_t* bytes)
{
    // The lowest byte comes first: the bytes 01 02 03 04 read as 0x04030201.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

void WriteWord(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}

unsigned char Fold(unsigned char c)
{
    // Only ASCII letters are folded; every other byte, including those above 127, is compared as
    // it is.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

[[noreturn]] void ReportDamage(const std::string& bundlePath, const std::string& what)
{
    VELK_PANIC(Sprintf("Damaged packed bundle %s: %s", bundlePath.c_str(), what.c_str()));
}

// Names in reports are cut short: a damaged names area may hold anything.
std::string Quoted(const char* name)
{
    // At most 80 bytes of the name are kept. The byte tested after them stays inside the names
    // area, because Load checked that the area ends with a terminator.
    std::string text(name, strnlen(name, 80));
    return "\"" + text + (name[text.size()] ? "...\"" : "\"");
}

} // namespace

void PackedHeader::Encode(uint8_t* bytes) const
{
    WriteWord(bytes, signature);
    WriteWord(bytes + 4, version);
    WriteWord(bytes + 8, directoryOffset);
    WriteWord(bytes + 12, reserved[0]);
    WriteWord(bytes + 16, reserved[1]);
}

PackedHeader PackedHeader::Decode(const uint8_t* bytes)
{
    PackedHeader header;
    header.signature = ReadWord(bytes);
    header.version = ReadWord(bytes + 4);
    header.directoryOffset = ReadWord(bytes + 8);
    header.reserved[0] = ReadWord(bytes + 12);
    header.reserved[1] = ReadWord(bytes + 16);
    return header;
}

int PackedDirectory::CompareFolded(const char* a, const char* b)
{
    // Bytes are compared after folding, so "Maps" equals "maps". The shorter name's NUL folds to
    // 0, so "map" sorts before "maps".
    for (;; ++a, ++b)
    {
        const unsigned char x = Fold(static_cast<unsigned char>(*a));
        const unsigned char y = Fold(static_cast<unsigned char>(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

PackedHeader PackedDirectory::Load(const std::string& bundlePath, uint64_t fileSize,
                                   bool dataEndsAtDirectory, const ReadAt& readAt)
{
    uint8_t headerBytes[kPackedHeaderSize];
    // The header is decoded only once the file is known to hold all of it.
    if (fileSize < kPackedHeaderSize || !readAt(0, headerBytes, kPackedHeaderSize))
        VELK_PANIC("Unable to read packed bundle header");
    const PackedHeader header = PackedHeader::Decode(headerBytes);
    if (header.signature != kPackedSignature)
        VELK_PANIC("Invalid bundle signature");

    // Every size below is checked against the file before it is used, so a
    // damaged file can neither make us read outside it nor allocate more
    // than it holds.
    const unsigned long long length = fileSize;
    const uint64_t directory = header.directoryOffset;
    if (directory < kPackedHeaderSize)
        ReportDamage(bundlePath,
                     Sprintf("directory offset %u lies inside the header", header.directoryOffset));
    // The offset is widened to 64 bits before adding, so an offset near 4 GiB cannot wrap around
    // and pass the size check.
    if (directory + 4 > fileSize)
        ReportDamage(bundlePath, Sprintf("directory offset %u lies outside the file (%llu bytes)",
                                         header.directoryOffset, length));
    auto read = [&](uint64_t offset, void* buffer, uint64_t count)
    {
        if (count > 0 && !readAt(offset, buffer, count))
            VELK_PANIC(
                Sprintf("Unable to read the directory of packed bundle %s", bundlePath.c_str()));
    };

    uint8_t word[4];
    read(directory, word, 4);
    const uint32_t count = ReadWord(word);
    // The product is computed in 64 bits, so a huge count from a damaged file fails the size check
    // instead of wrapping into a small allocation.
    const uint64_t entriesSize = uint64_t(count) * kPackedEntrySize;
    if (directory + 4 + entriesSize + 4 > fileSize)
        ReportDamage(bundlePath,
                     Sprintf("%u entries do not fit in the file (%llu bytes)", count, length));
    // One read fetches the entries together with the names-size word that follows them.
    std::vector<uint8_t> block(entriesSize + 4);
    read(directory + 4, block.data(), block.size());
    const uint32_t namesSize = ReadWord(block.data() + entriesSize);
    // From the directory offset come the count word, the entries, the names-size word and the
    // names; the 8 covers the two words.
    if (directory + 8 + entriesSize + namesSize > fileSize)
        ReportDamage(bundlePath, Sprintf("a names area of %u bytes does not fit in the file "
                                         "(%llu bytes)",
                                         namesSize, length));
    // Every entry is checked against the sizes read so far before the names
    // area is allocated.
    std::vector<PackedEntry> loadedEntries(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* bytes = block.data() + uint64_t(i) * kPackedEntrySize;
        PackedEntry& entry = loadedEntries[i];
        entry.kind = ReadWord(bytes);
        entry.dataOffset = ReadWord(bytes + 4);
        entry.size = ReadWord(bytes + 8);
        entry.nameOffset = ReadWord(bytes + 12);
        // Each name offset is checked before the names are read, so every name pointer taken later
        // lies inside the area.
        if (entry.nameOffset >= namesSize)
            ReportDamage(
                bundlePath,
                Sprintf("entry %u has its name at offset %u, outside the names area (%u bytes)", i,
                        entry.nameOffset, namesSize));
    }
    std::vector<char> loadedNames(namesSize);
    read(directory + 8 + entriesSize, loadedNames.data(), namesSize);
    // With a terminator at the very end, every offset inside the area starts
    // a terminated name.
    if (namesSize > 0 && loadedNames.back() != '\0')
        ReportDamage(bundlePath, "the names area does not end with a terminator");

    // For a writable mount the data must end at the directory offset; otherwise it must end at the
    // end of the file.
    const uint64_t dataLimit = dataEndsAtDirectory ? directory : fileSize;
    for (const PackedEntry& entry : loadedEntries)
    {
        // Directories are opened like files, so their numbers count too.
        if (uint64_t(entry.dataOffset) + entry.size > dataLimit)
            ReportDamage(bundlePath,
                         Sprintf("the data of %s (offset %u, %u bytes) lies outside %s (%llu "
                                 "bytes)",
                                 Quoted(loadedNames.data() + entry.nameOffset).c_str(),
                                 entry.dataOffset, entry.size,
                                 dataEndsAtDirectory ? "the data area" : "the file",
                                 static_cast<unsigned long long>(dataLimit)));
    }

    // Lookups are a binary search: an order the search does not expect
    // would hide entries that a listing shows.
    auto byName = [&](const PackedEntry& x, const PackedEntry& y) {
        return CompareFolded(loadedNames.data() + x.nameOffset, loadedNames.data() + y.nameOffset) <
               0;
    };
    // A stable sort keeps the file order of entries that compare equal. The adjacent check below
    // then finds names that are equal after folding, which lookups could not tell apart.
    if (!std::is_sorted(loadedEntries.begin(), loadedEntries.end(), byName))
        std::stable_sort(loadedEntries.begin(), loadedEntries.end(), byName);
    for (size_t i = 1; i < loadedEntries.size(); ++i)
    {
        const char* name = loadedNames.data() + loadedEntries[i].nameOffset;
        if (CompareFolded(loadedNames.data() + loadedEntries[i - 1].nameOffset, name) == 0)
            ReportDamage(bundlePath, Sprintf("two entries are named %s", Quoted(name).c_str()));
    }

    // The members are assigned only after every check has passed.
    entries = std::move(loadedEntries);
    names = std::move(loadedNames);
    return header;
}

std::vector<PackedEntry>::iterator PackedDirectory::LowerBound(const char* key)
{
    // Returns the first entry whose folded name is not less than the key.
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [this](const PackedEntry& entry, const char* k)
                            { return CompareFolded(NameOf(entry), k) < 0; });
}

std::vector<PackedEntry>::const_iterator PackedDirectory::LowerBound(const char* key) const
{
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [this](const PackedEntry& entry, const char* k)
                            { return CompareFolded(NameOf(entry), k) < 0; });
}

const PackedEntry* PackedDirectory::Find(const std::string& key) const
{
    // Names end at their NUL: a key holding one names nothing here.
    if (key.find('\0') != std::string::npos)
        return nullptr;
    auto found = LowerBound(key.c_str());
    if (found == entries.end() || CompareFolded(NameOf(*found), key.c_str()) != 0)
        return nullptr;
    // The pointer refers into the entries vector and is invalidated by any later insert from Add
    // or Store.
    return &*found;
}

const PackedEntry& PackedDirectory::Add(uint32_t kind, uint32_t dataOffset, uint32_t size,
                                        const std::string& key)
{
    PackedEntry entry;
    entry.kind = kind;
    entry.dataOffset = dataOffset;
    entry.size = size;
    // The name is appended together with its terminator, at the offset where the names area ended
    // before.
    entry.nameOffset = static_cast<uint32_t>(names.size());
    names.insert(names.end(), key.c_str(), key.c_str() + key.size() + 1);
    // Inserting at the sorted place keeps the order a full sort would give.
    return *entries.insert(LowerBound(key.c_str()), entry);
}

void PackedDirectory::Store(const PackedEntry& entry)
{
    const char* name = NameOf(entry);
    // Among equal names the match is made by nameOffset, so an entry that reuses an existing name
    // slot replaces that entry.
    for (auto it = LowerBound(name); it != entries.end() && CompareFolded(NameOf(*it), name) == 0;
         ++it)
    {
        if (it->nameOffset == entry.nameOffset)
        {
            *it = entry;
            return;
        }
    }
    // A directory loaded out of order hides entries from the search.
    for (PackedEntry& candidate : entries)
    {
        if (candidate.nameOffset == entry.nameOffset)
        {
            candidate = entry;
            return;
        }
    }
    // An entry whose name slot belongs to no stored entry is inserted at its sorted place.
    entries.insert(LowerBound(name), entry);
}

void PackedDirectory::List(std::vector<std::string>& list, const std::string& key, int mode,
                           bool recursive) const
{
    const size_t keyLength = key.size();
    for (const PackedEntry& entry : entries)
    {
        if (mode == FIND_FILE && entry.IsDirectory())
            continue;
        if (mode == FIND_DIRECTORY && !entry.IsDirectory())
            continue;
        const char* name = NameOf(entry);
        // With the key "maps", "maps/a.dat" is listed as "a.dat", "maps/x/b.dat" only when
        // recursive, and "mapsx" not at all, because the byte after the prefix is not '/'. An
        // empty key lists every name, and without recursive only the top-level names.
        if (keyLength > 0)
        {
            // The prefix test keeps letter case, unlike lookups.
            if (strnlen(name, keyLength + 1) <= keyLength || name[keyLength] != '/' ||
                std::memcmp(name, key.data(), keyLength) != 0)
                continue;
            name += keyLength + 1;
        }
        if (recursive || !std::strchr(name, '/'))
            list.emplace_back(name);
    }
}

std::vector<uint8_t> PackedDirectory::Encode() const
{
    // The 8 bytes hold the count word and the names-size word. The whole names area is copied as
    // it is, as Load expects.
    std::vector<uint8_t> block(8 + entries.size() * kPackedEntrySize + names.size());
    uint8_t* out = block.data();
    WriteWord(out, static_cast<uint32_t>(entries.size()));
    out += 4;
    for (const PackedEntry& entry : entries)
    {
        WriteWord(out, entry.kind);
        WriteWord(out + 4, entry.dataOffset);
        WriteWord(out + 8, entry.size);
        WriteWord(out + 12, entry.nameOffset);
        out += kPackedEntrySize;
    }
    WriteWord(out, static_cast<uint32_t>(names.size()));
    out += 4;
    std::copy(names.begin(), names.end(), out);
    return block;
}

} // namespace Velk
