// Handle operations, error codes and lifetime of the file system, on real
// files in a scratch directory.
#include "files/FileSystem.hpp"

#include "FileTestSupport.hpp"
#include "core/Exception.hpp"
#include "platform/posix/FileSystem.hpp"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Velk;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Fixture that records every handle opened through Open, so that TearDown closes those a failed
// assertion left open; Close removes a handle from the record first so that it is never closed
// twice.
class FileSystemTest : public Testing::ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        fs = FileSystem::GetInstance();
        fs->SetLastError(FILE_ERROR_NONE);
    }

    void TearDown() override
    {
        // Closes the remaining handles before handing over to the base TearDown.
        for (FileHandle handle : opened)
            fs->CloseFile(handle);
        ScratchDirectoryTest::TearDown();
    }

    // Only handles that really opened are recorded.
    FileHandle Open(const std::string& path, uint32_t flags)
    {
        FileHandle handle = fs->OpenFile(path, flags);
        if (handle)
            opened.push_back(handle);
        return handle;
    }

    void Close(FileHandle handle)
    {
        std::erase(opened, handle);
        fs->CloseFile(handle);
    }

    FileSystem* fs = nullptr;
    std::vector<FileHandle> opened;
};

TEST(FileOpenFlags, MissingAccessBitsAreCompleted)
{
    struct
    {
        uint32_t given;
        uint32_t completed;
    } cases[] = {
        {0x00, 0x05}, {0x01, 0x05}, {0x02, 0x02}, {0x03, 0x03}, {0x08, 0x0D},
        {0x10, 0x13}, {0x20, 0x33}, {0x40, 0x53}, {0x62, 0x73}, {0x22, 0x33},
    };
    // A table of completions: 0x02 and 0x03 stay as they are, 0 and 0x01 become 0x05, and for
    // example 0x62 becomes 0x73.
    for (const auto& c : cases)
        EXPECT_EQ(Posix::FileSystem::CompleteOpenFlags(c.given), c.completed)
            << std::hex << c.given;
}

TEST_F(FileSystemTest, ReadOnlyOpenReadsButDoesNotWrite)
{
    WriteText("data.bin", "hello");
    FileHandle handle = Open("data.bin", 0);
    ASSERT_NE(handle, nullptr);
    // The handle keeps the completed flags: 0 becomes 0x05, as the table above gives.
    EXPECT_EQ(handle->flags, 0x05u);
    EXPECT_EQ(fs->GetFileSize(handle), 5u);

    char buffer[8] = {};
    // Asking for 8 bytes of a 5-byte file returns 5; the next read, at the end, returns 0 rather
    // than -1.
    EXPECT_EQ(fs->ReadFile(handle, buffer, 8), 5);
    EXPECT_EQ(std::string(buffer), "hello");
    EXPECT_TRUE(fs->IsFileAtEof(handle));
    EXPECT_EQ(fs->ReadFile(handle, buffer, 8), 0);

    // A write through a read-only handle returns -1, leaves a code and changes nothing on disk.
    EXPECT_EQ(fs->WriteFile(handle, "x", 1), -1);
    EXPECT_NE(fs->GetLastError(), FILE_ERROR_NONE);
    EXPECT_EQ(ReadText("data.bin"), "hello");
}

TEST_F(FileSystemTest, CreateAlwaysReplacesWithReadAndWriteAccess)
{
    WriteText("data.bin", "old contents");
    // 0x20 empties an existing file as it opens and then allows both writing and reading back
    // through the same handle.
    FileHandle handle = Open("data.bin", 0x20);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fs->GetFileSize(handle), 0u);
    EXPECT_EQ(ReadText("data.bin"), "");

    EXPECT_EQ(fs->WriteFile(handle, "abc", 3), 3);
    // SeekFile returns the new position, here the start.
    EXPECT_EQ(fs->SeekFile(handle, 0, 0), 0);
    char buffer[4] = {};
    EXPECT_EQ(fs->ReadFile(handle, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer), "abc");
}

