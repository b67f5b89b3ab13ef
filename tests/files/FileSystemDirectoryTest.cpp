// Path operations of the file system: existence, listing, directories,
// copy, rename, delete and the working and executable directories.
#include "files/FileSystem.hpp"

#include "FileTestSupport.hpp"
#include "files/PathUtils.hpp"
#include "platform/posix/FileSystem.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace Velk;
using Names = std::vector<std::string>;

// Tests create entries with relative std::filesystem paths and reach them through the file system
// with the same relative paths, so both act on the one scratch directory.
class FileSystemDirectoryTest : public Testing::ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        fs = FileSystem::GetInstance();
        fs->SetLastError(FILE_ERROR_NONE);
    }

    // Seeds the list with "left over", which no expectation contains, so every call, failed ones
    // included, must leave only what it listed; the return value goes to listed.
    Names List(const std::string& path, int mode, bool recursive)
    {
        Names list = {"left over"};
        listed = fs->GetDirectoryContents(list, path, mode, recursive);
        std::sort(list.begin(), list.end());
        return list;
    }

    FileSystem* fs = nullptr;
    // Result of the most recent GetDirectoryContents call made through List.
    bool listed = false;
};

TEST_F(FileSystemDirectoryTest, PathExistsByKind)
{
    WriteText("file.txt", "x");
    std::filesystem::create_directory("dir");
    // A trailing slash or backslash still finds a directory, while the empty path and a path
    // continuing through a file are missing for every kind.
    struct
    {
        const char* path;
        int kind;
        bool exists;
    } cases[] = {
        {"file.txt", FIND_FILE, true},           {"file.txt", FIND_DIRECTORY, false},
        {"file.txt", FIND_FILE_DIRECTORY, true}, {"dir", FIND_FILE, false},
        {"dir", FIND_DIRECTORY, true},           {"dir/", FIND_FILE_DIRECTORY, true},
        {"dir\\", FIND_DIRECTORY, true},         {"missing", FIND_FILE_DIRECTORY, false},
        {"", FIND_FILE_DIRECTORY, false},        {"file.txt/x", FIND_FILE_DIRECTORY, false},
    };
    for (const auto& c : cases)
    {
        // A missing path says so without touching the thread's code.
        fs->SetLastError(FILE_ERROR_CANCELED);
        EXPECT_EQ(fs->PathExists(c.path, c.kind), c.exists) << c.path << " kind " << c.kind;
        EXPECT_EQ(fs->GetLastError(), FILE_ERROR_CANCELED) << c.path;
    }
}

