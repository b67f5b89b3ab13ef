// Bundle reads and lookups.
//
// 1. Every file of a 10,000-file game read whole through the bundle system,
//    once from a packed bundle and once loose from a directory; printed as
//    the packed time over the loose time (below 1: the package is faster).
// 2. Lookups per second in a packed directory of 100,000 entries, by paths
//    in a random order and in other letter case than they were stored.
//
// Everything lives in a scratch directory under $TMPDIR (or /tmp), removed at
// the end. Usage: bundle_bench [FILE_COUNT]
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/PackedBundle.hpp"
#include "platform/posix/PosixPlatform.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Velk;
using Clock = std::chrono::steady_clock;

constexpr int kLookupEntries = 100000;
constexpr int kLookups = 1000000;

// A fixed sequence, so that every run measures the same files.
uint32_t NextRandom(uint32_t& state)
{
    state = state * 214013u + 2531011u;
    return state >> 16;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads every file whole through the bundle system; returns the bytes read.
uint64_t ReadAll(const std::vector<std::string>& names)
{
    BundleSystem* bundles = BundleSystem::GetInstance();
    std::vector<char> buffer;
    uint64_t total = 0;
    for (const std::string& name : names)
    {
        FileHandle file = bundles->OpenFile(name, FILE_OPEN_READ);
        if (!file)
        {
            std::fprintf(stderr, "bundle_bench: cannot open %s\n", name.c_str());
            std::exit(1);
        }
        buffer.resize(size_t(bundles->GetFileSize(file)));
        total += uint64_t(bundles->ReadFile(file, buffer.data(), int32_t(buffer.size())));
        bundles->CloseFile(file);
    }
    return total;
}

double TimeReads(const std::string& mounted, bool packed, const std::vector<std::string>& names,
                 uint64_t expected)
{
    BundleSystem* bundles = BundleSystem::GetInstance();
    if (packed)
        bundles->MountPackage(mounted, FILE_OPEN_READ);
    else
        bundles->MountDirectory(mounted);
    ReadAll(names); // warm: both sources start from the page cache
    const Clock::time_point start = Clock::now();
    const uint64_t read = ReadAll(names);
    const double seconds = SecondsSince(start);
    bundles->Unmount(mounted);
    if (read != expected)
    {
        std::fprintf(stderr, "bundle_bench: read %llu bytes, expected %llu\n",
                     static_cast<unsigned long long>(read),
                     static_cast<unsigned long long>(expected));
        std::exit(1);
    }
    return seconds;
}

void BenchReads(const std::filesystem::path& scratch, int fileCount)
{
    const std::filesystem::path loose = scratch / "loose";
    const std::string packed = (scratch / "contents.dat").string();
    std::vector<std::string> names;
    uint64_t totalBytes = 0;
    uint32_t random = 12345;
    {
        PackedBundle bundle(packed, FILE_CREATE_ALWAYS);
        std::vector<char> content;
        for (int i = 0; i < fileCount; ++i)
        {
            char name[64];
            std::snprintf(name, sizeof name, "data/group%03d/file%05d.bin", i % 100, i);
            content.resize(200 + NextRandom(random) % 8000);
            for (char& c : content)
                c = char(NextRandom(random));
            std::filesystem::create_directories((loose / name).parent_path());
            std::ofstream(loose / name, std::ios::binary)
                .write(content.data(), std::streamsize(content.size()));
            bundle.CreateDirectory(std::filesystem::path(name).parent_path().string(), true);
            if (!bundle.ImportFile((loose / name).string(), name))
            {
                std::fprintf(stderr, "bundle_bench: cannot pack %s\n", name);
                std::exit(1);
            }
            names.push_back(name);
            totalBytes += content.size();
        }
        bundle.Close();
    }
    // Read in a shuffled order, the same for both sources.
    for (size_t i = names.size(); i > 1; --i)
        std::swap(names[i - 1], names[NextRandom(random) % i]);

    const double packedSeconds = TimeReads(packed, true, names, totalBytes);
    const double looseSeconds = TimeReads(loose.string(), false, names, totalBytes);
    std::printf("read %d files (%.1f MiB) through the bundle system:\n", fileCount,
                double(totalBytes) / (1024.0 * 1024.0));
    std::printf("  packed bundle   %8.1f ms\n", packedSeconds * 1000.0);
    std::printf("  loose directory %8.1f ms\n", looseSeconds * 1000.0);
    std::printf("  packed / loose  %8.2f\n", packedSeconds / looseSeconds);
}

void BenchLookups(const std::filesystem::path& scratch)
{
    PackedBundle bundle((scratch / "lookups.dat").string(), FILE_CREATE_ALWAYS);
    std::vector<std::string> names;
    names.reserve(kLookupEntries);
    for (int i = 0; i < kLookupEntries; ++i)
    {
        char name[64];
        std::snprintf(name, sizeof name, "textures/set%03d/image%06d.png", i / 1000, i);
        FileHandle file = bundle.OpenFile(name, FILE_CREATE_ALWAYS | FILE_CREATE_PATH);
        bundle.CloseFile(file);
        // Asked for as game code often spells it.
        std::string asked = name;
        asked[0] = 'T';
        asked.replace(asked.size() - 3, 3, "PNG");
        names.push_back(asked);
    }
    uint32_t random = 777;
    std::vector<uint32_t> order(kLookups);
    for (uint32_t& index : order)
        index = (NextRandom(random) << 16 | NextRandom(random)) % kLookupEntries;

    const Clock::time_point start = Clock::now();
    int found = 0;
    for (uint32_t index : order)
        found += bundle.PathExists(names[index], FIND_FILE) ? 1 : 0;
    const double seconds = SecondsSince(start);
    if (found != kLookups)
    {
        std::fprintf(stderr, "bundle_bench: %d of %d lookups found their entry\n", found, kLookups);
        std::exit(1);
    }
    std::printf("lookups among %d files (%zu entries with their directories):\n"
                "  %.2f million per second\n",
                kLookupEntries, bundle.GetDirectory().GetEntries().size(),
                kLookups / seconds / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Posix::InstallPlatform();
    const int fileCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path scratch = std::filesystem::path(temporary ? temporary : "/tmp") /
                                          ("velk-bundle-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);

    BenchReads(scratch, fileCount);
    BenchLookups(scratch);

    std::filesystem::remove_all(scratch);
    return 0;
}