TEST_F(FileSystemTest, OpenFailuresLeaveTheirCodes)
{
    WriteText("exists.txt", "x");
    std::filesystem::create_directory("folder");
    struct
    {
        const char* path;
        uint32_t flags;
        int32_t code;
        const char* systemText;
    } cases[] = {
        {"missing.txt", 0, FILE_ERROR_NOT_FOUND, "OS[2]: No such file or directory"},
        {"no/such/dir/file.txt", 0x20, FILE_ERROR_NOT_FOUND, "OS[2]: No such file or directory"},
        {"exists.txt", 0x10, FILE_ERROR_ALREADY_EXISTS, "OS[17]: File exists"},
        {"exists.txt/inner", 0, FILE_ERROR_NOT_FOUND, "OS[20]: Not a directory"},
        // A directory is not a file, even though POSIX would open it for reading.
        {"folder", 0, FILE_ERROR_UNKNOWN, "OS[21]: Is a directory"},
    };
    // Each failure leaves the engine's code together with the system text, which joins the system
    // error number and its message.
    for (const auto& c : cases)
    {
        fs->SetLastError(FILE_ERROR_NONE);
        EXPECT_EQ(Open(c.path, c.flags), nullptr) << c.path;
        EXPECT_EQ(fs->GetLastError(), c.code) << c.path;
        EXPECT_EQ(fs->GetLastSystemErrorText(), c.systemText) << c.path;
    }
}

TEST_F(FileSystemTest, CreatePathMakesEveryMissingDirectory)
{
    // Every missing level, a, a/b and a/b/c, is created before the file itself.
    FileHandle handle = Open("a/b/c/file.bin", 0x62);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fs->WriteFile(handle, "z", 1), 1);
    Close(handle);
    EXPECT_EQ(ReadText("a/b/c/file.bin"), "z");

    // A bare name has no directory to make.
    handle = Open("bare.bin", 0x62);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(Exists("bare.bin"));
}

TEST_F(FileSystemTest, ReadsAndWritesCountTransferredBytes)
{
    FileHandle handle = Open("count.bin", 0x22);
    ASSERT_NE(handle, nullptr);
    // The position advances by the bytes written, and at position 5 of a 5-byte file the handle is
    // at its end.
    EXPECT_EQ(fs->WriteFile(handle, "12345", 5), 5);
    EXPECT_EQ(handle->position, 5u);
    EXPECT_EQ(fs->GetFileSize(handle), 5u);
    EXPECT_TRUE(fs->IsFileAtEof(handle));

    // Overwriting inside the file moves the position but not the size.
    EXPECT_EQ(fs->SeekFile(handle, 1, 0), 1);
    EXPECT_EQ(fs->WriteFile(handle, "ab", 2), 2);
    EXPECT_EQ(fs->GetFileSize(handle), 5u);
    EXPECT_FALSE(fs->IsFileAtEof(handle));
    // Four bytes from position 3 reach past the old end, so the size grows from 5 to 7.
    EXPECT_EQ(fs->WriteFile(handle, "cdef", 4), 4);
    EXPECT_EQ(fs->GetFileSize(handle), 7u);

    EXPECT_EQ(fs->SeekFile(handle, 0, 0), 0);
    char buffer[16] = {};
    EXPECT_EQ(fs->ReadFile(handle, buffer, 16), 7);
    EXPECT_EQ(std::string(buffer), "1abcdef");
    // A zero-length write transfers nothing and records no error.
    EXPECT_EQ(fs->WriteFile(handle, buffer, 0), 0);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NONE);
}

TEST_F(FileSystemTest, BadBuffersAndCountsAreWrongParameters)
{
    WriteText("data.bin", "hello");
    FileHandle handle = Open("data.bin", 0x03);
    ASSERT_NE(handle, nullptr);
    char buffer[4];
    // A null buffer is refused before any system call, so no system text is left.
    EXPECT_EQ(fs->ReadFile(handle, nullptr, 4), -1);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_WRONG_PARAMETERS);
    EXPECT_EQ(fs->GetLastSystemErrorText(), "");

    fs->SetLastError(FILE_ERROR_NONE);
    // A negative count and a null write buffer are refused in the same way, without moving the
    // position or touching the file.
    EXPECT_EQ(fs->ReadFile(handle, buffer, -1), -1);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_WRONG_PARAMETERS);
    fs->SetLastError(FILE_ERROR_NONE);
    EXPECT_EQ(fs->WriteFile(handle, nullptr, 1), -1);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_WRONG_PARAMETERS);
    EXPECT_EQ(handle->position, 0u);
    EXPECT_EQ(ReadText("data.bin"), "hello");
}

