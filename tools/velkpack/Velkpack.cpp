// velkpack: makes, lists and unpacks packed bundles (contents.dat) with the
// engine's own PackedBundle, so a bundle it writes is exactly what the
// runner reads.
//
//   velkpack create OUT.dat DIR     every file and directory under DIR,
//                                   hidden ones included; the same tree
//                                   always gives the same bytes
//   velkpack list FILE.dat          one line per entry, in directory order
//   velkpack extract FILE.dat DIR   the entries as files and directories
//                                   under DIR (made when missing)
//
// Exit codes: 0 done, 1 failed (reported on standard error), 2 wrong usage.
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "files/FileSystem.hpp"
#include "files/PackedBundle.hpp"
#include "files/PlainBundle.hpp"
#include "platform/posix/PosixPlatform.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

using namespace Velk;
namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintUsage(std::FILE* stream)
{
    std::fputs("Usage: velkpack create OUT.dat DIR\n"
               "       velkpack list FILE.dat\n"
               "       velkpack extract FILE.dat DIR\n"
               "Makes, lists and unpacks the packed bundles VelkBox mounts (contents.dat).\n",
               stream);
}

// The engine has written the report already; the tool cleans up and ends
// with its own exit code instead of the runner's message box.
[[noreturn]] void ThrowReport(const char* report, void*)
{
    throw Exception::Panic(report);
}

struct SourceEntry
{
    std::string name; // relative to the source directory, "/" separated
    fs::path path;
    bool directory = false;
};

// Directory order: letter case folded first, then bytes, so that the names
// arrive in the order the bundle keeps them.
bool InBundleOrder(const SourceEntry& a, const SourceEntry& b)
{
    const int folded = PackedDirectory::CompareFolded(a.name.c_str(), b.name.c_str());
    return folded != 0 ? folded < 0 : a.name < b.name;
}

bool CollectSource(const fs::path& root, const fs::path& output, std::vector<SourceEntry>& entries)
{
    std::error_code error;
    fs::recursive_directory_iterator walk(root, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error))
    {
        const fs::directory_entry& item = *walk;
        std::error_code ignored;
        if (fs::equivalent(item.path(), output, ignored))
            continue;
        SourceEntry entry;
        entry.name = item.path().lexically_relative(root).generic_string();
        entry.path = item.path();
        entry.directory = item.is_directory(ignored);
        if (!entry.directory && !item.is_regular_file(ignored))
        {
            std::fprintf(stderr, "velkpack: skipping '%s': not a file or a directory\n",
                         entry.path.c_str());
            continue;
        }
        entries.push_back(std::move(entry));
    }
    if (error)
    {
        std::fprintf(stderr, "velkpack: cannot read '%s': %s\n", root.c_str(),
                     error.message().c_str());
        return false;
    }
    std::sort(entries.begin(), entries.end(), InBundleOrder);
    // The bundle finds names ignoring letter case: two such names would be
    // one entry.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (PackedDirectory::CompareFolded(entries[i - 1].name.c_str(), entries[i].name.c_str()) ==
            0)
        {
            std::fprintf(stderr, "velkpack: '%s' and '%s' differ only in letter case\n",
                         entries[i - 1].name.c_str(), entries[i].name.c_str());
            return false;
        }
    }
    return true;
}

int Create(const std::string& output, const std::string& source)
{
    if (!FileSystem::GetInstance()->PathExists(source, FIND_DIRECTORY))
    {
        std::fprintf(stderr, "velkpack: '%s' is not a directory\n", source.c_str());
        return kFailed;
    }
    std::vector<SourceEntry> entries;
    if (!CollectSource(source, output, entries))
        return kFailed;

    bool done = true;
    try
    {
        PackedBundle bundle(output, FILE_CREATE_ALWAYS);
        for (const SourceEntry& entry : entries)
        {
            const bool added = entry.directory ? bundle.CreateDirectory(entry.name, true)
                                               : bundle.ImportFile(entry.path.string(), entry.name);
            if (!added)
            {
                std::fprintf(stderr, "velkpack: cannot add '%s' (%s)\n", entry.path.c_str(),
                             FileSystem::GetInstance()->GetLastErrorText().c_str());
                done = false;
                break;
            }
        }
        if (!bundle.Close())
        {
            std::fprintf(stderr, "velkpack: cannot write '%s'\n", output.c_str());
            done = false;
        }
    }
    catch (const Exception::Generic&)
    {
        done = false;
    }
    if (!done)
    {
        std::error_code ignored;
        fs::remove(output, ignored);
        return kFailed;
    }
    return 0;
}

