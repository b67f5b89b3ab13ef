/*
 * Exercises the profile store through the TestProfiles fixture. It covers how the data folder is
 * chosen from HOME and XDG_DATA_HOME and how the profile path is built from the settings. It
 * checks the file layout of a little-endian CRC32, a little-endian length and then the data, and
 * how damaged or oversized files are reported. Each operation both returns a result code and
 * records it, so most tests check the return value and GetLastError together. The remaining tests
 * cover the expected size, free space, deletion and letter case in folder names.
 */
#include "ProfileTestSupport.hpp"
#include "core/Exception.hpp"
#include "core/MathUtils.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

TEST_F(ProfileTest, PathIsMadeFromTheDataFolderAndTheSettings)
{
    // The data folder is reported with a trailing slash and already exists once the store is
    // built.
    EXPECT_EQ(profiles->GetDataFolder(), (directory / "data").string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(directory / "data"));
    EXPECT_EQ(profiles->GetProfilePath(), ProfilePath());

    VarManager* settings = VarManager::GetInstance();
    settings->SetString("CompanyName", "Acme");
    settings->SetString("ProductName", "Quest");
    settings->SetFloat("ProductVersion", 2.5f);
    // The path is Company/Product/Profile_<version>.dat under the data folder, with the float
    // version written to six decimals (2.5 gives "2.500000"); changed settings show up in the next
    // call.
    EXPECT_EQ(profiles->GetProfilePath(),
              (directory / "data/Acme/Quest/Profile_2.500000.dat").string());
    // Saving makes the product's folders.
    EXPECT_EQ(Save("x"), PROFILE_OK);
    EXPECT_TRUE(std::filesystem::exists(directory / "data/Acme/Quest/Profile_2.500000.dat"));
}

struct DataHomeCase
{
    const char* name;
    // Relative to the test's directory; null unsets the variable, "=" prefixes
    // a value used as it is.
    const char* xdgDataHome;
    const char* expectedFolder;
};

class ProfileDataHome : public ProfileTest, public testing::WithParamInterface<DataHomeCase>
{
};

// HOME points into the scratch directory so that the home/.local/share fallback also lands there.
TEST_P(ProfileDataHome, FollowsTheBaseDirectoryRules)
{
    const DataHomeCase& test = GetParam();
    ::setenv("HOME", (directory / "home").c_str(), 1);
    if (!test.xdgDataHome)
        ::unsetenv("XDG_DATA_HOME");
    else if (test.xdgDataHome[0] == '=')
        ::setenv("XDG_DATA_HOME", test.xdgDataHome + 1, 1);
    else
        ::setenv("XDG_DATA_HOME", (directory / test.xdgDataHome).c_str(), 1);

    TestProfiles found;
    // Trailing slashes in XDG_DATA_HOME are dropped and exactly one slash is added ("xdg//" gives
    // "xdg/").
    EXPECT_EQ(found.GetDataFolder(), (directory / test.expectedFolder).string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(directory / test.expectedFolder));
    // Made for the user alone.
    struct stat info;
    ASSERT_EQ(::stat((directory / test.expectedFolder).c_str(), &info), 0);
    // Only the owner's permission bits are set on the folder that gets made.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The lambda names each instance after its case, for example
// Cases/ProfileDataHome.FollowsTheBaseDirectoryRules/Unset; empty and relative values fall back to
// HOME.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileDataHome,
                         testing::Values(DataHomeCase{"Set", "xdg/nested", "xdg/nested"},
                                         DataHomeCase{"TrailingSlashes", "xdg//", "xdg"},
                                         DataHomeCase{"Unset", nullptr, "home/.local/share"},
                                         DataHomeCase{"Empty", "=", "home/.local/share"},
                                         DataHomeCase{"RelativeIsIgnored", "=relative/data",
                                                      "home/.local/share"}),
                         [](const testing::TestParamInfo<DataHomeCase>& info)
                         { return info.param.name; });

TEST_F(ProfileTest, WithoutADataFolderNothingIsStored)
{
    // The data folder would have to be made inside a file.
    WriteBytes((directory / "blocker").string(), "file");
    ::setenv("XDG_DATA_HOME", (directory / "blocker/data").c_str(), 1);
    TestProfiles lost;
    // When the folder cannot be made, the data folder is empty, and each later call reports its
    // own failure code rather than touching the disk.
    EXPECT_EQ(lost.GetDataFolder(), "");
    EXPECT_EQ(lost.CheckData(), PROFILE_NODATA);
    MemoryStream stream;
    EXPECT_EQ(lost.LoadProfile(stream), PROFILE_NODATA);
    stream.Write("abc", 3);
    EXPECT_EQ(lost.SaveProfile(stream), PROFILE_NOACCESS);
    EXPECT_EQ(lost.GetLastError(), PROFILE_NOACCESS);
    EXPECT_EQ(lost.CheckFreeSpace(), PROFILE_NOBLOCKS);
}