// With origin 0 counting from the start, 1 from the position and 2 from the end, each case lands
// beyond the 5-byte file: 15 from the start, 10 past the end, 100000 past position 5.
TEST_F(FileSystemTest, SeekingPastTheEndOfAWritableFileFillsZeros)
{
    struct
    {
        int64_t offset;
        int origin;
        int64_t expected;
    } cases[] = {
        {15, 0, 15},
        {10, 2, 15},
        // Several chunks of zeros.
        {100000, 1, 100005},
    };
    for (const auto& c : cases)
    {
        WriteText("grow.bin", "12345");
        FileHandle handle = Open("grow.bin", 0x03);
        ASSERT_NE(handle, nullptr);
        ASSERT_EQ(fs->SeekFile(handle, 0, 2), 5);
        EXPECT_EQ(fs->SeekFile(handle, c.offset, c.origin), c.expected);
        EXPECT_EQ(fs->GetFileSize(handle), uint64_t(c.expected));
        Close(handle);

        std::string contents = ReadText("grow.bin");
        // The original five bytes come first, followed only by zeros up to the new size.
        EXPECT_EQ(contents, "12345" + std::string(size_t(c.expected - 5), '\0'));
    }
}

TEST_F(FileSystemTest, SeekingPastTheEndOfAReadOnlyFileFails)
{
    WriteText("fixed.bin", "12345");
    FileHandle handle = Open("fixed.bin", 0);
    ASSERT_NE(handle, nullptr);
    // A read-only handle cannot grow its file, so the seek fails and the file stays five bytes
    // long.
    EXPECT_EQ(fs->SeekFile(handle, 15, 0), -1);
    EXPECT_NE(fs->GetLastError(), FILE_ERROR_NONE);
    EXPECT_EQ(ReadText("fixed.bin"), "12345");
}

