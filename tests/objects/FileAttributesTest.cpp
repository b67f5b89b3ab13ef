/*
 * Checks how .attributes files in mounted bundles give attributes to the files below them. SetUp
 * writes a small game folder, mounts it as a bundle and builds the attribute table; each test then
 * queries it with GetFileAttribute or IsFileAttributeTrue, and TearDown unmounts and deletes the
 * folder. Tests that add files or links call BuildFileAttributes again before querying. The
 * expected values trace how entries in deeper folders override those from above.
 */
#include "objects/FileAttributes.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "files/PackedBundle.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// A game directory with .attributes files at several depths, mounted as the
// only bundle while the test runs.
class FileAttributes : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test processes out of each other's folder, and
        // remove_all clears one left by an earlier run that crashed.
        root = std::filesystem::temp_directory_path() /
               ("velk-attributes-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        Write("textures/Button.png", "");
        Write("textures/Panel.PNG", "");
        Write("textures/ui/Cursor.png", "");
        Write("textures/ui/big/Back.png", "");
        Write("Logo.png", "");
        // This root entry reaches every file, so any file without a deeper PixelAccess entry reads
        // "false".
        Write(".attributes", "# every texture of the game\n"
                             "* 'PixelAccess' false\n");
        // Names may be in single or double quotes, and the trailing "#" text is a comment:
        // Button.png reads "true". Missing.png names no file, and the cases expect it to keep the
        // root's "false".
        Write("textures/.attributes", "* \"MipMaps\" true\n"
                                      "Button.png 'PixelAccess' true   # hit tests read it\n"
                                      "Missing.png 'PixelAccess' true\n"
                                      "ui 'MipMaps' false\n");
        // Values are kept as written ("TRUE", "yes"), not normalised.
        Write("textures/ui/.attributes", "Cursor.png 'PixelAccess' TRUE\n"
                                         "big 'MipMaps' yes\n");
        // Mounting must come before the build, or the build sees none of these files.
        bundles->MountDirectory(root.string());
        Velk::BuildFileAttributes();
    }

    void TearDown() override
    {
        bundles->Unmount(root.string());
        // remove_all deletes the links that the last test makes, not the folders they point to.
        std::filesystem::remove_all(root);
    }

    void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::path full = root / path;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the mount.
        std::ofstream(full) << text;
    }

    std::filesystem::path root;
    Velk::BundleSystem* bundles = Velk::BundleSystem::GetInstance();
};

TEST_F(FileAttributes, DeeperAndLaterEntriesWin)
{
    struct
    {
        const char* path;
        const char* name;
        const char* value;
    } cases[] = {
        {"textures/Button.png", "PixelAccess", "true"},
        {"TEXTURES/button.dds", "pixelaccess", "true"},
        // A file's entry is for that file, not for others its name begins.
        {"textures/Button2.png", "PixelAccess", "false"},
        {"textures/uix/Other.png", "MipMaps", "true"},
        {"textures/Panel.png", "PixelAccess", "false"},
        {"Logo.png", "PixelAccess", "false"},
        {"textures/Panel.png", "MipMaps", "true"},
        {"textures/ui/Cursor.png", "MipMaps", "false"},
        {"textures/ui/Cursor.png", "PixelAccess", "TRUE"},
        {"textures/ui/big/Back.png", "MipMaps", "yes"},
        {"textures/Missing.png", "PixelAccess", "false"},
        {"Logo.png", "MipMaps", ""},
        {"Logo.png", "Unknown", ""},
    };
    // Button2.png does not match the "Button.png" entry, and uix/ does not match "ui", so both
    // fall back to outer entries. Logo.png at the root gets no MipMaps from textures/.attributes,
    // so it reads "", as an unknown name does. The second case expects lookups to ignore case and
    // the extension.
    for (const auto& c : cases)
        EXPECT_EQ(Velk::GetFileAttribute(c.path, c.name), c.value) << c.path << " " << c.name;
}

TEST_F(FileAttributes, TruthWithDefaults)
{
    EXPECT_TRUE(Velk::IsFileAttributeTrue("textures/ui/Cursor.png", "PixelAccess", false));
    // "yes" is not taken as true, and because a value exists the default true is not used.
    EXPECT_FALSE(Velk::IsFileAttributeTrue("textures/ui/big/Back.png", "MipMaps", true));
    // Logo.png has no MipMaps value, so both calls return their default.
    EXPECT_TRUE(Velk::IsFileAttributeTrue("Logo.png", "MipMaps", true));
    EXPECT_FALSE(Velk::IsFileAttributeTrue("Logo.png", "MipMaps", false));
}

TEST_F(FileAttributes, ReadFromPackedBundlesToo)
{
    const std::string package = (root / "extra.dat").string();
    {
        // The package lies inside root, so TearDown deletes it. The bundle closes at the end of
        // this block, so its files are written before MountPackage reads them.
        Velk::PackedBundle bundle(package, Velk::FILE_CREATE_ALWAYS);
        for (const auto& [name, text] :
             {std::pair<std::string, std::string>{"sprites/Hero.png", ""},
              {"sprites/.attributes", "Hero.png 'PixelAccess' true\n"}})
        {
            Velk::FileHandle file =
                bundle.OpenFile(name, Velk::FILE_CREATE_ALWAYS | Velk::FILE_CREATE_PATH);
            bundle.WriteFile(file, text.data(), static_cast<int32_t>(text.size()));
            bundle.CloseFile(file);
        }
    }
    bundles->MountPackage(package);
    // The table is rebuilt so that it includes the package's sprites/.attributes.
    Velk::BuildFileAttributes();
    EXPECT_EQ(Velk::GetFileAttribute("sprites/hero.png", "PixelAccess"), "true");
    bundles->Unmount(package);
}

// Links back to the game folder (two to ".", one to a parent) are listed but
// not walked into: the scan ends, and the attributes read as without them.
TEST_F(FileAttributes, LinksBackIntoTheGameFolderAreNotFollowed)
{
    std::filesystem::create_directory_symlink(".", root / "here");
    std::filesystem::create_directory_symlink(".", root / "again");
    // Seen from textures/ui, "../.." is root itself, so walking this link would start the scan
    // over.
    std::filesystem::create_directory_symlink("../..", root / "textures/ui/top");
    Velk::BuildFileAttributes();
    EXPECT_EQ(Velk::GetFileAttribute("textures/Button.png", "PixelAccess"), "true");
    EXPECT_EQ(Velk::GetFileAttribute("textures/ui/Cursor.png", "PixelAccess"), "TRUE");
    EXPECT_EQ(Velk::GetFileAttribute("Logo.png", "PixelAccess"), "false");
}

} // namespace
