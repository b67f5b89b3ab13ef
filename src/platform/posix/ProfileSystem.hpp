// Player profiles in the user's data folder: $XDG_DATA_HOME, or
// ~/.local/share when that is not set, made when missing. The file of a
// product is <data folder><CompanyName>/<ProductName>/Profile_<ProductVersion>.dat,
// named by the settings variables.
//
// Reading and deleting go through the engine's file system. Saving writes a
// new file beside the old one, flushes it to the disk and renames it over the
// old one, so the profile on disk is always either the previous one or the
// new one whole, even when the process dies half way. The file gets the
// user's usual permissions; nothing else is granted.
#pragma once

#include "files/ProfileSystem.hpp"

namespace Velk::Posix
{

class ProfileSystem : public Velk::ProfileSystem
{
public:
    ~ProfileSystem() override;

    std::string GetProfilePath() override;
    int CheckData() override;
    int CheckFreeSpace() override;
    void DeleteProfile() override;
    int LoadProfile(Stream& stream) override;
    int SaveProfile(Stream& stream) override;

    // The data folder, ending with "/"; empty when it could not be found or
    // made.
    const std::string& GetDataFolder() const { return dataFolder; }

    // The file a save by the process writes before it takes the profile's
    // place: hidden, beside the profile, named after it and the process.
    static std::string GetTemporaryPath(const std::string& profilePath, int processId);

protected:
    // Finds the data folder, once.
    ProfileSystem();

private:
    // GetProfilePath, whichever class gives it, kept for DeleteProfile.
    std::string ComputePath();
    // Checks the profile file at path and writes its data to into (when
    // given) as it reads: PROFILE_OK, PROFILE_CORRUPTED, or -1 when the file
    // cannot be opened. With exactLength the file ends right after the data.
    int ReadProfileData(const std::string& path, bool exactLength, Stream* into);
    // Writes header and data to the temporary file and renames it over the
    // profile; false when anything failed, with the temporary file removed.
    bool WriteProfileFile(const std::string& path, const std::string& data);

    std::string dataFolder;
    bool dataFolderFound = false;
    // As last computed by an operation.
    std::string profilePath;
};

} // namespace Velk::Posix
