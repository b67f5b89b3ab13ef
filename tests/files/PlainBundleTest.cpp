// Plain bundles: paths resolved inside the root, refused when they would
// leave it, and every operation carried out by the file system.
#include "files/PlainBundle.hpp"

#include "BundleTestSupport.hpp"
#include "files/FileSystem.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using namespace Velk;
using Names = std::vector<std::string>;

// The root is the "game" folder, and secret.txt sits beside it rather than inside it, so a path
// that escapes the root could reach that file and be seen to do so.
class PlainBundleTest : public Testing::ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        root = (directory / "game").string();
        WriteText("game/a.txt", "inside");
        WriteText("game/sub/b.txt", "deeper");
        WriteText("secret.txt", "outside");
    }

    std::string root;
};

// Resolution yields root plus a path that starts with "/". A leading "/" or "/.." is clamped at
// the root, while a relative ".." that would climb out, or a "./" prefix (which normalisation
// keeps), is refused.
TEST_F(PlainBundleTest, PathsResolveInsideTheRoot)
{
    PlainBundle bundle(root);
    struct
    {
        const char* path;
        const char* resolved; // null: refused
    } cases[] = {
        {"a.txt", "/a.txt"},
        {"sub\\b.txt", "/sub/b.txt"},
        {"sub/../a.txt", "/a.txt"},
        {"/a.txt", "/a.txt"},
        {"/../secret.txt", "/secret.txt"},
        {"", "/"},
        {".", "/"},
        {"..", nullptr},
        {"../secret.txt", nullptr},
        {"sub/../../secret.txt", nullptr},
        {"./a.txt", nullptr},
        {".\\a.txt", nullptr},
        {"..a.txt", nullptr},
        // A colon is part of a name, never a drive that hides ".." from folding.
        {"slot:1.sav", "/slot:1.sav"},
        {"sub/../../secret.txt:", nullptr},
        {"x:/../../secret.txt", nullptr},
    };
    for (const auto& c : cases)
    {
        std::string absolute;
        const bool resolved = bundle.ResolvePath(c.path, absolute);
        EXPECT_EQ(resolved, c.resolved != nullptr) << c.path;
        // Both conditions are checked so that a row expected to be refused never builds a string
        // from a null pointer, even if resolution wrongly succeeds.
        if (resolved && c.resolved)
        {
            EXPECT_EQ(absolute, root + c.resolved) << c.path;
        }
    }
}

TEST_F(PlainBundleTest, RefusedPathsFindNothing)
{
    PlainBundle bundle(root);
    // The list starts non-empty so that the test can show a refused listing clears it rather than
    // leaving old entries.
    Names list = {"left over"};
    EXPECT_FALSE(bundle.PathExists("../secret.txt"));
    EXPECT_EQ(bundle.OpenFile("../secret.txt", FILE_OPEN_READ), nullptr);
    EXPECT_EQ(bundle.OpenFile("../escape.txt", FILE_CREATE_ALWAYS), nullptr);
    // A refused path reports size 0, unlike a missing file inside the root, which reports -1 (see
    // the next test).
    EXPECT_EQ(bundle.GetFileSize("../secret.txt"), 0);
    EXPECT_FALSE(bundle.GetDirectoryContents(list, ".."));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(bundle.CreateDirectory("../made"));
    EXPECT_FALSE(bundle.DeleteFile("../secret.txt"));
    EXPECT_FALSE(bundle.RemoveDirectory("..", true));
    // These checks look at the scratch folder outside the root and confirm that no refused call
    // touched it.
    EXPECT_TRUE(Exists("secret.txt"));
    EXPECT_FALSE(Exists("escape.txt"));
    EXPECT_FALSE(Exists("made"));
}

TEST_F(PlainBundleTest, OperationsReachTheFilesUnderTheRoot)
{
    PlainBundle bundle(root + "/");
    EXPECT_EQ(bundle.GetPath(), root + "/");
    // Upper-case names still find sub/b.txt, so lookups inside a plain bundle must ignore letter
    // case.
    EXPECT_TRUE(bundle.PathExists("SUB/B.TXT", FIND_FILE));
    EXPECT_EQ(bundle.GetFileSize("a.txt"), 6);
    EXPECT_EQ(bundle.GetFileSize("missing.txt"), -1);
    EXPECT_EQ(Testing::ReadThrough(bundle, "sub/b.txt"), "deeper");

    // FILE_CREATE_PATH also makes the missing "made" folder.
    FileHandle file = bundle.OpenFile("made/new.txt", FILE_CREATE_PATH);
    ASSERT_NE(file, nullptr);
    // The file system's own handle: the bundle keeps no table of its own.
    EXPECT_TRUE(FileSystem::GetInstance()->GetHandleTable().IsValid(file));
    EXPECT_FALSE(bundle.GetHandleTable().IsValid(file));
    EXPECT_EQ(bundle.WriteFile(file, "12345", 5), 5);
    // Seeking to offset 2 from the start and then cutting the file there leaves 2 bytes, "12" of
    // "12345".
    EXPECT_EQ(bundle.SeekFile(file, 2, 0), 2);
    EXPECT_TRUE(bundle.SetEndOfFile(file));
    EXPECT_EQ(bundle.GetFileSize(file), 2u);
    bundle.CloseFile(file);
    EXPECT_EQ(ReadText("game/made/new.txt"), "12");

    Names list;
    // A recursive listing from the root gives paths relative to it; sorting follows because no
    // order is promised.
    EXPECT_TRUE(bundle.GetDirectoryContents(list, "", FIND_FILE, true));
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (Names{"a.txt", "made/new.txt", "sub/b.txt"}));

    EXPECT_TRUE(bundle.DeleteFile("made/new.txt"));
    EXPECT_TRUE(bundle.RemoveDirectory("made"));
    EXPECT_TRUE(bundle.CreateDirectory("x/y", true));
    EXPECT_TRUE(Exists("game/x/y"));
    WriteText("source.txt", "copied in");
    EXPECT_TRUE(bundle.ImportFile("source.txt", "x/y/copy.txt"));
    EXPECT_EQ(ReadText("game/x/y/copy.txt"), "copied in");
}

} // namespace
