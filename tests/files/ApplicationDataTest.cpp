// The script side of the profiles: the application data kept in the
// profile of the process-wide profile system, and the Lua__ProfileSystem
// wrapper in a real script state.
#include "core/Exception.hpp"
#include "files/LuaProfileWrappers.hpp"
#include "files/MemoryStream.hpp"
#include "files/ProfileSystem.hpp"
#include "script/ScriptApi.hpp"
#include "script/ScriptTestSupport.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <tolua++.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

// The data folder of the process-wide profile system, which finds its folder
// once: the first test of the process makes it, the end of the process
// removes it.
struct ScratchFolder
{
    ScratchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("velk-application-data-" + std::to_string(::getpid())))
    {
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
        ProfileSystem::GetInstance();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

class ApplicationData : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        RegisterScriptApi(state);
        static const ScratchFolder dataFolder;
        profiles = ProfileSystem::GetInstance();
        profilePath = profiles->GetProfilePath();
        ASSERT_EQ(profilePath.rfind(dataFolder.path.string(), 0), 0u) << profilePath;
        std::filesystem::remove(profilePath);
    }

    void TearDown() override
    {
        std::filesystem::remove(profilePath);
        ScriptTest::TearDown();
    }

    std::string ProfileData()
    {
        std::ifstream in(profilePath, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return file.size() < 8 ? std::string() : file.substr(8);
    }

    int SaveRaw(const std::string& data)
    {
        MemoryStream stream(data.data(), static_cast<int>(data.size()),
                            MemoryStream::MEMORY_STREAM_AUTO_RESIZE);
        return profiles->SaveProfile(stream);
    }

    ProfileSystem* profiles = nullptr;
    std::string profilePath;
};

TEST_F(ApplicationData, IsSavedAsTextArchiveWithCrLfAndReadBack)
{
    Object object;
    EXPECT_EQ(SaveApplicationData(&object), PROFILE_OK);
    EXPECT_EQ(ProfileData(), "\"Velk::Object\" {\r\n}\r\n");

    std::unique_ptr<Object> read(ReadApplicationData());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetClassName(), "Velk::Object");
    EXPECT_NE(read.get(), &object);
}

TEST_F(ApplicationData, IsNullWithoutAProfile)
{
    EXPECT_EQ(ReadApplicationData(), nullptr);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NODATA);
}

TEST_F(ApplicationData, IsNullWhenTheProfileIsDamaged)
{
    ASSERT_EQ(SaveRaw("\"Velk::Object\" {\r\n}\r\n"), PROFILE_OK);
    std::fstream file(profilePath, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(9);
    file.put('X');
    file.close();
    EXPECT_EQ(ReadApplicationData(), nullptr);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_CORRUPTED);
}

TEST_F(ApplicationData, IsNullWhenTheProfileCannotBeOpened)
{
    std::filesystem::create_directories(profilePath);
    EXPECT_EQ(ReadApplicationData(), nullptr);
    EXPECT_EQ(profiles->GetLastError(), PROFILE_NODATA);
    std::filesystem::remove(profilePath);
}

// A whole profile is what the engine wrote; text in it that is no archive is
// bad data like a broken scene file, and the reader reports it.
TEST_F(ApplicationData, IntactProfileThatIsNoArchiveIsReportedByTheReader)
{
    ASSERT_EQ(SaveRaw("not an archive"), PROFILE_OK);
    CaptureStderr();
    EXPECT_THROW(ReadApplicationData(), Exception::Assertion);
    EXPECT_NE(GetCapturedStderr().find("Illegal symbol found near quoted string"),
              std::string::npos);
}