TEST_F(ProfileTest, SavingAbcWritesCrcLengthAndData)
{
    EXPECT_EQ(Save("abc"), PROFILE_OK);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_OK);
    const std::string file = ReadBytes(ProfilePath());
    // The 11 bytes are a 4-byte CRC, a 4-byte length (3, little-endian) and the 3 bytes of data.
    ASSERT_EQ(file.size(), 11u);
    EXPECT_EQ(file.substr(0, 4), LittleEndian(0x352441C2));
    EXPECT_EQ(file.substr(4, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(file.substr(8), "abc");
    EXPECT_TRUE(Strays().empty());

    // The user's usual permissions, nothing more.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info;
    ASSERT_EQ(::stat(ProfilePath().c_str(), &info), 0);
    // The file gets 0666 less the umask bits; with a mask of 022 that is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
}

TEST_F(ProfileTest, SavedDataLoadsBack)
{
    std::string data;
    // Because 7 is odd, i * 7 runs through all 256 byte values, so every byte value is saved and
    // read back.
    for (int i = 0; i < 70000; ++i)
        data.push_back(static_cast<char>(i * 7));
    EXPECT_EQ(Save(data), PROFILE_OK);
    EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
    EXPECT_EQ(Load(), data);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_OK);

    // A later save replaces the profile whole.
    EXPECT_EQ(Save("short"), PROFILE_OK);
    // A shorter save leaves no tail of the earlier 70000 bytes.
    EXPECT_EQ(Load(), "short");
    EXPECT_TRUE(Strays().empty());
}

TEST_F(ProfileTest, LoadingReplacesTheStreamAndRewindsIt)
{
    ASSERT_EQ(Save("profile"), PROFILE_OK);
    MemoryStream stream;
    stream.Write("older and longer content", 24);
    ASSERT_EQ(profiles->LoadProfile(stream), PROFILE_OK);
    // The old 24 bytes are gone: the size is that of the profile, and the position is back at 0
    // for reading.
    EXPECT_EQ(stream.GetSize(), 7);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), 7), "profile");
}

TEST_F(ProfileTest, SavingStoresTheWholeStreamFromAnyPosition)
{
    MemoryStream stream;
    stream.Write("whole", 5);
    stream.Seek(2, Stream::SEEK_FROM_START);
    ASSERT_EQ(profiles->SaveProfile(stream), PROFILE_OK);
    // The whole stream is written regardless of where it was positioned, and the caller's position
    // is left as it was.
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(Load(), "whole");
}

TEST_F(ProfileTest, MissingProfileIsNoData)
{
    EXPECT_EQ(profiles->CheckData(), PROFILE_NODATA);
    // The helper's text for a failed load, the same one a profile that is a directory produces.
    EXPECT_EQ(Load(), "<code 1>");
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NODATA);
}

// checkData and loadProfile are the codes expected from CheckData and from LoadProfile; they
// differ where a check accepts a file that a full load rejects.
struct DamagedFileCase
{
    const char* name;
    std::string bytes;
    int checkData;
    int loadProfile;
};

// Two 32-bit values, each written low byte first; a length of 3 becomes the bytes 03 00 00 00.
std::string Header(uint32_t crc, uint32_t length)
{
    std::string bytes;
    for (uint32_t value : {crc, length})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
}

// The CRC field the file must carry for the data "abc", matching the check on the saved file
// above.
const uint32_t kCrcOfAbc = 0x352441C2;

// A profile of size zero bytes with their right CRC.
std::string ZerosWithTheirCrc(int64_t size)
{
    const std::string zeros(static_cast<size_t>(size), '\0');
    // The CRC is computed over the zeros themselves, so only the size can make the file invalid.
    return Header(Crc32(zeros.data(), zeros.size()), static_cast<uint32_t>(size)) + zeros;
}

class ProfileDamagedFile : public ProfileTest, public testing::WithParamInterface<DamagedFileCase>
{
};

TEST_P(ProfileDamagedFile, IsReported)
{
    const DamagedFileCase& test = GetParam();
    WriteBytes(ProfilePath(), test.bytes);
    EXPECT_EQ(profiles->CheckData(), test.checkData);
    EXPECT_EQ(profiles->GetLastError(), test.checkData);

    MemoryStream stream;
    // The stream starts as "old" so that a failed load can be seen to empty it.
    stream.Write("old", 3);
    EXPECT_EQ(profiles->LoadProfile(stream), test.loadProfile);
    EXPECT_EQ(profiles->GetLastError(), test.loadProfile);
    if (test.loadProfile != PROFILE_OK)
    {
        EXPECT_EQ(stream.GetSize(), 0);
    }
}

