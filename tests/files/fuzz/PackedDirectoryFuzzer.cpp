// libFuzzer target for the packed directory reader. Any bytes, taken as a
// whole bundle file, must either load or end in the engine's report; what
// loads must keep every entry inside the file and survive lookups, listings,
// additions and being written back. Built with VELK_BUILD_FUZZERS (see README.md).
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "files/FileConstants.hpp"
#include "files/PackedDirectory.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A report ends this input only, not the fuzzer.
[[noreturn]] void ThrowReport(const char* report, void*)
{
    throw Velk::Exception::Panic(report);
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = (Velk::SetFatalHook(&ThrowReport, nullptr), true);
    (void)hooked;

    auto readAt = [&](uint64_t offset, void* buffer, uint64_t count)
    {
        if (offset > size || count > size - offset)
            return false;
        std::memcpy(buffer, data + offset, count);
        return true;
    };
    for (bool rewriting : {false, true})
    {
        Velk::PackedDirectory directory;
        Velk::PackedHeader header;
        try
        {
            header = directory.Load("fuzz.dat", size, rewriting, readAt);
        }
        catch (const Velk::Exception::Panic&)
        {
            continue;
        }
        const uint64_t limit = rewriting ? header.directoryOffset : size;
        for (const Velk::PackedEntry& entry : directory.GetEntries())
        {
            Check(entry.nameOffset < directory.GetNamesSize());
            Check(uint64_t(entry.dataOffset) + entry.size <= limit);
            // Every entry a listing shows can be found again.
            Check(directory.Find(directory.NameOf(entry)) != nullptr);
        }
        std::vector<std::string> names;
        directory.List(names, "", Velk::FIND_FILE_DIRECTORY, true);
        Check(names.size() == directory.GetEntries().size());
        if (!names.empty())
            directory.List(names, directory.NameOf(directory.GetEntries()[0]),
                           Velk::FIND_FILE_DIRECTORY, false);
        directory.Add(Velk::PackedEntry::kDirectory, 0, 0, "fuzz/added");
        const std::vector<uint8_t> block = directory.Encode();
        Check(block.size() >= 8);
    }
    return 0;
}