TEST_F(FileSystemTest, SeekingInsideTheFile)
{
    WriteText("seek.bin", "0123456789");
    FileHandle handle = Open("seek.bin", 0);
    ASSERT_NE(handle, nullptr);
    struct
    {
        int64_t offset;
        int origin;
        int64_t expected;
    } steps[] = {
        {-5, 0, 0}, {4, 0, 4},  {0, 1, 4},  {3, 1, 7},
        {-2, 1, 5}, {-3, 2, 7}, {0, 2, 10}, {-20, 1, 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(fs->SeekFile(handle, s.offset, s.origin), s.expected)
            << s.offset << " from " << s.origin;
    char c = 0;
    EXPECT_EQ(fs->ReadFile(handle, &c, 1), 1);
    EXPECT_EQ(c, '0');

    // An origin beyond 2 is a wrong parameter.
    EXPECT_EQ(fs->SeekFile(handle, 0, 3), -1);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_WRONG_PARAMETERS);
}

TEST_F(FileSystemTest, SetEndOfFileCutsAtThePosition)
{
    WriteText("cut.bin", "0123456789");
    FileHandle handle = Open("cut.bin", 0x03);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(fs->SeekFile(handle, 3, 0), 3);
    // Truncates at position 3, which then equals the size, so the handle is at its end.
    EXPECT_TRUE(fs->SetEndOfFile(handle));
    EXPECT_EQ(fs->GetFileSize(handle), 3u);
    EXPECT_TRUE(fs->IsFileAtEof(handle));
    EXPECT_EQ(ReadText("cut.bin"), "012");

    FileHandle readOnly = Open("cut.bin", 0);
    ASSERT_NE(readOnly, nullptr);
    // A read-only handle cannot cut the file and leaves it as it was.
    EXPECT_FALSE(fs->SetEndOfFile(readOnly));
    EXPECT_EQ(ReadText("cut.bin"), "012");
}

// A handle that OpenFile never gave out, or one already closed, raises a Panic naming the class
// and the operation; GetFileSize and IsFileAtEof raise an Assertion instead.
TEST_F(FileSystemTest, HandlesThatAreNotOpenArePanicsNamingTheOperation)
{
    WriteText("data.bin", "hello");
    FileHandle valid = Open("data.bin", 0);
    ASSERT_NE(valid, nullptr);
    // A record made here was never handed out by OpenFile, so it is unknown to the file system.
    FileHandleRecord stranger;
    FileHandle bad = &stranger;
    char buffer[4];

    struct
    {
        const char* message;
        std::function<void()> call;
    } panics[] = {
        {"Velk::Posix::FileSystem.CloseFile(): file handle is wrong or file is not opened",
         [&] { fs->CloseFile(bad); }},
        {"Velk::Posix::FileSystem.SeekFile(): file handle is wrong or file is not opened",
         [&] { fs->SeekFile(bad, 0, 0); }},
        {"Velk::Posix::FileSystem.SetEndOfFile(): file handle is wrong or file is not opened",
         [&] { fs->SetEndOfFile(bad); }},
        {"Velk::Posix::FileSystem.ReadFile(): file handle is wrong or file is not opened",
         [&] { fs->ReadFile(bad, buffer, 4); }},
        {"Velk::Posix::FileSystem.WriteFile(): file handle is wrong or file is not opened",
         [&] { fs->WriteFile(bad, buffer, 4); }},
    };
    for (const auto& p : panics)
    {
        // Whatever the report prints to stderr is captured and thrown away.
        CaptureStderr();
        try
        {
            p.call();
            ADD_FAILURE() << "no panic: " << p.message;
        }
        catch (const Exception::Panic& panic)
        {
            EXPECT_NE(std::string(panic.what()).find(p.message), std::string::npos) << panic.what();
        }
        GetCapturedStderr();
    }

    struct
    {
        const char* message;
        std::function<void()> call;
    } assertions[] = {
        {"Velk::Posix::FileSystem.GetFileSize(): invalid file handle",
         [&] { fs->GetFileSize(bad); }},
        {"Velk::FileSystem.IsFileAtEof(): invalid file handle", [&] { fs->IsFileAtEof(bad); }},
    };
    for (const auto& a : assertions)
    {
        CaptureStderr();
        try
        {
            a.call();
            ADD_FAILURE() << "no assertion: " << a.message;
        }
        catch (const Exception::Assertion& assertion)
        {
            EXPECT_NE(std::string(assertion.what()).find(a.message), std::string::npos)
                << assertion.what();
        }
        GetCapturedStderr();
    }

    // A closed handle is as wrong as a stranger; a null one is ignored.
    Close(valid);
    CaptureStderr();
    EXPECT_THROW(fs->ReadFile(valid, buffer, 1), Exception::Panic);
    GetCapturedStderr();
    // A null handle passed to CloseFile is ignored rather than reported.
    fs->CloseFile(nullptr);

    // No report left the file system's lock held: another thread gets in.
    WriteText("other.bin", "x");
    int read = -2;
    // The other thread opens, reads and closes normally after all the reports above; it reads the
    // single byte of other.bin.
    std::thread(
        [&]
        {
            FileHandle other = fs->OpenFile("other.bin", 0);
            read = fs->ReadFile(other, buffer, 4);
            fs->CloseFile(other);
        })
        .join();
    EXPECT_EQ(read, 1);
}

TEST_F(FileSystemTest, GetFileSizeOfAPath)
{
    WriteText("seven.bin", "1234567");
    std::filesystem::create_directory("folder");
    // A size by path: missing files and directories both give -1, and the missing file records
    // NOT_FOUND.
    EXPECT_EQ(fs->GetFileSize("seven.bin"), 7);
    EXPECT_EQ(fs->GetFileSize("missing.bin"), -1);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
    EXPECT_EQ(fs->GetFileSize("folder"), -1);
}

// Every code from 0 down to -24 that the file system defines has its text, and codes -11 to -16
// are not among them.
TEST(FileErrorTexts, EveryDefinedCodeHasItsText)
{
    struct
    {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "No errors"},
        {-1, "One or more parameters are wrong"},
        {-2, "Operation was canceled"},
        {-3, "Path is too long"},
        {-4, "Media was removed"},
        {-5, "Wrong media was inserted"},
        {-6, "Function (operation) not supported"},
        {-7, "Bundle not loaded"},
        {-8, "Bundle is corrupted"},
        {-9, "Bundle is still in use (some files are opened)"},
        {-10, "File in bundle is duplicated and is in use now"},
        {-17, "File or directory not found"},
        {-18, "File or directory already exists"},
        {-19, "Can not rename/move file or directory"},
        {-20, "Directory is not empty"},
        {-21, "Sharing violation error"},
        {-22, "Access denied"},
        {-23, "Data (CRC) error"},
        {-24, "Unknown system error"},
    };
    FileSystem* fs = FileSystem::GetInstance();
    for (const auto& c : cases)
    {
        fs->SetLastError(c.code);
        EXPECT_EQ(fs->GetLastError(), c.code);
        EXPECT_EQ(fs->GetLastErrorText(), c.text) << c.code;
    }
    fs->SetLastError(FILE_ERROR_NONE);
}

TEST(FileErrorTexts, UndefinedCodesAreAssertionFailures)
{
    FileSystem* fs = FileSystem::GetInstance();
    // The gap between -10 and -17, codes below -24 and positive codes have no text and raise an
    // Assertion.
    for (int32_t code : {-11, -12, -16, -25, 1})
    {
        fs->SetLastError(code);
        CaptureStderr();
        EXPECT_THROW(fs->GetLastErrorText(), Exception::Assertion) << code;
        GetCapturedStderr();
    }
    fs->SetLastError(FILE_ERROR_NONE);
}

