// Packed bundles on real files: the bytes of the format, lookups, reads,
// writes, directories, the misuse reports and closing.
#include "files/PackedBundle.hpp"

#include "BundleTestSupport.hpp"
#include "files/FileSystem.hpp"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Velk;
using Testing::BundleContent;
using testing::HasSubstr;
using Testing::PanicOf;
using Testing::ReadThrough;
using Names = std::vector<std::string>;

// The bundle of tests/data/bundles/small.dat, made through the engine.
const BundleContent kSmall = {{"a.txt", "hello"}, {"d/", ""}, {"d/b.txt", "world!"}};

// Each fixture writes its bundle as test.dat in the scratch directory, so reopening that name
// later sees what closing wrote.
class PackedBundleTest : public Testing::ScratchDirectoryTest
{
protected:
    std::unique_ptr<PackedBundle> Make(const BundleContent& content, uint32_t flags = 0)
    {
        Testing::WritePackedBundle("test.dat", content);
        return std::make_unique<PackedBundle>("test.dat", flags);
    }

    static std::string Bytes(const std::string& path) { return ReadText(path); }
};

TEST_F(PackedBundleTest, NewBundleHoldsHeaderAndEmptyDirectory)
{
    // The temporary bundle is destroyed at the end of the statement, so the file is closed before
    // its bytes are read.
    PackedBundle("empty.dat", FILE_CREATE);
    // 28 bytes: the 20-byte header followed by the 8-byte empty directory.
    const std::string expected("\xCE\xDE\xED\xEC\1\0\0\0\x14\0\0\0\0\0\0\0\0\0\0\0"
                               "\0\0\0\0\0\0\0\0",
                               28);
    EXPECT_EQ(Bytes("empty.dat"), expected);
}

// The engine writes the format's bytes. A bundle it makes starts as a whole
// empty bundle (header and empty directory), so its files follow those eight
// bytes: the fixture, with every offset 8 further on.
TEST_F(PackedBundleTest, WrittenBundleHasTheFormatsBytes)
{
    Testing::WritePackedBundle("small.dat", kSmall);
    std::string expected = Testing::ReadTestData("bundles/small.dat");
    // Reads a little-endian 32-bit offset, adds 8 unless it is 0, and writes it back the same way;
    // a zero offset, as a directory entry holds, stays.
    auto addEight = [&](size_t at)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(uint8_t(expected[at + i])) << (8 * i);
        if (value != 0)
            value += 8;
        for (int i = 0; i < 4; ++i)
            expected[at + i] = char(value >> (8 * i));
    };
    // After the 4-byte entry count come 16-byte entries whose second word is the data offset, so
    // entry 1's offset sits at 31 + 4 + 16 + 4 = 55.
    const size_t directory = 31;
    for (size_t entry = 0; entry < 3; ++entry)
        addEight(directory + 4 + entry * 16 + 4);
    // Byte 8 of the header holds the directory offset, which also moves; the 8 zero bytes inserted
    // after the 20-byte header are the empty directory the engine writes first.
    addEight(8);
    expected.insert(20, std::string(8, '\0'));
    EXPECT_EQ(Bytes("small.dat"), expected);
}