// ExtraBytesAfterTheData and ShorterLengthWithItsCrc both pass CheckData, because the header's
// length and CRC agree with the bytes they cover, but both fail LoadProfile, which also rejects
// bytes beyond the stated length.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileDamagedFile,
    testing::Values(
        DamagedFileCase{"Intact", Header(kCrcOfAbc, 3) + "abc", PROFILE_OK, PROFILE_OK},
        DamagedFileCase{"Empty", "", PROFILE_CORRUPTED, PROFILE_CORRUPTED},
        DamagedFileCase{"ShorterThanTheHeader", "abcde", PROFILE_CORRUPTED, PROFILE_CORRUPTED},
        // A whole header of no data, with the right CRC of nothing.
        DamagedFileCase{"HeaderOnly", Header(0, 0), PROFILE_CORRUPTED, PROFILE_CORRUPTED},
        DamagedFileCase{"ExtraBytesAfterTheData", Header(kCrcOfAbc, 3) + "abcdef", PROFILE_OK,
                        PROFILE_CORRUPTED},
        DamagedFileCase{"CutShort", Header(kCrcOfAbc, 3) + "ab", PROFILE_CORRUPTED,
                        PROFILE_CORRUPTED},
        DamagedFileCase{"DataChanged", Header(kCrcOfAbc, 3) + "abd", PROFILE_CORRUPTED,
                        PROFILE_CORRUPTED},
        DamagedFileCase{"CrcChanged", Header(kCrcOfAbc ^ 1, 3) + "abc", PROFILE_CORRUPTED,
                        PROFILE_CORRUPTED},
        DamagedFileCase{"LengthBeyondAnyFile", Header(kCrcOfAbc, 0xFFFFFFFF) + "abc",
                        PROFILE_CORRUPTED, PROFILE_CORRUPTED},
        DamagedFileCase{"ShorterLengthWithItsCrc", Header(Crc32("ab", 2), 2) + "abc", PROFILE_OK,
                        PROFILE_CORRUPTED},
        // Zeros claim no data, whose CRC is zero too.
        DamagedFileCase{"Zeros", std::string(65536, '\0'), PROFILE_CORRUPTED, PROFILE_CORRUPTED},
        // Whole and of the right CRC, but larger than any profile may be.
        DamagedFileCase{"LargerThanAnyProfile", ZerosWithTheirCrc(ProfileSystem::MAX_PROFILE_SIZE),
                        PROFILE_CORRUPTED, PROFILE_CORRUPTED}),
    [](const testing::TestParamInfo<DamagedFileCase>& info) { return info.param.name; });

TEST_F(ProfileTest, ProfileThatIsADirectoryIsNoDataAndIsNotReplaced)
{
    // A directory takes the profile's place: it counts as no data, and a save fails without
    // removing or replacing it.
    std::filesystem::create_directories(ProfilePath() + "/inside");
    EXPECT_EQ(profiles->CheckData(), PROFILE_NODATA);
    EXPECT_EQ(Load(), "<code 1>");
    EXPECT_EQ(Save("abc"), PROFILE_NOACCESS);
    EXPECT_TRUE(std::filesystem::is_directory(ProfilePath() + "/inside"));
    EXPECT_TRUE(Strays().empty());
}

TEST_F(ProfileTest, SaveWhoseFolderCannotBeMadeIsNoAccess)
{
    // A file named like the company folder blocks the save's folder creation, and that file is
    // left as it was.
    WriteBytes((directory / "data/Company name").string(), "a file, not a folder");
    EXPECT_EQ(Save("abc"), PROFILE_NOACCESS);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NOACCESS);
    EXPECT_EQ(ReadBytes((directory / "data/Company name").string()), "a file, not a folder");
}

TEST_F(ProfileTest, SavingAnEmptyStreamIsAnAssertionFailure)
{
    MemoryStream empty;
    CaptureStderr();
    // Standard error is captured only to keep the assertion message out of the test log; no file
    // may appear afterwards.
    EXPECT_THROW(profiles->SaveProfile(empty), Exception::Assertion);
    GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
}

