// Game data is authored where letter case does not matter: every path
// operation finds an entry however its name is cased, and creates new
// entries inside the directories that already exist.
#include "files/FileSystem.hpp"

#include "FileTestSupport.hpp"
#include "platform/posix/PathCase.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace Velk;
using Names = std::vector<std::string>;

// Fixture that starts every test with one file, Data/Level1/Map.TXT holding "map", so each test
// can reach it through other spellings of the same path and check what ends up on disk.
class FileSystemCaseTest : public Testing::ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        fs = FileSystem::GetInstance();
        // Clears the thread's error code so that a code left behind by an earlier test cannot
        // satisfy a later GetLastError check.
        fs->SetLastError(FILE_ERROR_NONE);
        // Opened with 0x62, the flags that FileSystemTest shows creating every missing directory,
        // so Data and Level1 are made with exactly this case.
        FileHandle handle = fs->OpenFile("Data/Level1/Map.TXT", 0x62);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(fs->WriteFile(handle, "map", 3), 3);
        fs->CloseFile(handle);
    }

    // Lists through std::filesystem, which matches names byte for byte, so the result shows the
    // case really stored on disk; sorting removes any dependence on iteration order.
    Names Entries(const std::string& path)
    {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    FileSystem* fs = nullptr;
};

TEST_F(FileSystemCaseTest, AFileIsFoundHoweverItIsCased)
{
    EXPECT_EQ(ReadText("Data/Level1/Map.TXT"), "map");
    // Each spelling differs from the stored name only by case or by backslash separators, and
    // every one must reach the same three-byte file.
    for (const char* spelling :
         {"data/level1/map.txt", "DATA\\LEVEL1\\MAP.TXT", "Data/level1/Map.TXT"})
    {
        EXPECT_TRUE(fs->PathExists(spelling, FIND_FILE)) << spelling;
        EXPECT_EQ(fs->GetFileSize(spelling), 3) << spelling;
        FileHandle handle = fs->OpenFile(spelling, 0);
        ASSERT_NE(handle, nullptr) << spelling;
        char buffer[4] = {};
        EXPECT_EQ(fs->ReadFile(handle, buffer, 3), 3);
        EXPECT_EQ(std::string(buffer), "map");
        fs->CloseFile(handle);
    }
    EXPECT_TRUE(fs->PathExists("data/LEVEL1/", FIND_DIRECTORY));
    // Level2 exists in no case at all, so the lookup fails instead of matching some other
    // directory.
    EXPECT_FALSE(fs->PathExists("data/level2/map.txt", FIND_FILE_DIRECTORY));
    EXPECT_EQ(fs->OpenFile("data/level1/map.bin", 0), nullptr);
    // A failed open leaves NOT_FOUND in the thread's error code.
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
}

TEST_F(FileSystemCaseTest, ListingAMiscasedDirectory)
{
    WriteText("Data/Level1/Sub/File.txt", "");
    Names list;
    // "data" resolves to Data; the returned names are relative to it and keep the on-disk case of
    // every component.
    ASSERT_TRUE(fs->GetDirectoryContents(list, "data", FIND_FILE_DIRECTORY, true));
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (Names{"Level1", "Level1/Map.TXT", "Level1/Sub", "Level1/Sub/File.txt"}));
}

TEST_F(FileSystemCaseTest, NewEntriesLandInTheExistingDirectories)
{
    // The path resolves to the existing Data/Level1, so New.txt is made there rather than in a new
    // DATA/level1 tree; the missing last name keeps its case as given.
    FileHandle handle = fs->OpenFile("DATA/level1/New.txt", 0x22);
    ASSERT_NE(handle, nullptr);
    fs->CloseFile(handle);
    EXPECT_TRUE(fs->CreateDirectory("data/LEVEL1/Sub", false));
    // deep and er are both missing, so they are created with the case given, through the existing
    // Data/Level1.
    EXPECT_TRUE(fs->CreateDirectory("data/level1/deep/er", true));
    EXPECT_TRUE(fs->CopyFile("data/level1/map.txt", "DATA/Level1/Copy.txt", true));
    EXPECT_TRUE(fs->Rename("data/level1/copy.txt", "data/level1/sub/Moved.txt"));
    // "deep/ER" finds the er made just before, and the file lands beside no twin directory.
    handle = fs->OpenFile("data/level1/deep/ER/made.txt", 0x62);
    ASSERT_NE(handle, nullptr);
    fs->CloseFile(handle);

    // Exact listings prove that none of the miscased calls above created a second Data, Level1,
    // Sub or deep.
    EXPECT_EQ(Entries("."), Names{"Data"});
    EXPECT_EQ(Entries("Data"), Names{"Level1"});
    EXPECT_EQ(Entries("Data/Level1"), (Names{"Map.TXT", "New.txt", "Sub", "deep"}));
    EXPECT_EQ(Entries("Data/Level1/Sub"), Names{"Moved.txt"});
    EXPECT_EQ(Entries("Data/Level1/deep/er"), Names{"made.txt"});
    EXPECT_EQ(ReadText("Data/Level1/Sub/Moved.txt"), "map");
}