TEST_F(PackedBundleTest, LookupsIgnoreLetterCase)
{
    auto bundle = Make({{"textures/a.png", "png"}, {"Main.lua", "x = 1"}});
    // Backslashes work as separators and a trailing slash is allowed on a directory, but a leading
    // "./" is not removed; the empty path is the root, a directory and never a file.
    struct
    {
        const char* path;
        int kind;
        bool exists;
    } cases[] = {
        {"Textures/A.PNG", FIND_FILE, true},
        {"textures\\a.png", FIND_FILE, true},
        {"TEXTURES", FIND_DIRECTORY, true},
        {"textures/", FIND_DIRECTORY, true},
        {"textures", FIND_FILE, false},
        {"main.LUA", FIND_FILE_DIRECTORY, true},
        {"main.lua", FIND_DIRECTORY, false},
        {"textures/b.png", FIND_FILE_DIRECTORY, false},
        {"./Main.lua", FIND_FILE, false},
        {"", FIND_DIRECTORY, true},
        {"", FIND_FILE, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle->PathExists(c.path, c.kind), c.exists) << c.path << " kind " << c.kind;
    EXPECT_EQ(ReadThrough(*bundle, "Textures/A.PNG"), "png");
}

TEST_F(PackedBundleTest, ListingKeepsLetterCaseAndDirectoryOrder)
{
    auto bundle = Make({{"textures/b.png", "b"},
                        {"textures/A.png", "a"},
                        {"textures/ui/c.png", "c"},
                        {"main.lua", ""},
                        {"textures2.txt", ""}});
    // Names come relative to the listed path and, when recursive, carry their subdirectory;
    // "textures2.txt" is not inside "textures", and listing under a path of the wrong letter case
    // or under a file finds nothing.
    struct
    {
        const char* path;
        int mode;
        bool recursive;
        Names names;
    } cases[] = {
        {"textures", FIND_FILE_DIRECTORY, false, {"A.png", "b.png", "ui"}},
        {"textures/", FIND_FILE, true, {"A.png", "b.png", "ui/c.png"}},
        {"textures", FIND_DIRECTORY, true, {"ui"}},
        {"Textures", FIND_FILE_DIRECTORY, true, {}},
        {"", FIND_FILE_DIRECTORY, false, {"main.lua", "textures", "textures2.txt"}},
        {"", FIND_DIRECTORY, true, {"textures", "textures/ui"}},
        {"main.lua", FIND_FILE_DIRECTORY, true, {}},
    };
    for (const auto& c : cases)
    {
        // The list starts with an entry of its own to show that results are appended, and the call
        // reports success even when nothing matches.
        Names list = {"kept"};
        EXPECT_TRUE(bundle->GetDirectoryContents(list, c.path, c.mode, c.recursive));
        Names expected = {"kept"};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(list, expected) << c.path << " mode " << c.mode;
    }
}

TEST_F(PackedBundleTest, ReadsStopAtTheEndOfTheFile)
{
    auto bundle = Make(kSmall);
    FileHandle file = bundle->OpenFile("d/b.txt", FILE_OPEN_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bundle->GetFileSize(file), 6u);
    char buffer[16] = {};
    // A read asking for more than is left returns only the 2 remaining bytes; a null buffer or a
    // negative count returns -1, not 0.
    EXPECT_EQ(bundle->ReadFile(file, buffer, 4), 4);
    EXPECT_EQ(bundle->ReadFile(file, buffer + 4, 16), 2);
    EXPECT_EQ(std::string(buffer), "world!");
    EXPECT_TRUE(bundle->IsFileAtEof(file));
    EXPECT_EQ(bundle->ReadFile(file, buffer, 16), 0);
    EXPECT_EQ(bundle->ReadFile(file, nullptr, 1), -1);
    EXPECT_EQ(bundle->ReadFile(file, buffer, -1), -1);

    // Origins 0, 1 and 2 count from the start, the current position and the end; on this 6-byte
    // file -5 from the start clamps to 0, 3 from 2 gives 5, and -1 from the end leaves 5, so the
    // read after gets only the last byte.
    struct
    {
        int64_t offset;
        int origin;
        int64_t position;
    } seeks[] = {{-5, 0, 0}, {2, 0, 2}, {0, 1, 2}, {3, 1, 5}, {-6, 2, 0}, {-1, 2, 5}};
    for (const auto& s : seeks)
        EXPECT_EQ(bundle->SeekFile(file, s.offset, s.origin), s.position)
            << s.offset << " from " << s.origin;
    EXPECT_EQ(bundle->ReadFile(file, buffer, 16), 1);
    EXPECT_EQ(buffer[0], '!');
    bundle->CloseFile(file);

    // Size by path ignores letter case and gives -1 for an absent file.
    EXPECT_EQ(bundle->GetFileSize("A.TXT"), 5);
    EXPECT_EQ(bundle->GetFileSize("absent.txt"), -1);
    EXPECT_EQ(bundle->OpenFile("absent.txt", FILE_OPEN_READ), nullptr);
}

TEST_F(PackedBundleTest, MisuseIsReported)
{
    // Opened for writing and already holding one reader and one writer, the bundle refuses a
    // second writer.
    auto bundle = Make(kSmall, FILE_OPEN_WRITE);
    FileHandle reader = bundle->OpenFile("a.txt", FILE_OPEN_READ);
    FileHandle writer = bundle->OpenFile("new.txt", FILE_CREATE_ALWAYS);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    // A record that never came from the bundle's handle table.
    FileHandleRecord foreign;
    char byte = 0;
    // test2.dat is created and closed first so that it exists to be opened read-only.
    PackedBundle readOnly("test2.dat", FILE_CREATE_ALWAYS);
    readOnly.Close();
    PackedBundle closedForWriting("test2.dat", FILE_OPEN_READ);

    struct
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"second writer", [&] { bundle->OpenFile("other.txt", FILE_CREATE_ALWAYS); },
         "Velk::PackedBundle.OpenFile(): Only one file can be opened for writing in the same "
         "time"},
        {"write access without create", [&] { bundle->OpenFile("a.txt", FILE_OPEN_WRITE); },
         "Velk::PackedBundle.OpenFile(): Opening files for writing is not implemented"},
        {"read-only bundle", [&] { closedForWriting.OpenFile("x.txt", FILE_CREATE_ALWAYS); },
         "Velk::PackedBundle.OpenFile(): Bundle is not opened for writing"},
        {"write to a reader", [&] { bundle->WriteFile(reader, &byte, 1); },
         "Velk::PackedBundle.WriteFile(): file is not opened in write mode"},
        {"seek a reader past its end", [&] { bundle->SeekFile(reader, 6, 0); },
         "Velk::PackedBundle.SeekFile(): file is not opened in write mode"},
        {"truncate a reader", [&] { bundle->SetEndOfFile(reader); },
         "Velk::PackedBundle.SetEndOfFile(): file is not opened in write mode"},
        {"read foreign", [&] { bundle->ReadFile(&foreign, &byte, 1); },
         "Velk::PackedBundle.ReadFile(): file handle is wrong or file is not opened"},
        {"write foreign", [&] { bundle->WriteFile(&foreign, &byte, 1); },
         "Velk::PackedBundle.WriteFile(): file handle is wrong or file is not opened"},
        {"seek foreign", [&] { bundle->SeekFile(&foreign, 0, 0); },
         "Velk::PackedBundle.SeekFile(): file handle is wrong or file is not opened"},
        {"truncate foreign", [&] { bundle->SetEndOfFile(&foreign); },
         "Velk::PackedBundle.SetEndOfFile(): file handle is wrong or file is not opened"},
        {"size of foreign", [&] { bundle->GetFileSize(&foreign); },
         "Velk::PackedBundle.GetFileSize(): file handle is wrong or file is not opened"},
        {"close foreign", [&] { bundle->CloseFile(&foreign); },
         "Velk::PackedBundle.CloseFile(): file handle is wrong or file is not opened"},
        {"remove a directory", [&] { bundle->RemoveDirectory("d"); },
         "Velk::BundledFileSystem.RemoveDirectory(): not implemented"},
        {"delete a file", [&] { bundle->DeleteFile("a.txt"); },
         "Velk::BundledFileSystem.DeleteFile(): not implemented"},
    };
    // Seeking a reader to 6, past its 5-byte file, is refused like a write; PanicOf catches each
    // panic, so every case runs.
    for (const auto& c : cases)
        EXPECT_THAT(PanicOf(c.call), HasSubstr(c.message)) << c.what;
    // The handles are closed only after every case, since several cases use them.
    bundle->CloseFile(reader);
    bundle->CloseFile(writer);
}