// Symbolic links to directories are listed and entered like directories, and any name starting
// with a dot is skipped along with everything under it, at any depth.
TEST_F(FileSystemDirectoryTest, ListingFollowsModeAndRecursionAndSkipsHiddenEntries)
{
    WriteText("top.txt", "");
    WriteText("sub/file.txt", "");
    WriteText("sub/deeper/x.bin", "");
    WriteText(".hidden", "");
    WriteText(".hiddendir/inner.txt", "");
    WriteText("sub/.git/config", "");
    // The link is created at the top of the scratch directory and leads to sub/deeper, so its
    // contents appear a second time under "linked".
    std::filesystem::create_directory_symlink("sub/deeper", "linked");

    struct
    {
        int mode;
        bool recursive;
        Names expected;
    } cases[] = {
        {FIND_FILE_DIRECTORY,
         true,
         {"linked", "linked/x.bin", "sub", "sub/deeper", "sub/deeper/x.bin", "sub/file.txt",
          "top.txt"}},
        {FIND_FILE, true, {"linked/x.bin", "sub/deeper/x.bin", "sub/file.txt", "top.txt"}},
        {FIND_DIRECTORY, true, {"linked", "sub", "sub/deeper"}},
        {FIND_FILE_DIRECTORY, false, {"linked", "sub", "top.txt"}},
        {FIND_FILE, false, {"top.txt"}},
        {FIND_DIRECTORY, false, {"linked", "sub"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(List(".", c.mode, c.recursive), c.expected)
            << "mode " << c.mode << " recursive " << c.recursive;
        EXPECT_TRUE(listed);
    }
    // Names are relative to the listed directory, however it is spelled.
    EXPECT_EQ(List(directory.string() + "/sub/", FIND_FILE_DIRECTORY, true),
              (Names{"deeper", "deeper/x.bin", "file.txt"}));
    // Backslash separators work in the listed path too, and the non-recursive file listing leaves
    // out the directories.
    EXPECT_EQ(List("sub\\deeper", FIND_FILE, false), Names{"x.bin"});
}

// A missing path, a file and the empty path all fail the same way, with NOT_FOUND and with the
// seeded name removed.
TEST_F(FileSystemDirectoryTest, ListingSomethingThatIsNoDirectoryFails)
{
    WriteText("file.txt", "");
    for (const char* path : {"missing", "file.txt", ""})
    {
        fs->SetLastError(FILE_ERROR_NONE);
        EXPECT_EQ(List(path, FIND_FILE_DIRECTORY, false), Names{}) << path;
        EXPECT_FALSE(listed) << path;
        EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND) << path;
    }
}

TEST_F(FileSystemDirectoryTest, CreateDirectory)
{
    std::filesystem::create_directory("existing");
    WriteText("plain.txt", "x");

    // An existing directory counts as success.
    EXPECT_TRUE(fs->CreateDirectory("existing", false));
    EXPECT_TRUE(fs->CreateDirectory("new", false));
    EXPECT_TRUE(std::filesystem::is_directory("new"));

    // Without recursion a missing parent fails the call, and no part of the path is made.
    EXPECT_FALSE(fs->CreateDirectory("a/b/c", false));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
    EXPECT_FALSE(Exists("a"));

    // Recursion makes every missing level, from backslash-separated and from absolute paths with a
    // trailing slash alike.
    EXPECT_TRUE(fs->CreateDirectory("a\\b\\c", true));
    EXPECT_TRUE(std::filesystem::is_directory("a/b/c"));
    EXPECT_TRUE(fs->CreateDirectory(directory.string() + "/x/y/", true));
    EXPECT_TRUE(std::filesystem::is_directory("x/y"));

    // A file of that name is not a directory: no success is reported.
    fs->SetLastError(FILE_ERROR_NONE);
    // A file already holding the name gives ALREADY_EXISTS, while a directory below a file gives
    // NOT_FOUND, since its parent is no directory.
    EXPECT_FALSE(fs->CreateDirectory("plain.txt", true));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(fs->CreateDirectory("plain.txt/inner", true));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
}

TEST_F(FileSystemDirectoryTest, RemoveDirectory)
{
    WriteText("full/a.txt", "");
    WriteText("full/.hidden", "");
    WriteText("full/sub/b.txt", "");
    WriteText("full/sub/read-only.txt", "");
    // Only the owner may read this file; the recursive removal below still has to remove it.
    std::filesystem::permissions("full/sub/read-only.txt", std::filesystem::perms::owner_read);
    WriteText("outside/keep.txt", "kept");
    // The link target is relative to full/sub, so it leads to the scratch directory's outside
    // folder.
    std::filesystem::create_directory_symlink("../../outside", "full/sub/link");
    std::filesystem::create_directory("empty");

    EXPECT_TRUE(fs->RemoveDirectory("empty", false));
    EXPECT_FALSE(Exists("empty"));

    // A non-recursive removal of a directory with contents fails with NOT_EMPTY and removes none
    // of them.
    EXPECT_FALSE(fs->RemoveDirectory("full", false));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_EMPTY);
    EXPECT_TRUE(Exists("full/a.txt"));

    EXPECT_TRUE(fs->RemoveDirectory("full", true));
    EXPECT_FALSE(Exists("full"));
    // The link went, not what it pointed at.
    EXPECT_EQ(ReadText("outside/keep.txt"), "kept");

    fs->SetLastError(FILE_ERROR_NONE);
    // Even with recursion a missing directory reports NOT_FOUND.
    EXPECT_FALSE(fs->RemoveDirectory("missing", true));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
}

