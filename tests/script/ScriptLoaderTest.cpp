/*
 * Tests LoadScript and the life of a script state. LoadScript reads a file through the mounted
 * bundles and names the chunk by its normalised path. On failure it leaves a single message string
 * on the stack. The tests also cover GetScriptPath and GetScriptDirectory, Print, and the Cleanup
 * call on CloseScriptState. They check that class descriptions and listeners made by a script are
 * removed when its state closes, that the package table is trimmed, and that an unprotected error
 * ends the process. RecordingBundle serves the scratch directory like PlainBundle but records each
 * read's size.
 */
#include "ScriptTestSupport.hpp"
#include "files/FileConstants.hpp"
#include "files/PackedBundle.hpp"
#include "files/PlainBundle.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/ClassRegistry.hpp"
#include "script/ScriptApi.hpp"

#include <memory>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

using Velk::Testing::ScriptTest;

// The scratch directory again, recording the size of every read.
class RecordingBundle : public Velk::PlainBundle
{
public:
    using PlainBundle::PlainBundle;

    int32_t ReadFile(Velk::FileHandle handle, void* buffer, int32_t count) override
    {
        // What is recorded is the byte count PlainBundle returned, not the count asked for.
        int32_t read = PlainBundle::ReadFile(handle, buffer, count);
        reads.push_back(read);
        return read;
    }

    std::vector<int32_t> reads;
};

using ScriptLoader = ScriptTest;

TEST_F(ScriptLoader, ReadsIn32KiBPiecesAndLoadsOneChunk)
{
    // 100000 bytes: a long comment, then one statement.
    std::string text = "x = 7\n--";
    // "x = 7\n--" is 8 bytes, so 99991 'c' bytes plus the newline make exactly 100000.
    text += std::string(100000 - text.size() - 1, 'c') + "\n";
    ASSERT_EQ(text.size(), 100000u);
    WriteFile("Big.lua", text);
    // The bundle system takes ownership on Mount; the raw pointer is kept to inspect reads
    // afterwards.
    auto recording = std::make_unique<RecordingBundle>(directory.string());
    RecordingBundle* bundle = recording.get();
    // Mounted last, so it answers first; the test's unmount removes it.
    Velk::BundleSystem::GetInstance()->Mount(std::move(recording));

    ASSERT_EQ(Velk::LoadScript(state, "Big.lua"), 0) << lua_tostring(state, -1);
    // 3 × 32768 = 98304, leaving 100000 − 98304 = 1696 for the last read. Exactly four entries
    // mean no extra zero-byte read is made after the file ends.
    EXPECT_EQ(bundle->reads, (std::vector<int32_t>{32768, 32768, 32768, 1696}));
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0);
    lua_getglobal(state, "x");
    // x == 7 shows the statement before the long comment was loaded and run.
    EXPECT_EQ(lua_tointeger(state, -1), 7);
}

TEST_F(ScriptLoader, ChunkNameIsTheNormalisedPath)
{
    WriteFile("scripts/Broken.lua", "\nlocal = 1\n");
    // The C++ literal holds two backslashes; both collapse into a single slash in the chunk name,
    // as the prefix checked below shows.
    EXPECT_EQ(Velk::LoadScript(state, "scripts\\\\Broken.lua"), LUA_ERRSYNTAX);
    EXPECT_EQ(std::string(lua_tostring(state, -1)).rfind("scripts/Broken.lua:2:", 0), 0u)
        << lua_tostring(state, -1);
}

TEST_F(ScriptLoader, FailuresPushTheirMessages)
{
    WriteFile("Present.lua", "x = 1");
    struct
    {
        const char* path;
        int status;
        const char* message;
    } cases[] = {
        {nullptr, Velk::SCRIPT_FILE_ERROR, "File name is not specified"},
        {"", Velk::SCRIPT_FILE_ERROR, "File name is not specified"},
        {"Missing.lua", Velk::SCRIPT_FILE_ERROR, "Failed to open file Missing.lua"},
        // The bundles refuse paths that start with "./" or leave the game.
        {"./Present.lua", Velk::SCRIPT_FILE_ERROR, "Failed to open file ./Present.lua"},
        {"../Present.lua", Velk::SCRIPT_FILE_ERROR, "Failed to open file ../Present.lua"},
    };
    for (const auto& c : cases)
    {
        // Clearing the stack first lets gettop == 1 prove each failure pushed exactly one value.
        lua_settop(state, 0);
        EXPECT_EQ(Velk::LoadScript(state, c.path), c.status);
        EXPECT_STREQ(lua_tostring(state, -1), c.message);
        EXPECT_EQ(lua_gettop(state), 1);
    }
}

TEST_F(ScriptLoader, ReadFailureReportsTheFileError)
{
    const std::string packed = (directory / "scripts.dat").string();
    {
        // The inner scope destroys the writing bundle before the same file is mounted.
        Velk::PackedBundle bundle(packed, Velk::FILE_CREATE_ALWAYS);
        Velk::FileHandle file = bundle.OpenFile("Packed.lua", Velk::FILE_CREATE_ALWAYS);
        const std::string text = "x = 1 -- a script long enough to be cut short";
        ASSERT_EQ(bundle.WriteFile(file, text.data(), int32_t(text.size())), int32_t(text.size()));
        bundle.CloseFile(file);
    }
    Velk::BundleSystem::GetInstance()->MountPackage(packed);
    // The bundle file loses its data after mounting.
    std::filesystem::resize_file(packed, 24);

    // The open succeeds but the read fails, so the message names the read and appends the bundle's
    // own error text.
    EXPECT_EQ(Velk::LoadScript(state, "Packed.lua"), Velk::SCRIPT_FILE_ERROR);
    EXPECT_STREQ(lua_tostring(state, -1),
                 "Failed to read data from file Packed.lua: Bundle is corrupted");
    EXPECT_EQ(lua_gettop(state), 1);
    // TearDown unmounts only the scratch directory, so the package is unmounted here.
    Velk::BundleSystem::GetInstance()->Unmount(packed);
}