TEST_F(PackedBundleTest, WritesSeeksAndTruncation)
{
    auto bundle = Make(kSmall, FILE_OPEN_WRITE);
    // FILE_CREATE_PATH makes the missing "notes" directory as the file is created.
    FileHandle file = bundle->OpenFile("notes/new.txt", FILE_CREATE_ALWAYS | FILE_CREATE_PATH);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(bundle->PathExists("notes", FIND_DIRECTORY));
    EXPECT_EQ(bundle->WriteFile(file, "abcde", 5), 5);
    // Past the end of a writer: the gap reads as zeros.
    EXPECT_EQ(bundle->SeekFile(file, 10, 2), 15);
    EXPECT_EQ(bundle->GetFileSize(file), 15u);
    EXPECT_EQ(bundle->WriteFile(file, "xyz", 3), 3);
    // After 15 + 3 the file holds 18 bytes; cutting it at 7 keeps "abcde" and two gap zeros, as
    // the reopened read shows.
    EXPECT_EQ(bundle->SeekFile(file, 7, 0), 7);
    EXPECT_TRUE(bundle->SetEndOfFile(file));
    EXPECT_EQ(bundle->GetFileSize(file), 7u);
    EXPECT_EQ(bundle->WriteFile(nullptr, nullptr, 1), -1);
    bundle->CloseFile(file);
    ASSERT_TRUE(bundle->Close());

    PackedBundle reopened("test.dat", FILE_OPEN_READ);
    EXPECT_EQ(ReadThrough(reopened, "notes/new.txt"), std::string("abcde\0\0", 7));
    EXPECT_EQ(ReadThrough(reopened, "a.txt"), "hello");
    EXPECT_EQ(ReadThrough(reopened, "d/b.txt"), "world!");
}

