// The bundle system over real bundles: which bundle answers, which one takes
// writes, where handles go, merged listings, mounting and unmounting.
#include "files/BundleSystem.hpp"

#include "BundleTestSupport.hpp"
#include "files/FileSystem.hpp"
#include "files/PackedBundle.hpp"
#include "files/PlainBundle.hpp"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace Velk;
using testing::HasSubstr;
using Testing::PanicOf;
using Testing::ReadThrough;
using Names = std::vector<std::string>;

// A game as the runner mounts it: contents.dat, then the directory holding it.
class BundleSystemTest : public Testing::ScratchDirectoryTest
{
protected:
    // SetUp writes a package holding Main.lua, only-packed.txt and files under levels and
    // textures, and writes loose files next to it. Main.lua and levels then exist in both bundles,
    // so the text that comes back shows which bundle answered.
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        // The bundle system is one shared instance, so whatever a test mounts must be taken off
        // again in TearDown.
        bundles = BundleSystem::GetInstance();
        // Keep the trailing slash: GetPath of the mounted directory returns exactly this string,
        // and Unmount compares against it.
        game = directory.string() + "/";
        packed = game + "contents.dat";
        Testing::WritePackedBundle(packed, {{"Main.lua", "packed main"},
                                            {"only-packed.txt", "from the package"},
                                            {"levels/one.txt", "level one"},
                                            {"textures/a.png", "png"}});
        WriteText("Main.lua", "loose main");
        WriteText("only-loose.txt", "from the directory");
        WriteText("levels/two.txt", "level two");
    }

    void TearDown() override
    {
        // Unmounts each bundle by its own path and clears the path for writing. The next test then
        // starts with nothing mounted, and its writes go to its newest bundle.
        for (Bundle* bundle : bundles->GetBundles())
            bundles->Unmount(bundle->GetPath());
        bundles->SetBundlePathForWriting("");
        ScratchDirectoryTest::TearDown();
    }

    void MountGame()
    {
        // The directory is mounted last, so it is the newest bundle: it answers first and, while
        // no path for writing is set, it takes writes.
        bundles->MountPackage(packed, FILE_OPEN_READ);
        bundles->MountDirectory(game);
    }

    BundleSystem* bundles = nullptr;
    std::string game;
    std::string packed;
};

TEST_F(BundleSystemTest, NewestBundleAnswersFirst)
{
    MountGame();
    // Main.lua exists in both bundles and the loose copy wins. Names match in any case, so
    // Textures/A.PNG finds textures/a.png in the package.
    EXPECT_EQ(ReadThrough(*bundles, "Main.lua"), "loose main");
    EXPECT_EQ(ReadThrough(*bundles, "only-packed.txt"), "from the package");
    EXPECT_EQ(ReadThrough(*bundles, "only-loose.txt"), "from the directory");
    EXPECT_EQ(ReadThrough(*bundles, "Textures/A.PNG"), "png");
    EXPECT_EQ(ReadThrough(*bundles, "absent.txt"), "<missing>");
    // Sizes come from the bundle that answers: "loose main" is 10 bytes and "from the package" is
    // 16. A directory has no size and gives -1, as a missing file does.
    EXPECT_EQ(bundles->GetFileSize("Main.lua"), 10);
    EXPECT_EQ(bundles->GetFileSize("only-packed.txt"), 16);
    EXPECT_EQ(bundles->GetFileSize("absent.txt"), -1);
    EXPECT_EQ(bundles->GetFileSize("levels"), -1);
    EXPECT_TRUE(bundles->PathExists("levels/one.txt", FIND_FILE));
    EXPECT_TRUE(bundles->PathExists("textures", FIND_DIRECTORY));
    EXPECT_FALSE(bundles->PathExists("textures", FIND_FILE));
    EXPECT_TRUE(DoesPathExist("LEVELS/TWO.TXT"));
    EXPECT_FALSE(DoesPathExist("../contents.dat"));

    // Unmounted, the loose file no longer hides the packed one. Paths match
    // once normalised, byte for byte.
    bundles->Unmount(directory.string());
    // Without its trailing slash the path is not the mounted one, so nothing is removed.
    // "/levels/..\\" reduces back to game and does unmount the directory.
    EXPECT_EQ(ReadThrough(*bundles, "Main.lua"), "loose main");
    bundles->Unmount(directory.string() + "/levels/..\\");
    EXPECT_EQ(ReadThrough(*bundles, "Main.lua"), "packed main");
    EXPECT_FALSE(bundles->PathExists("only-loose.txt"));
}