// Removing a link to a directory removes the link, recursive or not; what it
// leads to stays whole.
TEST_F(FileSystemDirectoryTest, RemovingALinkKeepsWhatItLeadsTo)
{
    WriteText("target/keep.txt", "kept");
    WriteText("target/sub/deeper.txt", "kept too");
    // Plain, with a trailing slash and miscased, each both with and without recursion.
    for (const char* given : {"link", "link/", "LINK"})
    {
        for (bool recursive : {false, true})
        {
            // Recreated on every pass because the pass before removed it.
            std::filesystem::create_directory_symlink("target", "link");
            EXPECT_TRUE(fs->RemoveDirectory(given, recursive)) << given << " " << recursive;
            EXPECT_FALSE(std::filesystem::is_symlink("link")) << given << " " << recursive;
            // Clears a link that a failed pass might have left, so the next
            // create_directory_symlink does not fail on it.
            std::filesystem::remove("link");
            EXPECT_EQ(ReadText("target/keep.txt"), "kept") << given << " " << recursive;
            EXPECT_EQ(ReadText("target/sub/deeper.txt"), "kept too") << given;
        }
    }
}

// Links back into a directory on the walk are listed once and not entered:
// a folder holding links to "." and to its parent is listed at once.
TEST_F(FileSystemDirectoryTest, RecursiveListingDoesNotFollowLinksIntoItsOwnWalk)
{
    WriteText("game/a.txt", "");
    WriteText("game/sub/b.txt", "");
    WriteText("elsewhere/c.txt", "");
    // here and again lead to game itself and sub/up leads back to game, so following any of them
    // would list the walk again without end; away leads outside it.
    std::filesystem::create_directory_symlink(".", "game/here");
    std::filesystem::create_directory_symlink(".", "game/again");
    std::filesystem::create_directory_symlink("..", "game/sub/up");
    std::filesystem::create_directory_symlink("../elsewhere", "game/away");
    // The links into the walk appear once as names, while away is entered because its target lies
    // outside the walk.
    EXPECT_EQ(
        List("game", FIND_FILE_DIRECTORY, true),
        (Names{"a.txt", "again", "away", "away/c.txt", "here", "sub", "sub/b.txt", "sub/up"}));
    EXPECT_TRUE(listed);
}

TEST_F(FileSystemDirectoryTest, DeleteFile)
{
    WriteText("doomed.txt", "x");
    EXPECT_TRUE(fs->DeleteFile("doomed.txt"));
    EXPECT_FALSE(Exists("doomed.txt"));
    // A second delete finds nothing and reports NOT_FOUND.
    EXPECT_FALSE(fs->DeleteFile("doomed.txt"));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
}

TEST_F(FileSystemDirectoryTest, CopyFile)
{
    WriteText("source.txt", "source text");
    WriteText("other.txt", "other text");

    EXPECT_TRUE(fs->CopyFile("source.txt", "copy.txt", true));
    EXPECT_EQ(ReadText("copy.txt"), "source text");

    // With the third argument true an existing destination is refused and kept as it was; with
    // false it is overwritten.
    EXPECT_FALSE(fs->CopyFile("source.txt", "other.txt", true));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadText("other.txt"), "other text");

    EXPECT_TRUE(fs->CopyFile("source.txt", "other.txt", false));
    EXPECT_EQ(ReadText("other.txt"), "source text");

    fs->SetLastError(FILE_ERROR_NONE);
    // A missing source fails before any destination file is created.
    EXPECT_FALSE(fs->CopyFile("missing.txt", "copy2.txt", false));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
    EXPECT_FALSE(Exists("copy2.txt"));

    // A copy onto itself must not destroy the file.
    EXPECT_FALSE(fs->CopyFile("source.txt", "./source.txt", false));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText("source.txt"), "source text");

    // Bigger than one copy buffer.
    std::string big(200000, 'q');
    // A single distinct byte deep inside the data catches a chunk that is lost, repeated or
    // written at the wrong offset.
    big[123456] = 'Z';
    WriteText("big.bin", big);
    EXPECT_TRUE(fs->CopyFile("big.bin", "big-copy.bin", false));
    EXPECT_EQ(ReadText("big-copy.bin"), big);
}