TEST_F(ProfileTest, ExpectedSizeOnlyGrows)
{
    // The expected size starts at 131072, and SetProfileSize only ever raises it: 1000 is ignored
    // both before and after 200000.
    EXPECT_EQ(profiles->GetProfileSize(), 131072);
    profiles->SetProfileSize(1000);
    EXPECT_EQ(profiles->GetProfileSize(), 131072);
    profiles->SetProfileSize(200000);
    profiles->SetProfileSize(1000);
    EXPECT_EQ(profiles->GetProfileSize(), 200000);

    // Saving asks for the data and its header, checking for the file's size.
    EXPECT_EQ(Save(std::string(300000, 'x')), PROFILE_OK);
    // 300000 bytes of data plus the 8-byte header; new instances learn the same figure from the
    // file through either CheckData or LoadProfile.
    EXPECT_EQ(profiles->GetProfileSize(), 300008);
    TestProfiles fresh;
    EXPECT_EQ(fresh.CheckData(), PROFILE_OK);
    EXPECT_EQ(fresh.GetProfileSize(), 300008);
    TestProfiles loading;
    MemoryStream stream;
    EXPECT_EQ(loading.LoadProfile(stream), PROFILE_OK);
    EXPECT_EQ(loading.GetProfileSize(), 300008);
}

// A profile file larger than the limit is damaged, unless the game said it
// expects profiles that large; a file beyond the limit does not raise the
// expected size.
TEST_F(ProfileTest, ProfilesBeyondTheSizeLimitAreReadOnlyWhenExpected)
{
    // A save of exactly the limit makes a file 8 bytes larger than the limit, which a new instance
    // rejects until the expected size is raised to limit + 8, and the size limit then rises with
    // it.
    const int64_t limit = ProfileSystem::MAX_PROFILE_SIZE;
    EXPECT_EQ(profiles->GetProfileSizeLimit(), limit);
    EXPECT_EQ(Save(std::string(size_t(limit), 'x')), PROFILE_OK);
    TestProfiles fresh;
    EXPECT_EQ(fresh.CheckData(), PROFILE_CORRUPTED);
    MemoryStream stream;
    EXPECT_EQ(fresh.LoadProfile(stream), PROFILE_CORRUPTED);
    // The rejected file does not raise the expected size.
    EXPECT_EQ(fresh.GetProfileSize(), ProfileSystem::DEFAULT_PROFILE_SIZE);
    fresh.SetProfileSize(limit + 8);
    EXPECT_EQ(fresh.GetProfileSizeLimit(), limit + 8);
    EXPECT_EQ(fresh.CheckData(), PROFILE_OK);
    EXPECT_EQ(fresh.LoadProfile(stream), PROFILE_OK);
    EXPECT_EQ(stream.GetSize(), limit);
}

TEST_F(ProfileTest, FreeSpaceIsThatOfTheDataFolder)
{
    struct statvfs space;
    ASSERT_EQ(::statvfs((directory / "data").c_str(), &space), 0);
    // Free space is counted as the blocks free to unprivileged users times the fragment size, as
    // statvfs reports it.
    const int64_t available = int64_t(space.f_bavail) * int64_t(space.f_frsize);
    ASSERT_GT(available, 131072) << "the scratch file system is full";

    EXPECT_EQ(profiles->CheckFreeSpace(), PROFILE_OK);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_OK);
    // Asking for 1 GiB more than is free turns the check into PROFILE_NOBLOCKS.
    profiles->SetProfileSize(available + (int64_t(1) << 30));
    EXPECT_EQ(profiles->CheckFreeSpace(), PROFILE_NOBLOCKS);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NOBLOCKS);
}

TEST_F(ProfileTest, DeleteUsesThePathLastComputed)
{
    WriteBytes(ProfilePath(), Header(kCrcOfAbc, 3) + "abc");
    // No path has been computed yet: nothing to delete.
    profiles->DeleteProfile();
    EXPECT_TRUE(std::filesystem::exists(ProfilePath()));

    EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
    // A change of the settings is seen by the next computation, not here.
    VarManager::GetInstance()->SetString("ProductName", "Other");
    // CheckData computed the path above, so the delete removes that file even though ProductName
    // has changed since.
    profiles->DeleteProfile();
    EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
    EXPECT_EQ(profiles->GetLastError(), PROFILE_OK);
    EXPECT_EQ(profiles->CheckData(), PROFILE_NODATA);
}

TEST_F(ProfileTest, ProfileFoldersIgnoreLetterCaseLikeTheFileSystem)
{
    // Folders made under other letter case are the product's folders.
    WriteBytes((directory / "data/COMPANY NAME/velkbox/Profile_1.00.dat").string(),
               Header(kCrcOfAbc, 3) + "abc");
    EXPECT_EQ(profiles->CheckData(), PROFILE_OK);
    EXPECT_EQ(Load(), "abc");
    EXPECT_EQ(Save("new"), PROFILE_OK);
    EXPECT_EQ(ReadBytes((directory / "data/COMPANY NAME/velkbox/Profile_1.00.dat").string()),
              Header(Crc32("new", 3), 3) + "new");
    EXPECT_FALSE(std::filesystem::exists(directory / "data/Company name"));
}

} // namespace
} // namespace Velk::Testing