TEST_F(BundleSystemTest, ListingsMergeIntoOneSortedList)
{
    MountGame();
    Names list = {"left over"};
    EXPECT_TRUE(bundles->GetDirectoryContents(list, "", FIND_FILE_DIRECTORY, true));
    // The list starts non-empty to show that it is replaced, not appended to. Both bundles merge
    // without duplicates (Main.lua and levels appear once) in byte order, so Main.lua sorts before
    // contents.dat. The true flag adds nested paths such as levels/one.txt.
    EXPECT_EQ(list, (Names{"Main.lua", "contents.dat", "levels", "levels/one.txt", "levels/two.txt",
                           "only-loose.txt", "only-packed.txt", "textures", "textures/a.png"}));
    // one.txt comes from the package and two.txt from the directory.
    EXPECT_TRUE(bundles->GetDirectoryContents(list, "levels", FIND_FILE));
    EXPECT_EQ(list, (Names{"one.txt", "two.txt"}));

    // The package lists it, the directory cannot: false, with what was found.
    EXPECT_FALSE(bundles->GetDirectoryContents(list, "textures"));
    EXPECT_EQ(list, (Names{"a.png"}));
}

TEST_F(BundleSystemTest, WritesGoToTheBundleForWriting)
{
    // Three bundles, newest last: the game directory, a newly created saves.dat package, and the
    // levels directory.
    bundles->MountDirectory(game);
    bundles->MountPackage(game + "saves.dat", FILE_CREATE_ALWAYS);
    bundles->MountDirectory(game + "levels");
    struct
    {
        const char* stored;
        const char* lands; // where "out.txt" ends up; null: nowhere
    } cases[] = {
        {"", "levels/out.txt"},
        {"saves.dat", "saves.dat"},
        {"./levels/../", "out.txt"},
        {"elsewhere", nullptr},
    };
    // An empty stored path means none is set, so the newest bundle, levels, takes out.txt.
    // "./levels/../" reduces to game and picks the root directory. "elsewhere" is not mounted, so
    // both the open and CreateDirectory fail.
    for (const auto& c : cases)
    {
        // The getter returns the path as it was given, without reducing it.
        bundles->SetBundlePathForWriting(c.stored[0] ? game + c.stored : "");
        EXPECT_EQ(bundles->GetBundlePathForWriting(), c.stored[0] ? game + c.stored : "");
        FileHandle file = bundles->OpenFile("out.txt", FILE_CREATE_ALWAYS);
        EXPECT_EQ(file != nullptr, c.lands != nullptr) << c.stored;
        EXPECT_EQ(bundles->CreateDirectory("made"), c.lands != nullptr) << c.stored;
        if (!file)
            continue;
        EXPECT_EQ(bundles->WriteFile(file, "written", 7), 7);
        bundles->CloseFile(file);
        // The package's out.txt and made are kept for the check after the loop. Loose copies are
        // deleted through the bundle system, which again targets the bundle for writing.
        if (std::string(c.lands) != "saves.dat")
        {
            EXPECT_EQ(ReadText(c.lands), "written") << c.stored;
            EXPECT_TRUE(bundles->DeleteFile("out.txt"));
            EXPECT_TRUE(bundles->RemoveDirectory("made"));
        }
    }

    // The package's directory reaches its file when it is unmounted.
    bundles->Unmount(game + "saves.dat");
    // This bundle is opened read-only and apart from the bundle system, so it sees only what the
    // unmount wrote to the file.
    PackedBundle saves(game + "saves.dat", FILE_OPEN_READ);
    EXPECT_EQ(ReadThrough(saves, "out.txt"), "written");
    EXPECT_TRUE(saves.PathExists("made", FIND_DIRECTORY));
}

