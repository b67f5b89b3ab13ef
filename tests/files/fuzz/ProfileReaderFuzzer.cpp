// libFuzzer target for the profile reader. Any bytes, stored as the player's
// profile file, are checked, loaded and, when whole, read as the application
// data the way a game reads it back: every step must end in a result code,
// an object or the engine's report, and a profile that loads must be exactly
// what its header says. Built with VELK_BUILD_FUZZERS (see README.md).
#include "core/VarManager.hpp"
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/Object.hpp"
#include "platform/posix/PosixPlatform.hpp"
#include "platform/posix/ProfileSystem.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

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

class FuzzProfiles : public Velk::Posix::ProfileSystem
{
};

FuzzProfiles& Profiles()
{
    static FuzzProfiles* profiles = []
    {
        // Files, locks and the profile folder come from the POSIX platform,
        // as in a game.
        Velk::Posix::InstallPlatform();
        const std::string folder = "/tmp/velk-profile-fuzz-" + std::to_string(::getpid());
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        Velk::VarManager* settings = Velk::VarManager::GetInstance();
        settings->SetString("CompanyName", "Fuzz");
        settings->SetString("ProductName", "Profile");
        settings->SetString("ProductVersion", "1");
        auto* made = new FuzzProfiles();
        // Saving once makes the profile's folders.
        Velk::MemoryStream seed("x", 1, 0);
        Check(made->SaveProfile(seed) == Velk::PROFILE_OK);
        return made;
    }();
    return *profiles;
}

uint32_t Word(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = (Velk::SetFatalHook(&ThrowReport, nullptr), true);
    (void)hooked;
    FuzzProfiles& profiles = Profiles();

    // The file as a player's disk might hold it.
    const std::string path = profiles.GetProfilePath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr);
    if (size > 0)
        Check(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    const int checked = profiles.CheckData();
    Check(checked == Velk::PROFILE_OK || checked == Velk::PROFILE_CORRUPTED);
    Velk::MemoryStream stream;
    stream.Write("old", 3);
    const int loaded = profiles.LoadProfile(stream);
    Check(loaded == Velk::PROFILE_OK || loaded == Velk::PROFILE_CORRUPTED);
    if (loaded != Velk::PROFILE_OK)
    {
        Check(stream.GetSize() == 0);
        return 0;
    }
    // A loaded profile is exactly its header and its data.
    Check(checked == Velk::PROFILE_OK);
    Check(size > 8 && uint64_t(Word(data + 4)) + 8 == size);
    Check(stream.GetSize() == int(size - 8) && stream.GetPosition() == 0);

    // Read back as the application data.
    try
    {
        if (!Velk::FindUnregisteredClass(stream).empty())
            return 0;
        Check(stream.GetPosition() == 0);
        Velk::ITextArchive archive(stream, std::string());
        std::unique_ptr<Velk::Object> object(Velk::ReadObjectFromArchive(archive));
    }
    catch (const Velk::Exception::Generic&)
    {
    }
    return 0;
}