// While a bundle is written, its file on disk always mounts: with the
// directory it had (as a failure that ends the process before closing leaves
// it), with the new one once the failure path or closing wrote it.
TEST_F(PackedBundleTest, TheFileOnDiskMountsWhileTheBundleIsWritten)
{
    struct
    {
        const char* name;
        std::function<std::unique_ptr<PackedBundle>()> make;
        Names before;
    } cases[] = {
        {"rewritten", [&] { return Make(kSmall, FILE_OPEN_WRITE); }, {"a.txt", "d", "d/b.txt"}},
        {"created",
         [] { return std::make_unique<PackedBundle>("test.dat", FILE_CREATE_ALWAYS); },
         {}},
    };
    // Copies the bundle's file as it stands on disk, opens the copy read-only, lists it
    // recursively and returns what sub/imported.txt holds; an empty string from PanicOf means no
    // panic.
    auto listSnapshot = [](Names& listed)
    {
        std::filesystem::copy_file("test.dat", "snapshot.dat",
                                   std::filesystem::copy_options::overwrite_existing);
        PackedBundle snapshot("snapshot.dat", FILE_OPEN_READ);
        listed.clear();
        snapshot.GetDirectoryContents(listed, "", FIND_FILE_DIRECTORY, true);
        return ReadThrough(snapshot, "sub/imported.txt");
    };
    WriteText("outside.txt", "imported");
    for (const auto& c : cases)
    {
        // Each case adds a directory, an imported file and a file left half written before the
        // directory on disk is rewritten.
        auto bundle = c.make();
        EXPECT_TRUE(bundle->CreateDirectory("sub"));
        EXPECT_TRUE(bundle->ImportFile("outside.txt", "sub/imported.txt"));
        FileHandle half = bundle->OpenFile("half.txt", FILE_CREATE_ALWAYS);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(bundle->WriteFile(half, "half", 4), 4);

        Names listed;
        EXPECT_EQ(PanicOf([&] { listSnapshot(listed); }), "") << c.name;
        // Before WriteDirectory the copy still lists the old directory: kSmall's three names when
        // rewritten, none when created.
        EXPECT_EQ(listed, c.before) << c.name;

        // Written while "half.txt" is still open, the new directory makes the imported file
        // readable from the copy.
        ASSERT_TRUE(bundle->WriteDirectory()) << c.name;
        std::string imported;
        EXPECT_EQ(PanicOf([&] { imported = listSnapshot(listed); }), "") << c.name;
        EXPECT_EQ(imported, "imported") << c.name;

        bundle->CloseFile(half);
        // Destroying the bundle closes it, so test.dat must now also hold the half-written file.
        bundle.reset();
        PackedBundle reopened("test.dat", FILE_OPEN_READ);
        EXPECT_EQ(ReadThrough(reopened, "half.txt"), "half") << c.name;
        EXPECT_EQ(ReadThrough(reopened, "SUB/Imported.txt"), "imported") << c.name;
        // Only the rewritten bundle started with kSmall's files.
        if (!c.before.empty())
        {
            EXPECT_EQ(ReadThrough(reopened, "a.txt"), "hello");
        }
    }
}