TEST_F(FileSystemCaseTest, AnExistingFileIsReplacedNotTwinned)
{
    // Opening the miscased name with 0x22 rewrites Map.TXT itself: the listing below still holds
    // only that one name.
    FileHandle handle = fs->OpenFile("data/level1/map.txt", 0x22);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fs->WriteFile(handle, "new", 3), 3);
    fs->CloseFile(handle);
    EXPECT_EQ(Entries("Data/Level1"), Names{"Map.TXT"});
    EXPECT_EQ(ReadText("Data/Level1/Map.TXT"), "new");

    // Creating a new file fails the same way it would with the exact name.
    EXPECT_EQ(fs->OpenFile("data/level1/MAP.txt", 0x10), nullptr);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_ALREADY_EXISTS);
    // The destination names the source file through another case, so with the third argument true
    // it counts as an existing file.
    EXPECT_FALSE(fs->CopyFile("Data/Level1/Map.TXT", "data/level1/map.txt", true));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_ALREADY_EXISTS);
    // An existing directory reached through DATA reports success and adds no twin.
    EXPECT_TRUE(fs->CreateDirectory("DATA", false));
    EXPECT_EQ(Entries("."), Names{"Data"});
}

TEST_F(FileSystemCaseTest, RemovingThroughAnyCase)
{
    // Deleting through the lowercase name removes Map.TXT, leaving Level1 empty.
    EXPECT_TRUE(fs->DeleteFile("data/level1/map.txt"));
    EXPECT_EQ(Entries("Data/Level1"), Names{});
    WriteText("Data/Level1/Again.txt", "");
    // A recursive removal through DATA takes the whole Data tree, including the file written just
    // before.
    EXPECT_TRUE(fs->RemoveDirectory("DATA", true));
    EXPECT_EQ(Entries("."), Names{});
}

TEST_F(FileSystemCaseTest, RenamingCanChangeTheCaseAlone)
{
    // Both names resolve to the same file, yet the rename still rewrites its case on disk rather
    // than failing as a move onto an existing file would.
    EXPECT_TRUE(fs->Rename("data/level1/map.txt", "Data/Level1/MAP.txt"));
    EXPECT_EQ(Entries("Data/Level1"), Names{"MAP.txt"});
    EXPECT_TRUE(fs->Rename("Data", "data"));
    EXPECT_EQ(Entries("."), Names{"data"});
}

TEST_F(FileSystemCaseTest, SettingTheCurrentDirectory)
{
    // GetCurrentDirectory reports the canonical path with a trailing slash, so the expectation is
    // built the same way.
    const std::string scratch = std::filesystem::canonical(directory).string() + "/";
    EXPECT_TRUE(fs->SetCurrentDirectory("data/LEVEL1"));
    // The stored case is reported, not the case that was passed in.
    EXPECT_EQ(fs->GetCurrentDirectory(), scratch + "Data/Level1/");
}

TEST_F(FileSystemCaseTest, ExactNamesWinThenTheFirstInByteOrder)
{
    WriteText("Twins/map.txt", "lower");
    WriteText("Twins/MAP.txt", "upper");
    WriteText("Twins/Map.Txt", "mixed");
    struct
    {
        const char* asked;
        const char* contents;
    } cases[] = {
        {"twins/map.txt", "lower"},
        {"twins/MAP.txt", "upper"},
        {"twins/Map.Txt", "mixed"},
        // "MAP.txt" < "Map.Txt" < "map.txt" in byte order.
        {"twins/map.TXT", "upper"},
    };
    // An exact name picks its own file; a spelling that matches none exactly takes the first
    // case-insensitive match in byte order, here "MAP.txt".
    for (const auto& c : cases)
    {
        FileHandle handle = fs->OpenFile(c.asked, 0);
        ASSERT_NE(handle, nullptr) << c.asked;
        // Eight bytes leave room for up to seven read bytes plus the terminating zero.
        char buffer[8] = {};
        fs->ReadFile(handle, buffer, 7);
        fs->CloseFile(handle);
        EXPECT_EQ(std::string(buffer), c.contents) << c.asked;
    }
}

TEST_F(FileSystemCaseTest, ResolvingAPath)
{
    struct
    {
        const char* given;
        const char* resolved;
    } cases[] = {
        {"data/level1/map.txt", "Data/Level1/Map.TXT"},
        // The rest of a path stays as given from its first missing component.
        {"data/LEVEL2/Map.txt", "Data/LEVEL2/Map.txt"},
        {"data/level1/", "Data/Level1/"},
        {"./data//level1", "./Data/Level1"},
        {"data/../DATA", "Data/../Data"},
        {"", ""},
    };
    // Repeated separators collapse, "." and ".." stay as they are, and a component after ".." is
    // matched against the disk again, so DATA becomes Data once more.
    for (const auto& c : cases)
        EXPECT_EQ(Posix::ResolvePathCase(c.given), c.resolved) << c.given;

    // The scratch prefix already exists with its real case and passes through unchanged; only the
    // components below it are corrected.
    const std::string absolute = directory.string() + "/data/level1/map.txt";
    EXPECT_EQ(Posix::ResolvePathCase(absolute), directory.string() + "/Data/Level1/Map.TXT");
}

TEST(PathCase, AsciiLettersOnlyAreFolded)
{
    EXPECT_TRUE(Posix::EqualsIgnoringAsciiCase("Map.TXT", "map.txt"));
    EXPECT_FALSE(Posix::EqualsIgnoringAsciiCase("map.txt", "map.tx"));
    // '[' and '{' differ by the same 32 as 'A' and 'a' but are not letters, so they must stay
    // unequal.
    EXPECT_FALSE(Posix::EqualsIgnoringAsciiCase("[", "{"));
    // UTF-8 letters outside ASCII keep their case.
    EXPECT_FALSE(Posix::EqualsIgnoringAsciiCase("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"));
    // Only the ASCII T differs here, so the strings are equal.
    EXPECT_TRUE(Posix::EqualsIgnoringAsciiCase("\xC3\xA9T\xC3\xA9", "\xC3\xA9t\xC3\xA9"));
}

} // namespace