TEST_F(ScriptLoader, ScriptPathOfTheCallingFile)
{
    WriteFile("levels/Intro.lua", "path = GetScriptPath() directory = GetScriptDirectory()");
    // The doubled slash is normalised away in what GetScriptPath reports; the directory keeps its
    // trailing slash.
    ASSERT_EQ(Velk::LoadScript(state, "levels//Intro.lua"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0);
    EXPECT_EQ(GlobalString("path"), "levels/Intro.lua");
    EXPECT_EQ(GlobalString("directory"), "levels/");

    // A chunk run by Run is not loaded through LoadScript, so both functions give empty strings.
    ASSERT_EQ(Run("path = GetScriptPath() directory = GetScriptDirectory()"), "");
    EXPECT_EQ(GlobalString("path"), "");
    EXPECT_EQ(GlobalString("directory"), "");
}

TEST_F(ScriptLoader, PrintWritesOnlyTheLastArgument)
{
    CaptureStderr();
    EXPECT_EQ(Run("Print('first', 'second') Print(1.5) Print()"), "");
    // Print('first', 'second') writes "second"; Print() with no arguments still writes the
    // newline.
    EXPECT_EQ(GetCapturedStderr(), "second\n1.5\n\n");
}

TEST_F(ScriptLoader, CloseCallsCleanup)
{
    WriteFile("marker.txt", "");
    // The working directory is the scratch directory, so io.open's relative path lands there.
    ASSERT_EQ(Run("function Cleanup() local f = io.open('cleaned.txt', 'w') f:write('yes') "
                  "f:close() end"),
              "");
    Velk::CloseScriptState(state);
    // Nulling the state stops TearDown from closing it a second time.
    state = nullptr;
    std::ifstream file(directory / "cleaned.txt");
    std::string text;
    file >> text;
    EXPECT_EQ(text, "yes");
}

TEST_F(ScriptLoader, ClassesAndListenersMadeByTheScriptGoWithItsState)
{
    // The base fixture creates the state without the API, so it is registered here for the Velk
    // tables.
    Velk::RegisterScriptApi(state);
    ASSERT_EQ(Run(R"(
        local registry = Velk.ClassRegistry:GetInstance()
        local made = Velk.Lua__ClassInfo:new("Test::Made", registry:FindClass("Velk::Object"))
        made:tolua__set_instance({ CreateInstance = function(self) return nil end })
        local health = Velk.Lua__IntPropertyInfo:new("Health", made, 0)
        health:tolua__set_instance({ GetValue = function() return 1 end })
        made:RegisterProperty(health)
        collected = Velk.Lua__ClassInfo:new_local("Test::Collected")
        collected:tolua__set_instance({})
        listener = Velk.Lua__ApplicationListener:new()
        listener:tolua__set_instance({ OnUpdate = function() end })
        Velk.Lua__ClassInfo:new("Test::Unbound")
    )"),
              "");
    Velk::ClassRegistry* registry = Velk::ClassRegistry::GetInstance();
    ASSERT_NE(registry->FindClass("Test::Made"), nullptr);
    Velk::CloseScriptState(state);
    state = nullptr;
    // A description left behind would create its instances through a closed
    // state; one made with new_local is not deleted twice by the collector.
    EXPECT_EQ(registry->FindClass("Test::Made"), nullptr);
    EXPECT_EQ(registry->FindClass("Test::Collected"), nullptr);
    // Never bound to a script value, a description is the engine's like any
    // other: it stays.
    Velk::ClassInfo* unbound = registry->FindClass("Test::Unbound");
    ASSERT_NE(unbound, nullptr);
    // The remaining description is not tied to the state, so the test deletes it itself.
    delete unbound;
}

TEST_F(ScriptLoader, PackageTableHasOnlyPathAndLoaded)
{
    // In the C++ literal, '.\\\\?.lua' becomes the Lua source '.\\?.lua', whose value is .\?.lua.
    // package.loaded must be the very table held in the registry under _LOADED.
    EXPECT_EQ(Run("local keys = {} for k in pairs(package) do keys[#keys + 1] = k end "
                  "table.sort(keys) assert(table.concat(keys, ',') == 'loaded,path', "
                  "table.concat(keys, ',')) "
                  "assert(package.path == '.\\\\?.lua;?.lua') "
                  "assert(package.loaded == debug.getregistry()._LOADED)"),
              "");
}

using ScriptPanicDeathTest = ScriptTest;

TEST_F(ScriptPanicDeathTest, UnprotectedErrorIsReportedAndEndsTheProcess)
{
    // lua_error outside any pcall reaches the state's panic handling, which must print the message
    // and exit with code 1. The parentheses are escaped because the expected text is a regular
    // expression.
    EXPECT_EXIT(
        {
            lua_pushstring(state, "boom");
            lua_error(state);
        },
        testing::ExitedWithCode(1), "Error: unprotected error in call to Lua API \\(boom\\)");
}

} // namespace