TEST(FileErrorCodes, ErrnoMapsOntoEngineCodes)
{
    struct
    {
        int error;
        int32_t code;
    } cases[] = {
        {0, 0},        {ENOENT, -17},  {ENOTDIR, -17}, {EACCES, -22},
        {EPERM, -22},  {EROFS, -22},   {EEXIST, -18},  {ENOTEMPTY, -20},
        {EBUSY, -21},  {ETXTBSY, -21}, {EIO, -23},     {ENAMETOOLONG, -3},
        {EINVAL, -24}, {ENOSPC, -24},  {EISDIR, -24},  {EBADF, -24},
    };
    // Several system errors share one engine code, 0 maps to 0, and errors with no closer code,
    // such as EINVAL or EISDIR, map to -24.
    for (const auto& c : cases)
        EXPECT_EQ(Posix::FileSystem::MapSystemError(c.error), c.code) << c.error;
}

// The error code and the system text are kept per thread: a new thread starts with no error and
// empty text, and its own failure leaves the main thread's values untouched.
TEST_F(FileSystemTest, ErrorCodesBelongToTheirThread)
{
    EXPECT_EQ(fs->OpenFile("missing.txt", 0), nullptr);
    ASSERT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);

    int32_t initial = 1;
    int32_t afterFailure = 1;
    std::string initialText = "unset";
    std::thread(
        [&]
        {
            initial = fs->GetLastError();
            initialText = fs->GetLastSystemErrorText();
            WriteText("taken.txt", "x");
            fs->OpenFile("taken.txt", 0x10);
            afterFailure = fs->GetLastError();
        })
        .join();

    EXPECT_EQ(initial, FILE_ERROR_NONE);
    EXPECT_EQ(initialText, "");
    EXPECT_EQ(afterFailure, FILE_ERROR_ALREADY_EXISTS);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
    EXPECT_EQ(fs->GetLastSystemErrorText(), "OS[2]: No such file or directory");
}

TEST_F(FileSystemTest, SuccessDoesNotClearTheCode)
{
    WriteText("data.bin", "x");
    EXPECT_EQ(fs->OpenFile("missing.bin", 0), nullptr);
    FileHandle handle = Open("data.bin", 0);
    ASSERT_NE(handle, nullptr);
    // A successful open leaves the earlier NOT_FOUND in place.
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_NOT_FOUND);
    fs->SetLastError(FILE_ERROR_CANCELED);
    EXPECT_EQ(fs->GetLastError(), FILE_ERROR_CANCELED);
    // SetLastError also clears the system text that the failed open had left.
    EXPECT_EQ(fs->GetLastSystemErrorText(), "");
}

// A file system of its own, so that its end can be watched.
class ScratchFileSystem : public Posix::FileSystem
{
};

// Destroying an instance closes every handle still open, warning once with their count; the handle
// closed beforehand is not counted.
TEST_F(FileSystemTest, DestructionClosesWhatIsStillOpenWithAWarning)
{
    WriteText("one.bin", "1");
    WriteText("two.bin", "2");
    auto own = std::make_unique<ScratchFileSystem>();
    FileHandle first = own->OpenFile("one.bin", 0);
    FileHandle second = own->OpenFile("two.bin", 0x03);
    FileHandle closed = own->OpenFile("one.bin", 0);
    ASSERT_TRUE(first && second && closed);
    own->CloseFile(closed);
    // The descriptors are read before the reset so that they can still be checked once the
    // instance is gone.
    const int firstFd = static_cast<int>(first->osHandle);
    const int secondFd = static_cast<int>(second->osHandle);

    CaptureStderr();
    own.reset();
    EXPECT_EQ(GetCapturedStderr(),
              "Warning: 2 file(s) were closed automatically at program termination (OS FS)\n");
    // fcntl with F_GETFD returns -1 for a descriptor that is no longer open.
    EXPECT_EQ(::fcntl(firstFd, F_GETFD), -1);
    EXPECT_EQ(::fcntl(secondFd, F_GETFD), -1);

    // Nothing open, nothing said.
    own = std::make_unique<ScratchFileSystem>();
    CaptureStderr();
    own.reset();
    EXPECT_EQ(GetCapturedStderr(), "");
}

// GetInstance returns the same POSIX instance on every call, and PollStatus(0) gives 0.
TEST(FileSystemInstance, IsOneServiceWithPlainMedia)
{
    FileSystem* fs = FileSystem::GetInstance();
    EXPECT_EQ(fs, FileSystem::GetInstance());
    EXPECT_NE(dynamic_cast<Posix::FileSystem*>(fs), nullptr);
    EXPECT_EQ(fs->PollStatus(0), 0);
}

} // namespace
