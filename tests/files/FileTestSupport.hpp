// A scratch directory made the working directory for one test, with small
// helpers that read and write real files without going through the engine.
#pragma once

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

namespace Velk::Testing
{

class ScratchDirectoryTest : public testing::Test
{
protected:
    // The process id and test name keep concurrent runs and sibling tests apart, remove_all clears
    // what an aborted earlier run left, and making the directory current sends every relative path
    // a test uses into it.
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        directory = std::filesystem::temp_directory_path() /
                    ("velk-files-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        std::filesystem::current_path(directory);
    }

    // The old working directory comes back before removal, and owner permissions are added so a
    // directory a test locked can still be removed; errors go to an error_code so teardown never
    // throws.
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(directory, ignored);
    }

    // Missing parent directories are made first, so a nested path can be written in one call.
    static void WriteText(const std::string& path, const std::string& text)
    {
        std::filesystem::path p(path);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    // A missing or unreadable file yields an empty string.
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // symlink_status does not follow links, so a dangling link still counts as existing.
    static bool Exists(const std::string& path)
    {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    }

    std::filesystem::path directory;
    std::filesystem::path previous;
};

} // namespace Velk::Testing