TEST_F(FileSystemDirectoryTest, Rename)
{
    WriteText("old.txt", "moving");
    WriteText("target.txt", "stays");
    std::filesystem::create_directory("dir");

    // Rename moves a file into another directory and also renames whole directories.
    EXPECT_TRUE(fs->Rename("old.txt", "dir/new.txt"));
    EXPECT_FALSE(Exists("old.txt"));
    EXPECT_EQ(ReadText("dir/new.txt"), "moving");

    EXPECT_TRUE(fs->Rename("dir", "renamed"));
    EXPECT_EQ(ReadText("renamed/new.txt"), "moving");

    // A move never lands on an existing file.
    EXPECT_FALSE(fs->Rename("renamed/new.txt", "target.txt"));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_ALREADY_EXISTS);
    EXPECT_EQ(ReadText("target.txt"), "stays");
    EXPECT_EQ(ReadText("renamed/new.txt"), "moving");

    fs->SetLastError(FILE_ERROR_NONE);
    EXPECT_FALSE(fs->Rename("missing.txt", "somewhere.txt"));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
}

TEST_F(FileSystemDirectoryTest, CurrentDirectoryAndFullPaths)
{
    const std::string scratch = std::filesystem::canonical(directory).string() + "/";
    std::filesystem::create_directory("inner");

    EXPECT_EQ(fs->GetCurrentDirectory(), scratch);
    EXPECT_TRUE(fs->SetCurrentDirectory("inner"));
    EXPECT_EQ(fs->GetCurrentDirectory(), scratch + "inner/");
    // ".." returns to the scratch directory; the failed change below leaves it there.
    EXPECT_TRUE(fs->SetCurrentDirectory(".."));
    EXPECT_FALSE(fs->SetCurrentDirectory("missing"));
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
    EXPECT_EQ(fs->GetCurrentDirectory(), scratch);

    // GetFullPath is reached only through the POSIX class.
    auto* posix = dynamic_cast<Posix::FileSystem*>(fs);
    ASSERT_NE(posix, nullptr);
    struct
    {
        std::string path;
        std::string full;
    } cases[] = {
        {"a/../b.txt", scratch + "b.txt"},
        {"file", scratch + "file"},
        {"", scratch},
        {"/usr/./lib/../bin", "/usr/bin"},
        {"\\tmp\\x", "/tmp/x"},
        {"c:\\dir\\..\\f", scratch + "c:/f"},
    };
    // Relative paths are joined to the current directory, "." and ".." are folded away,
    // backslashes become '/', a leading backslash makes the path absolute, and "c:" is only an
    // ordinary relative name.
    for (const auto& c : cases)
        EXPECT_EQ(posix->GetFullPath(c.path), c.full) << c.path;
}

TEST_F(FileSystemDirectoryTest, BinaryDirectoryHoldsTheRunningProgram)
{
    const std::string binary = fs->GetBinaryDirectory();
    ASSERT_FALSE(binary.empty());
    EXPECT_EQ(binary.back(), '/');
    // The directory ends in '/', and joined with the executable's file name it gives the path that
    // Linux reports through /proc/self/exe.
    EXPECT_EQ(binary + ExtractFileFullName(std::filesystem::read_symlink("/proc/self/exe")),
              std::filesystem::read_symlink("/proc/self/exe").string());
}

} // namespace
