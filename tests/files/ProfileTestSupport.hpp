// A scratch data folder ($XDG_DATA_HOME) for one test, a profile system of
// its own that finds it, and helpers that read and write the profile file
// without going through the engine.
#pragma once

#include "core/VarManager.hpp"
#include "files/MemoryStream.hpp"
#include "platform/posix/ProfileSystem.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Velk::Testing
{

// The platform class with its constructor open to tests.
class TestProfiles : public Posix::ProfileSystem
{
public:
    TestProfiles() = default;
};

class ProfileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Parameterised tests are named "Test/Case": one folder all the same.
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        directory = std::filesystem::temp_directory_path() /
                    ("velk-profile-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        SaveEnvironment("XDG_DATA_HOME");
        SaveEnvironment("HOME");
        ::setenv("XDG_DATA_HOME", (directory / "data").c_str(), 1);
        VarManager* settings = VarManager::GetInstance();
        settings->SetString("CompanyName", "Company name");
        settings->SetString("ProductName", "VelkBox");
        settings->SetString("ProductVersion", "1.00");
        profiles = std::make_unique<TestProfiles>();
    }

    void TearDown() override
    {
        profiles.reset();
        for (const auto& [name, value] : savedEnvironment)
        {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    void SaveEnvironment(const char* name)
    {
        const char* value = std::getenv(name);
        savedEnvironment.emplace_back(name, value ? std::make_unique<std::string>(value)
                                                  : std::unique_ptr<std::string>());
    }

    // Where the default settings put the profile.
    std::string ProfilePath() const
    {
        return (directory / "data/Company name/VelkBox/Profile_1.00.dat").string();
    }

    int Save(const std::string& data)
    {
        MemoryStream stream(data.data(), static_cast<int>(data.size()),
                            MemoryStream::MEMORY_STREAM_AUTO_RESIZE);
        return profiles->SaveProfile(stream);
    }

    // The profile's data, or "<code N>" when loading does not succeed.
    std::string Load()
    {
        MemoryStream stream;
        const int code = profiles->LoadProfile(stream);
        if (code != PROFILE_OK)
            return "<code " + std::to_string(code) + ">";
        std::string data(static_cast<size_t>(stream.GetSize()), '\0');
        stream.Read(data.data(), stream.GetSize());
        return data;
    }

    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The names in the profile's folder other than the profile itself
    // (leftovers of saves).
    std::vector<std::string> Strays() const
    {
        std::vector<std::string> names;
        const auto folder = std::filesystem::path(ProfilePath()).parent_path();
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            if (entry.path().filename() != "Profile_1.00.dat")
                names.push_back(entry.path().filename().string());
        return names;
    }

    static std::string LittleEndian(uint32_t value)
    {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        return bytes;
    }

    std::filesystem::path directory;
    std::unique_ptr<TestProfiles> profiles;
    std::vector<std::pair<std::string, std::unique_ptr<std::string>>> savedEnvironment;
};

} // namespace Velk::Testing
