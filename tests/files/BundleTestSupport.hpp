// Helpers for the bundle tests: bundles made through the engine's own
// classes in a scratch directory, whole-file reads through any bundle, and
// the fixture folder of ready-made bundle files.
#pragma once

#include "FileTestSupport.hpp"
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "files/Bundle.hpp"
#include "files/PackedBundle.hpp"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Velk::Testing
{

// (path, content) pairs; a path ending with "/" is a directory.
using BundleContent = std::vector<std::pair<std::string, std::string>>;

inline void WritePackedBundle(const std::string& path, const BundleContent& content)
{
    PackedBundle bundle(path, FILE_CREATE_ALWAYS);
    for (const auto& [name, text] : content)
    {
        if (!name.empty() && name.back() == '/')
        {
            ASSERT_TRUE(bundle.CreateDirectory(name, true)) << name;
            continue;
        }
        FileHandle file = bundle.OpenFile(name, FILE_CREATE_ALWAYS | FILE_CREATE_PATH);
        ASSERT_NE(file, nullptr) << name;
        ASSERT_EQ(bundle.WriteFile(file, text.data(), int32_t(text.size())), int32_t(text.size()));
        bundle.CloseFile(file);
    }
    ASSERT_TRUE(bundle.Close());
}

// The whole content of a file read through a bundle, or "<missing>".
inline std::string ReadThrough(Bundle& bundle, const std::string& path)
{
    FileHandle file = bundle.OpenFile(path, FILE_OPEN_READ);
    if (!file)
        return "<missing>";
    std::string text;
    char buffer[7];
    int32_t read;
    while ((read = bundle.ReadFile(file, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(read));
    bundle.CloseFile(file);
    return read < 0 ? "<read failed>" : text;
}

// A file of the test data folder (tests/data).
inline std::string TestDataPath(const std::string& relative)
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/" + relative;
}

// The bytes of a file of the test data folder.
inline std::string ReadTestData(const std::string& relative)
{
    std::ifstream in(TestDataPath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs call and returns the text of the panic it reports ("" when none).
template <typename Call>
std::string PanicOf(Call call)
{
    testing::internal::CaptureStderr();
    std::string report;
    try
    {
        call();
    }
    catch (const Exception::Panic& panic)
    {
        report = panic.what();
    }
    testing::internal::GetCapturedStderr();
    return report;
}

} // namespace Velk::Testing