TEST_F(BundleSystemTest, NothingToWriteToWhenNothingIsMounted)
{
    // With no bundle mounted every request fails, even for Main.lua, which Exists shows is on
    // disk.
    EXPECT_EQ(bundles->OpenFile("x.txt", FILE_CREATE_ALWAYS), nullptr);
    EXPECT_EQ(bundles->OpenFile("Main.lua", FILE_OPEN_READ), nullptr);
    EXPECT_FALSE(bundles->CreateDirectory("x"));
    EXPECT_FALSE(bundles->DeleteFile("Main.lua"));
    EXPECT_FALSE(bundles->RemoveDirectory("levels"));
    EXPECT_FALSE(bundles->PathExists(""));
    Names list = {"left over"};
    // An empty listing still returns true and clears the left-over entry.
    EXPECT_TRUE(bundles->GetDirectoryContents(list, ""));
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(Exists("Main.lua"));
}

TEST_F(BundleSystemTest, EveryRequestThatMayCreateAFileGoesToTheBundleForWriting)
{
    MountGame();
    // Found only in the read-only package, but asked with create flags: the
    // loose directory takes it.
    for (uint32_t flags : {uint32_t(FILE_OPEN_WRITE | FILE_CREATE), uint32_t(FILE_CREATE_ALWAYS),
                           uint32_t(FILE_CREATE_PATH)})
    {
        // Each flag set carries a create bit, so the directory, as the bundle for writing, makes a
        // loose file instead of the package's copy being opened.
        FileHandle file = bundles->OpenFile("only-packed.txt", flags);
        ASSERT_NE(file, nullptr) << flags;
        bundles->CloseFile(file);
        EXPECT_TRUE(Exists("only-packed.txt")) << flags;
        // Removing the loose copy leaves only-packed.txt in the package alone for the next flag
        // set.
        std::filesystem::remove("only-packed.txt");
    }
    // FILE_CREATE_PATH also creates the missing new and new/deep directories.
    FileHandle file = bundles->OpenFile("new/deep/file.txt", FILE_CREATE_PATH);
    ASSERT_NE(file, nullptr);
    bundles->CloseFile(file);
    EXPECT_TRUE(Exists("new/deep/file.txt"));
}

TEST_F(BundleSystemTest, HandlesGoToTheBundleThatOpenedThem)
{
    MountGame();
    // levels/one.txt exists only in the package and levels/two.txt only in the directory, so the
    // two handles belong to different bundles.
    FileHandle fromPackage = bundles->OpenFile("levels/one.txt", FILE_OPEN_READ);
    FileHandle fromDirectory = bundles->OpenFile("levels/two.txt", FILE_OPEN_READ);
    ASSERT_NE(fromPackage, nullptr);
    ASSERT_NE(fromDirectory, nullptr);
    char a[16] = {}, b[16] = {};
    EXPECT_EQ(bundles->ReadFile(fromPackage, a, 5), 5);
    EXPECT_EQ(bundles->ReadFile(fromDirectory, b, 5), 5);
    // Origin 2 counts from the end: the 9 bytes of "level one" minus 3 give position 6, so the
    // next read takes "one" and a becomes "levelone".
    EXPECT_EQ(bundles->SeekFile(fromPackage, -3, 2), 6);
    EXPECT_EQ(bundles->ReadFile(fromPackage, a + 5, 16), 3);
    // The directory handle is still at 5, so the 4 bytes " two" remain.
    EXPECT_EQ(bundles->ReadFile(fromDirectory, b + 5, 16), 4);
    EXPECT_EQ(std::string(a), "levelone");
    EXPECT_EQ(std::string(b), "level two");
    EXPECT_TRUE(bundles->IsFileAtEof(fromPackage));
    EXPECT_EQ(bundles->GetFileSize(fromPackage), 9u);
    EXPECT_EQ(bundles->GetFileSize(fromDirectory), 9u);
    bundles->CloseFile(fromPackage);
    bundles->CloseFile(fromDirectory);
    bundles->CloseFile(nullptr);

    // A closed handle, or one the bundle system never gave out, is reported
    // before anything reads it.
    FileHandle own = FileSystem::GetInstance()->OpenFile("Main.lua", FILE_OPEN_READ);
    char byte;
    // own comes from FileSystem and was never handed out by the bundle system, so it is closed
    // through FileSystem at the end.
    EXPECT_THAT(PanicOf([&] { bundles->ReadFile(fromPackage, &byte, 1); }),
                HasSubstr("Velk::BundleSystem.ReadFile(): file handle is wrong or file is not "
                          "opened"));
    EXPECT_THAT(PanicOf([&] { bundles->CloseFile(fromDirectory); }),
                HasSubstr("Velk::BundleSystem.CloseFile(): file handle is wrong or file is not "
                          "opened"));
    EXPECT_THAT(PanicOf([&] { bundles->SeekFile(own, 0, 0); }),
                HasSubstr("Velk::BundleSystem.SeekFile(): file handle is wrong or file is not "
                          "opened"));
    FileSystem::GetInstance()->CloseFile(own);
}

