#include "ScriptTestSupport.hpp"
#include "script/ScriptFiles.hpp"

#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

using Velk::Testing::ScriptTest;

// Reads the working directory through the real source and records every read.
class RecordingSource : public Velk::ScriptFileSource
{
public:
    bool IsFile(const std::string& path) override { return real().IsFile(path); }
    void* OpenFile(const std::string& path) override { return real().OpenFile(path); }
    int ReadFile(void* file, void* buffer, int count) override
    {
        if (failReads)
            return -1;
        int read = real().ReadFile(file, buffer, count);
        reads.push_back(read);
        return read;
    }
    bool IsFileAtEof(void* file) override { return real().IsFileAtEof(file); }
    void CloseFile(void* file) override { real().CloseFile(file); }
    std::string GetLastErrorText() override { return "Data (CRC) error"; }

    std::vector<int> reads;
    bool failReads = false;

private:
    static Velk::ScriptFileSource& real()
    {
        Velk::SetScriptFileSource(nullptr);
        return Velk::GetScriptFileSource();
    }
};

class ScriptLoader : public ScriptTest
{
protected:
    void TearDown() override
    {
        Velk::SetScriptFileSource(nullptr);
        ScriptTest::TearDown();
    }

    // Loads through the recording source; returns the status.
    int Load(const char* path)
    {
        Velk::SetScriptFileSource(&source);
        int status = Velk::LoadScript(state, path);
        Velk::SetScriptFileSource(nullptr);
        return status;
    }

    RecordingSource source;
};

TEST_F(ScriptLoader, ReadsIn32KiBPiecesAndLoadsOneChunk)
{
    // 100000 bytes: a long comment, then one statement.
    std::string text = "x = 7\n--";
    text += std::string(100000 - text.size() - 1, 'c') + "\n";
    ASSERT_EQ(text.size(), 100000u);
    WriteFile("Big.lua", text);

    ASSERT_EQ(Load("Big.lua"), 0) << lua_tostring(state, -1);
    EXPECT_EQ(source.reads, (std::vector<int>{32768, 32768, 32768, 1696}));
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0);
    lua_getglobal(state, "x");
    EXPECT_EQ(lua_tointeger(state, -1), 7);
}

TEST_F(ScriptLoader, ChunkNameIsTheNormalisedPath)
{
    WriteFile("scripts/Broken.lua", "\nlocal = 1\n");
    EXPECT_EQ(Load(".\\scripts//Broken.lua"), LUA_ERRSYNTAX);
    EXPECT_EQ(std::string(lua_tostring(state, -1)).rfind("./scripts/Broken.lua:2:", 0), 0u)
        << lua_tostring(state, -1);
}

TEST_F(ScriptLoader, FailuresPushTheirMessages)
{
    struct
    {
        const char* path;
        int status;
        const char* message;
    } cases[] = {
        {nullptr, Velk::SCRIPT_FILE_ERROR, "File name is not specified"},
        {"", Velk::SCRIPT_FILE_ERROR, "File name is not specified"},
        {"Missing.lua", Velk::SCRIPT_FILE_ERROR, "Failed to open file Missing.lua"},
    };
    for (const auto& c : cases)
    {
        lua_settop(state, 0);
        EXPECT_EQ(Load(c.path), c.status);
        EXPECT_STREQ(lua_tostring(state, -1), c.message);
        EXPECT_EQ(lua_gettop(state), 1);
    }
}

TEST_F(ScriptLoader, ReadFailureReportsTheFileError)
{
    WriteFile("Main.lua", "x = 1");
    source.failReads = true;
    EXPECT_EQ(Load("Main.lua"), Velk::SCRIPT_FILE_ERROR);
    EXPECT_STREQ(lua_tostring(state, -1),
                 "Failed to read data from file Main.lua: Data (CRC) error");
    EXPECT_EQ(lua_gettop(state), 1);
}

TEST_F(ScriptLoader, ScriptPathOfTheCallingFile)
{
    WriteFile("levels/Intro.lua", "path = GetScriptPath() directory = GetScriptDirectory()");
    ASSERT_EQ(Velk::LoadScript(state, "levels//Intro.lua"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 0, 0), 0);
    EXPECT_EQ(GlobalString("path"), "levels/Intro.lua");
    EXPECT_EQ(GlobalString("directory"), "levels/");

    ASSERT_EQ(Run("path = GetScriptPath() directory = GetScriptDirectory()"), "");
    EXPECT_EQ(GlobalString("path"), "");
    EXPECT_EQ(GlobalString("directory"), "");
}

TEST_F(ScriptLoader, PrintWritesOnlyTheLastArgument)
{
    CaptureStderr();
    EXPECT_EQ(Run("Print('first', 'second') Print(1.5) Print()"), "");
    EXPECT_EQ(GetCapturedStderr(), "second\n1.5\n\n");
}

TEST_F(ScriptLoader, CloseCallsCleanup)
{
    WriteFile("marker.txt", "");
    ASSERT_EQ(Run("function Cleanup() local f = io.open('cleaned.txt', 'w') f:write('yes') "
                  "f:close() end"),
              "");
    Velk::CloseScriptState(state);
    state = nullptr;
    std::ifstream file(directory / "cleaned.txt");
    std::string text;
    file >> text;
    EXPECT_EQ(text, "yes");
}

TEST_F(ScriptLoader, PackageTableHasOnlyPathAndLoaded)
{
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
    EXPECT_EXIT(
        {
            lua_pushstring(state, "boom");
            lua_error(state);
        },
        testing::ExitedWithCode(1), "Error: unprotected error in call to Lua API \\(boom\\)");
}

} // namespace
