// A scratch game directory made the working directory for one test and
// mounted in the bundle system, and a real script state to run code in.
#pragma once

#include "files/BundleSystem.hpp"
#include "script/ScriptState.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>

namespace Velk::Testing
{

class ScriptTest : public testing::Test
{
protected:
    // The directory name joins the process id with the test name, so concurrent processes and
    // tests get separate directories. remove_all first clears anything left by an earlier run. It
    // becomes the working directory, so relative paths land in it, and it is mounted, so the
    // bundle system finds files written here.
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        directory = std::filesystem::temp_directory_path() /
                    ("velk-script-" + std::to_string(::getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        std::filesystem::current_path(directory);
        BundleSystem::GetInstance()->MountDirectory(directory.string());
        state = CreateScriptState(false);
    }

    // Tests that close the state themselves set it to null first. The directory is unmounted
    // before the working directory is restored and the directory is deleted.
    void TearDown() override
    {
        if (state)
            lua_close(state);
        BundleSystem::GetInstance()->Unmount(directory.string());
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(directory);
    }

    void WriteFile(const std::string& path, const std::string& text)
    {
        std::filesystem::path full = directory / path;
        std::filesystem::create_directories(full.parent_path());
        // Binary mode writes the text byte for byte, with no newline translation.
        std::ofstream(full, std::ios::binary) << text;
    }

    // Runs code as a chunk; returns "" on success or the error text.
    std::string Run(const std::string& code, const char* chunkName = "=test")
    {
        // A load or run failure leaves its message on the stack; it is copied and then popped so
        // the stack stays balanced.
        if (luaL_loadbuffer(state, code.data(), code.size(), chunkName) != 0 ||
            lua_pcall(state, 0, 0, 0) != 0)
        {
            std::string error = lua_tostring(state, -1);
            lua_pop(state, 1);
            return error;
        }
        return std::string();
    }

    std::string GlobalString(const char* name)
    {
        lua_getglobal(state, name);
        const char* text = lua_tostring(state, -1);
        // lua_tostring also converts numbers; any other non-string value becomes "<not a string>".
        std::string value = text ? text : "<not a string>";
        lua_pop(state, 1);
        return value;
    }

    std::filesystem::path previous;
    std::filesystem::path directory;
    lua_State* state = nullptr;
};

} // namespace Velk::Testing