TEST_F(PackedBundleTest, CreateWithoutReplaceNeedsAnExistingFile)
{
    auto bundle = Make(kSmall, FILE_OPEN_WRITE);
    // Without replace, FILE_CREATE opens neither an absent file nor a directory; the existing file
    // matches despite letter case, opens empty, and its new content reads back before closing.
    EXPECT_EQ(bundle->OpenFile("absent.txt", FILE_CREATE), nullptr);
    EXPECT_EQ(bundle->OpenFile("d", FILE_CREATE), nullptr);
    FileHandle file = bundle->OpenFile("A.TXT", FILE_CREATE);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(bundle->GetFileSize(file), 0u);
    EXPECT_EQ(bundle->WriteFile(file, "bye", 3), 3);
    bundle->CloseFile(file);
    EXPECT_EQ(ReadThrough(*bundle, "a.txt"), "bye");
}

TEST_F(PackedBundleTest, RewritingAFileLeavesTheOthersAlone)
{
    auto bundle = Make({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}}, FILE_OPEN_WRITE);
    // The names-area size is taken first, to show that writing "A.txt" over "a.txt" reuses the
    // entry's name instead of adding one.
    const size_t namesSize = bundle->GetDirectory().GetNamesSize();
    FileHandle reader = bundle->OpenFile("a.txt", FILE_OPEN_READ);
    FileHandle writer = bundle->OpenFile("A.txt", FILE_CREATE_ALWAYS);
    ASSERT_NE(writer, nullptr);
    const std::string longer = "a much longer content than before";
    EXPECT_EQ(bundle->WriteFile(writer, longer.data(), int32_t(longer.size())),
              int32_t(longer.size()));
    bundle->CloseFile(writer);
    // A reader opened before keeps its content and, closed later, does not
    // bring it back.
    char buffer[8] = {};
    EXPECT_EQ(bundle->ReadFile(reader, buffer, 8), 4);
    EXPECT_EQ(std::string(buffer), "aaaa");
    bundle->CloseFile(reader);
    EXPECT_EQ(bundle->GetDirectory().GetNamesSize(), namesSize) << "the name was reused";
    ASSERT_TRUE(bundle->Close());

    PackedBundle reopened("test.dat", FILE_OPEN_READ);
    EXPECT_EQ(ReadThrough(reopened, "a.txt"), longer);
    EXPECT_EQ(ReadThrough(reopened, "b.txt"), "bbbb");
}

TEST_F(PackedBundleTest, AFileIsNotWrittenOverADirectory)
{
    auto bundle = Make(kSmall, FILE_OPEN_WRITE);
    // "D" matches the directory "d", so no file is made and the directory and its file survive
    // closing.
    EXPECT_EQ(bundle->OpenFile("D", FILE_CREATE_ALWAYS), nullptr);
    ASSERT_TRUE(bundle->Close());
    PackedBundle reopened("test.dat", FILE_OPEN_READ);
    EXPECT_TRUE(reopened.PathExists("d", FIND_DIRECTORY));
    EXPECT_EQ(ReadThrough(reopened, "d/b.txt"), "world!");
}