TEST_F(BundleSystemTest, UnmountRemovesEveryBundleOfThePath)
{
    bundles->MountPackage(packed);
    bundles->MountDirectory(game);
    // A different spelling of the same package mounts it a second time, which makes three bundles.
    bundles->MountPackage(game + "./levels/../contents.dat");
    ASSERT_EQ(bundles->GetBundles().size(), 3u);
    // Opening keeps nothing alive: the package closes the handle itself.
    FileHandle file = bundles->OpenFile("only-packed.txt", FILE_OPEN_READ);
    ASSERT_NE(file, nullptr);
    // Both package entries reduce to packed, so one call removes both and leaves the directory.
    bundles->Unmount(packed);
    ASSERT_EQ(bundles->GetBundles().size(), 1u);
    EXPECT_EQ(bundles->GetBundles()[0]->GetPath(), game);
    EXPECT_FALSE(bundles->PathExists("only-packed.txt"));
    // Unmounting a path that is not mounted changes nothing.
    bundles->Unmount(game + "elsewhere");
    EXPECT_EQ(bundles->GetBundles().size(), 1u);
}

TEST_F(BundleSystemTest, ImportedFilesLandInTheBundleForWriting)
{
    bundles->MountDirectory(game);
    // new.dat is newest, so with no path for writing set it receives the import.
    bundles->MountPackage(game + "new.dat", FILE_CREATE);
    WriteText("source.bin", std::string("\0\1\2\3", 4));
    EXPECT_TRUE(bundles->ImportFile("source.bin", "copy.bin"));
    EXPECT_FALSE(bundles->ImportFile("absent.bin", "copy2.bin"));
    // The copy reads back through the bundles, zero byte included, but no loose file exists, so it
    // landed in the package.
    EXPECT_EQ(ReadThrough(*bundles, "copy.bin"), std::string("\0\1\2\3", 4));
    EXPECT_FALSE(Exists("copy.bin"));
}

TEST_F(BundleSystemTest, DamagedPackageIsNotMounted)
{
    WriteText("broken.dat", "this is not a bundle, only some text");
    // The text fails the package's signature check, and the panic leaves no bundle mounted.
    EXPECT_THAT(PanicOf([&] { bundles->MountPackage(game + "broken.dat"); }),
                HasSubstr("Invalid bundle signature"));
    EXPECT_TRUE(bundles->GetBundles().empty());
}

// The failure path writes the directory of every bundle mounted for writing,
// so what a game saved before a failure is in its bundle after the process
// ended without closing anything.
TEST_F(BundleSystemTest, FailurePathKeepsWhatWasWrittenToPackedBundles)
{
    bundles->MountDirectory(game);
    // The existing package is opened for writing and is newest, so it takes the new file; the ':'
    // in the name reads back as it was given.
    bundles->MountPackage(packed, FILE_OPEN_WRITE);
    FileHandle file = bundles->OpenFile("saves/slot:1.sav", FILE_CREATE_ALWAYS | FILE_CREATE_PATH);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(bundles->WriteFile(file, "progress", 8), 8);
    bundles->CloseFile(file);

    // Writes the package's directory without unmounting, so copying the file now captures what a
    // process ending here would leave behind.
    EXPECT_TRUE(bundles->WriteDirectories());
    std::filesystem::copy_file(packed, game + "after-failure.dat");
    PackedBundle afterFailure(game + "after-failure.dat", FILE_OPEN_READ);
    EXPECT_EQ(ReadThrough(afterFailure, "saves/slot:1.sav"), "progress");
    EXPECT_EQ(ReadThrough(afterFailure, "levels/one.txt"), "level one");
}

} // namespace