int List(const std::string& file)
{
    PackedBundle bundle(file, FILE_OPEN_READ);
    const PackedDirectory& directory = bundle.GetDirectory();
    for (const PackedEntry& entry : directory.GetEntries())
    {
        if (entry.IsDirectory())
            std::printf("%10s  %s/\n", "", directory.NameOf(entry));
        else
            std::printf("%10u  %s\n", entry.size, directory.NameOf(entry));
    }
    return 0;
}

bool CopyOut(PackedBundle& bundle, PlainBundle& target, const std::string& name)
{
    FileHandle in = bundle.OpenFile(name, FILE_OPEN_READ);
    FileHandle out = in ? target.OpenFile(name, FILE_CREATE_ALWAYS | FILE_CREATE_PATH) : nullptr;
    bool copied = in && out;
    std::vector<char> buffer(65536);
    while (copied)
    {
        const int32_t read = bundle.ReadFile(in, buffer.data(), int32_t(buffer.size()));
        if (read <= 0)
        {
            copied = read == 0;
            break;
        }
        copied = target.WriteFile(out, buffer.data(), read) == read;
    }
    bundle.CloseFile(in);
    target.CloseFile(out);
    return copied;
}

int Extract(const std::string& file, const std::string& destination)
{
    PackedBundle bundle(file, FILE_OPEN_READ);
    if (!FileSystem::GetInstance()->CreateDirectory(destination, true))
    {
        std::fprintf(stderr, "velkpack: cannot make '%s' (%s)\n", destination.c_str(),
                     FileSystem::GetInstance()->GetLastErrorText().c_str());
        return kFailed;
    }
    PlainBundle target(destination);
    int result = 0;
    const PackedDirectory& directory = bundle.GetDirectory();
    for (const PackedEntry& entry : directory.GetEntries())
    {
        const std::string name = directory.NameOf(entry);
        std::string resolved;
        // The target refuses names that would leave it ("..").
        if (!target.ResolvePath(name, resolved))
        {
            std::fprintf(stderr, "velkpack: refusing '%s': it leads outside '%s'\n", name.c_str(),
                         destination.c_str());
            result = kFailed;
            continue;
        }
        const bool done = entry.IsDirectory() ? target.CreateDirectory(name, true)
                                              : CopyOut(bundle, target, name);
        if (!done)
        {
            std::fprintf(stderr, "velkpack: cannot extract '%s' (%s)\n", name.c_str(),
                         FileSystem::GetInstance()->GetLastErrorText().c_str());
            result = kFailed;
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Posix::InstallPlatform();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        PrintUsage(stdout);
        return 0;
    }
    const std::string command = argc > 1 ? argv[1] : "";
    const bool known = (command == "create" && argc == 4) || (command == "list" && argc == 3) ||
                       (command == "extract" && argc == 4);
    if (!known)
    {
        PrintUsage(stderr);
        return kUsage;
    }

    FileSystem::GetInstance();
    SetFatalHook(&ThrowReport, nullptr);
    try
    {
        if (command == "create")
            return Create(argv[2], argv[3]);
        if (command == "list")
            return List(argv[2]);
        return Extract(argv[2], argv[3]);
    }
    catch (const std::exception&)
    {
        // A damaged or missing bundle: the report is on standard error.
        return kFailed;
    }
}