TEST_F(PackedBundleTest, CreatingDirectories)
{
    auto bundle = Make(kSmall, FILE_OPEN_WRITE);
    // "x/y/z" fails without recursion while "x" is missing; "X/Y" then succeeds because "x/y"
    // exists, adding nothing; paths at or under the file "a.txt" fail; the root counts as created;
    // backslashes make "d/e".
    struct
    {
        const char* path;
        bool recursive;
        bool created;
    } cases[] = {
        {"x/y/z", false, false}, {"x/y/z", true, true},    {"X/Y", false, true},
        {"a.txt", true, false},  {"a.txt/q", true, false}, {"", false, true},
        {"d\\e\\", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bundle->CreateDirectory(c.path, c.recursive), c.created) << c.path;
    ASSERT_TRUE(bundle->Close());

    PackedBundle reopened("test.dat", FILE_OPEN_READ);
    Names list;
    reopened.GetDirectoryContents(list, "", FIND_DIRECTORY, true);
    EXPECT_EQ(list, (Names{"d", "d/e", "x", "x/y", "x/y/z"}));
}

TEST_F(PackedBundleTest, ClosingClosesHandlesAndKeepsWhatWasWritten)
{
    auto bundle = Make({}, FILE_OPEN_WRITE);
    FileHandle reader = bundle->OpenFile("", FILE_OPEN_READ);
    EXPECT_EQ(reader, nullptr) << "the root has no entry to open";
    // The writer is left open so that Close must close it and still keep its data.
    FileHandle writer = bundle->OpenFile("left-open.txt", FILE_CREATE_ALWAYS);
    ASSERT_EQ(bundle->WriteFile(writer, "still here", 10), 10);
    // Closing twice succeeds both times, and the handle table then no longer holds the writer.
    EXPECT_TRUE(bundle->Close());
    EXPECT_TRUE(bundle->Close());
    EXPECT_FALSE(bundle->GetHandleTable().IsValid(writer));

    PackedBundle reopened("test.dat", FILE_OPEN_READ);
    EXPECT_EQ(ReadThrough(reopened, "left-open.txt"), "still here");
}

TEST_F(PackedBundleTest, MissingBundleIsReported)
{
    EXPECT_THAT(PanicOf([] { PackedBundle("absent.dat", FILE_OPEN_READ); }),
                HasSubstr("Unable to open packed bundle: absent.dat"));
    // A failed open leaves no handle in the file system's table.
    EXPECT_EQ(FileSystem::GetInstance()->GetHandleTable().First(), nullptr);
}

// Offsets are 32-bit: a bundle never grows past 4 GiB (a sparse file stands
// in for the data).
TEST_F(PackedBundleTest, WritesStopWhereOffsetsEnd)
{
    // An empty 8-byte directory is placed 256 bytes before the 32-bit limit; seeking there leaves
    // a sparse file rather than 4 GiB of data.
    const uint32_t directoryOffset = 0xFFFFFF00;
    {
        std::string bytes("\xCE\xDE\xED\xEC\1\0\0\0\0\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 20);
        std::ofstream out("huge.dat", std::ios::binary);
        out << bytes;
        out.seekp(directoryOffset);
        out << std::string(8, '\0');
    }
    PackedBundle bundle("huge.dat", FILE_OPEN_WRITE);
    FileHandle file = bundle.OpenFile("last.bin", FILE_CREATE_ALWAYS);
    ASSERT_NE(file, nullptr);
    // The old directory (8 bytes) stays until the new one is written: new
    // data starts after it, 0xF8 bytes before offsets end.
    std::vector<char> block(0x100, 'x');
    // New data starts at 0xFFFFFF08, so 0xF9 bytes would end at 0x100000001, past the limit, and
    // return -1; 0xE8 bytes end at 0xFFFFFFF0, where the closed bundle's directory then lies.
    EXPECT_EQ(bundle.WriteFile(file, block.data(), 0xF9), -1);
    EXPECT_EQ(bundle.WriteFile(file, block.data(), 0xE8), 0xE8);
    // From 0xFFFFFFF0, a seek 0x11 past the end would reach 0x100000001 and fails.
    EXPECT_EQ(bundle.SeekFile(file, 0x11, 2), -1);
    bundle.CloseFile(file);
    ASSERT_TRUE(bundle.Close());

    PackedBundle reopened("huge.dat", FILE_OPEN_READ);
    EXPECT_EQ(reopened.GetHeader().directoryOffset, 0xFFFFFFF0u);
    EXPECT_EQ(reopened.GetFileSize("last.bin"), 0xE8);
}

} // namespace
