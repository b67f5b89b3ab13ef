/*
 * Feeds every file in the malformed-archive folder to ReadObjectFromArchive and expects each one
 * to raise an Exception::Generic. The folder comes from VELK_TEST_DATA, or else from tests/data
 * relative to the working directory. Stderr is captured so the engine's reports don't flood the
 * test output.
 */
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/Object.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace
{

// Damaged documents kept from bug reports and fuzzing: each must end in the
// engine's report, never in a crash or an object.
TEST(MalformedArchives, EveryFileEndsInAReport)
{
    const char* root = std::getenv("VELK_TEST_DATA");
    const std::filesystem::path folder =
        std::filesystem::path(root ? root : "tests/data") / "archives/malformed";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        Velk::MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
        Velk::ITextArchive archive(stream, entry.path().filename().string());
        testing::internal::CaptureStderr();
        std::string report = "no report";
        try
        {
            // The object is held only so that it is deleted if a file reads without error; that
            // case still fails the expectation below.
            std::unique_ptr<Velk::Object> object(Velk::ReadObjectFromArchive(archive));
        }
        catch (const Velk::Exception::Generic& failure)
        {
            report = failure.what();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_NE(report, "no report") << entry.path();
        ++files;
    }
    // Requires at least ten files, so a wrong or empty folder cannot pass with no checks at all.
    EXPECT_GE(files, 10);
}

} // namespace