// Data kept by an older version of the game may name classes this one has
// dropped or renamed, at the top or deeper in; the game still starts.
TEST_F(ApplicationData, IsNullWithAWarningWhenItNamesAClassTheGameLacks)
{
    const char* archives[] = {
        "\"Game::RenamedSave\" {\r\n}\r\n",
        "# kept by version 1\r\n'Velk::Object' {\r\n\tName \"{ not a class\"\r\n\tItems [\r\n"
        "\t\t\"Game::Dropped\"\t{\r\n\t\t}\r\n\t]\r\n}\r\n",
    };
    for (const char* archive : archives)
    {
        ASSERT_EQ(SaveRaw(archive), PROFILE_OK);
        CaptureStderr();
        Object* read = nullptr;
        EXPECT_NO_THROW(read = ReadApplicationData()) << archive;
        const std::string written = GetCapturedStderr();
        EXPECT_EQ(read, nullptr) << archive;
        EXPECT_NE(written.find("Warning: The application data in the profile is not read: this "
                               "game has no class \"Game::"),
                  std::string::npos)
            << written;
    }
}

TEST_F(ApplicationData, SavingNoObjectIsAnAssertionFailureAndKeepsTheProfile)
{
    ASSERT_EQ(SaveRaw("kept"), PROFILE_OK);
    CaptureStderr();
    EXPECT_THROW(SaveApplicationData(nullptr), Exception::Assertion);
    GetCapturedStderr();
    EXPECT_EQ(ProfileData(), "kept");
}

TEST_F(ApplicationData, ScriptsSaveAndReadThroughTheBindings)
{
    ASSERT_EQ(Run(R"(
        local profiles = Velk.ProfileSystem:GetInstance()
        assert(rawequal(profiles, Velk.ProfileSystem:GetInstance()))
        assert(Velk.ReadApplicationData() == nil)
        assert(profiles:GetLastError() == Velk.PROFILE_NODATA)
        assert(Velk.SaveApplicationData(Velk.Object:new_local()) == Velk.PROFILE_OK)
        assert(profiles:CheckData() == Velk.PROFILE_OK)
        local read = Velk.ReadApplicationData()
        assert(read.className == "Velk::Object")
        read:delete()
        path = profiles:GetProfilePath()
        profiles:DeleteProfile()
        assert(profiles:CheckData() == Velk.PROFILE_NODATA)
    )"),
              "");
    EXPECT_EQ(GlobalString("path"), profilePath);
}

// Stands in for a platform class: its operations ask GetProfilePath, which
// scripts may override.
class ScriptablePaths : public Lua__ProfileSystem
{
public:
    int CheckData() override
    {
        return Result(GetProfilePath() == "" ? PROFILE_NODATA : PROFILE_OK);
    }
    int CheckFreeSpace() override { return Result(PROFILE_OK); }
    void DeleteProfile() override {}
    int LoadProfile(Stream&) override { return Result(PROFILE_NODATA); }
    int SaveProfile(Stream&) override { return Result(PROFILE_NOACCESS); }
};

TEST_F(ApplicationData, ScriptsOverrideTheProfilePathOfTheWrapper)
{
    ScriptablePaths paths;
    tolua_pushusertype(state, &paths, "Velk::Lua__ProfileSystem");
    lua_setglobal(state, "paths");
    EXPECT_EQ(paths.GetProfilePath(), "");
    EXPECT_EQ(paths.CheckData(), PROFILE_NODATA);

    ASSERT_EQ(Run(R"(
        local bound = {}
        function bound:GetProfilePath()
            assert(rawequal(self, bound))
            return "/saves/Profile_script.dat"
        end
        paths:tolua__set_instance(bound)
        assert(paths:GetProfilePath() == "/saves/Profile_script.dat")
        assert(paths:ProfileSystem__GetProfilePath() == "")
    )"),
              "");
    EXPECT_EQ(paths.GetProfilePath(), "/saves/Profile_script.dat");
    EXPECT_EQ(paths.CheckData(), PROFILE_OK);

    // A C function is not an override: the engine's own path is used.
    ASSERT_EQ(Run("paths:tolua__set_instance({ GetProfilePath = print })"), "");
    EXPECT_EQ(paths.GetProfilePath(), "");
}

} // namespace
} // namespace Velk::Testing
