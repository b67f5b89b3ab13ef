// What crosses the generated bindings: byte strings with every byte, C++
// exceptions turned into the engine's report, and the desktop's opener
// started with the path as one argument.
#include "ScriptTestSupport.hpp"
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "script/ScriptApi.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

using Velk::Testing::ScriptTest;

class ScriptBindings : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Velk::RegisterScriptApi(state);
    }

    std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(directory / path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// Lua strings are byte strings: binary data goes through the bindings whole,
// both ways, and a path holding a NUL names no file instead of a shorter one.
TEST_F(ScriptBindings, StringsKeepEveryByte)
{
    WriteFile("Main.lua", "-- exists");
    EXPECT_EQ(Run("local bytes = 'a\\0b\\0\\255c'\n"
                  "local path, text = Velk.SaveStringToFile('blob.bin', bytes)\n"
                  "assert(path == 'blob.bin' and text == bytes, 'arguments come back whole')\n"
                  "local read, readPath = Velk.LoadFileToString('blob.bin')\n"
                  "assert(read == bytes, 'read ' .. #read .. ' bytes')\n"
                  "assert(readPath == 'blob.bin')\n"
                  "local zipped = Velk.ZipToBase64(bytes)\n"
                  "assert(Velk.UnzipFromBase64(zipped) == bytes)\n"
                  "assert(#Velk.GetNormalizedPath('x/\\0y') == 4)\n"
                  "assert(Velk.DoesPathExist('Main.lua'))\n"
                  "assert(not Velk.DoesPathExist('Main.lua\\0.bak'), 'a NUL cuts the path')\n"
                  "local files = Velk.FileSystem:GetInstance()\n"
                  "assert(not files:PathExists('Main.lua\\0.bak'))\n"
                  "assert(not Velk.BundleSystem:GetInstance():PathExists('Main.lua\\0x', 3))\n"),
              "");
    EXPECT_EQ(ReadBytes("blob.bin"), std::string("a\0b\0\xFF"
                                                 "c",
                                                 6));
}

// The report a fatal hook receives; the hook returns, so the report goes on
// to throw.
std::vector<std::string> hooked;
void RecordReport(const char* report, void*)
{
    hooked.push_back(report);
}

// A standard exception escaping a binding (here std::length_error of a
// vector asked for a negative size) is the engine's report with its text; a
// pcall does not make it a script error the script could go on from.
TEST_F(ScriptBindings, StandardExceptionInABindingIsTheEnginesReport)
{
    hooked.clear();
    Velk::SetFatalHook(&RecordReport, nullptr);
    CaptureStderr();
    const std::string error = Run("local names = Velk.StringVector()\n"
                                  "local ok, message = pcall(function() names:resize(-1) end)\n"
                                  "survived = message\n");
    const std::string written = GetCapturedStderr();
    Velk::SetFatalHook(nullptr, nullptr);
    ASSERT_EQ(hooked.size(), 1u) << written;
    EXPECT_NE(hooked[0].find("vector"), std::string::npos) << hooked[0];
    EXPECT_EQ(hooked[0].find("Panic error in file"), std::string::npos) << hooked[0];
    EXPECT_NE(written.find(hooked[0] + "\n"), std::string::npos) << written;
}

// ShellExecute starts the desktop's opener with the path as its one
// argument, never through a shell, and returns the path.
TEST_F(ScriptBindings, ShellExecuteHandsThePathToTheOpenerAsOneArgument)
{
    const std::string bin = (directory / "bin").string();
    const std::string heard = (directory / "heard.txt").string();
    WriteFile("bin/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + heard +
                                  ".part'\n"
                                  "mv '" +
                                  heard + ".part' '" + heard + "'\n");
    std::filesystem::permissions(directory / "bin/xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    const std::string error =
        Run("returned = Velk.ShellExecute(\"my notes; touch pwned $(touch pwned2).txt\")");
    ::setenv("PATH", savedPath.c_str(), 1);
    ASSERT_EQ(error, "");
    EXPECT_EQ(GlobalString("returned"), "my notes; touch pwned $(touch pwned2).txt");
    // The opener runs on its own; wait for what it heard.
    for (int i = 0; i < 500 && !std::filesystem::exists(heard); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadBytes("heard.txt"), "1|my notes; touch pwned $(touch pwned2).txt");
    EXPECT_FALSE(std::filesystem::exists(directory / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(directory / "pwned2"));
}

} // namespace
