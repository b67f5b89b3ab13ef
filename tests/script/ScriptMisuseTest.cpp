// Misuse of the script API: every bound function and property of every
// table of the API, called with nil, values of the wrong types, deleted
// objects and too many arguments (Misuse.lua), each function in a fresh
// script state, ends in Lua errors or in the engine's report, never in a
// signal. One test per table of the API list (ApiNames.lua), plus one for
// the tables bound beyond it, so that a crash names its table.
//
// Also here: every name bound in the API appears in the reference
// generated from the binding packages.
#include "ScriptTestSupport.hpp"
#include "core/Exception.hpp"
#include "script/ScriptApi.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Velk::Testing::ScriptTest;

// A text function of Misuse.lua, called in a state of its own; "" when it
// fails (and the test with it).
std::string MisuseText(lua_State* state, const char* function, const char* argument = nullptr)
{
    std::string text;
    lua_getglobal(state, function);
    if (argument)
        lua_pushstring(state, argument);
    if (lua_pcall(state, argument ? 1 : 0, 1, 0) == 0)
        text = lua_tostring(state, -1);
    else
        ADD_FAILURE() << function << ": " << lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The tables of the API list; read before any engine service exists, by
// plain Lua.
std::vector<std::string> ListedScopes()
{
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    std::string text;
    if (luaL_dofile(state, VELK_MISUSE_SCRIPT) == 0)
        text = MisuseText(state, "ListedScopes", VELK_API_NAMES);
    lua_close(state);
    return Words(text);
}

class ScriptMisuse : public ScriptTest, public testing::WithParamInterface<std::string>
{
protected:
    // Profiles a misuse happens to save stay in the scratch directory.
    void SetUp() override
    {
        ScriptTest::SetUp();
        ::setenv("XDG_DATA_HOME", directory.c_str(), 1);
    }

    // A state with the API and the misuse functions, as a game has it.
    lua_State* NewState()
    {
        lua_State* fresh = Velk::CreateScriptState(false);
        Velk::RegisterScriptApi(fresh);
        if (luaL_dofile(fresh, VELK_MISUSE_SCRIPT) != 0)
            ADD_FAILURE() << lua_tostring(fresh, -1);
        return fresh;
    }

    // The members of one table, listed by a state of their own.
    std::vector<std::string> Members(const std::string& scope)
    {
        lua_State* lister = NewState();
        const std::vector<std::string> members =
            Words(MisuseText(lister, "Members", scope.c_str()));
        lua_close(lister);
        return members;
    }

    // Misuses every member of the table, each in a fresh state. A report of
    // the engine unwinds out of the state, which is then left unclosed: its
    // bookkeeping is no longer one Lua can rely on.
    void MisuseAll(const std::string& scope)
    {
        const std::vector<std::string> members = Members(scope);
        // VELK_MISUSE_TRACE=1 names each member before its calls, so that
        // a crash can be traced to the member that caused it.
        const bool trace = std::getenv("VELK_MISUSE_TRACE") != nullptr;
        for (const std::string& member : members)
        {
            if (trace)
                std::fprintf(stderr, "misuse %s.%s\n", scope.c_str(), member.c_str());
            lua_State* fresh = NewState();
            lua_getglobal(fresh, "Misuse");
            lua_pushstring(fresh, scope.c_str());
            lua_pushstring(fresh, member.c_str());
            try
            {
                if (lua_pcall(fresh, 2, 0, 0) != 0)
                    ADD_FAILURE() << scope << "." << member << ": " << lua_tostring(fresh, -1);
                lua_close(fresh);
            }
            catch (const Velk::Exception::Generic&)
            {
                reported.push_back(scope + "." + member);
            }
        }
        // Which misuse ended in a report rather than a Lua error.
        for (const std::string& name : reported)
            RecordProperty("report", name);
    }

    std::vector<std::string> reported;
};

TEST_P(ScriptMisuse, WrongArgumentsNeverEndInASignal)
{
    MisuseAll(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Tables, ScriptMisuse, testing::ValuesIn(ListedScopes()),
                         [](const testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// The tables the API has beyond its list (ParticlesMagnet, for example).
TEST_F(ScriptMisuse, TablesBeyondTheListNeverEndInASignal)
{
    lua_State* lister = NewState();
    const std::vector<std::string> others =
        Words(MisuseText(lister, "UnlistedScopes", VELK_API_NAMES));
    lua_close(lister);
    for (const std::string& scope : others)
        MisuseAll(scope);
    RecordProperty("tables", static_cast<int>(others.size()));
}

// Every name a script can reach in the API (classes, their own operations
// and properties, functions, constants) appears in the reference written
// from the binding packages, in its class's section for members.
TEST_F(ScriptMisuse, EveryBoundNameIsInTheReference)
{
    std::ifstream in(VELK_API_REFERENCE);
    ASSERT_TRUE(in) << VELK_API_REFERENCE;
    const std::string reference((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    // "Velk.Actor" -> the text of its section.
    auto section = [&](const std::string& heading)
    {
        const size_t start = reference.find("\n### " + heading + "\n");
        if (start == std::string::npos)
            return std::string();
        const size_t end = reference.find("\n#", start + 1);
        return reference.substr(start, end - start);
    };

    lua_State* lister = NewState();
    std::istringstream lines(MisuseText(lister, "BoundNames"));
    lua_close(lister);
    int checked = 0;
    for (std::string kind, scope, name; lines >> kind >> scope >> name; ++checked)
    {
        if (kind == "class")
            EXPECT_NE(section(scope + "." + name), "") << scope << "." << name;
        else if (kind == "member")
        {
            const std::string text = section(scope);
            // A creation form, property or constant, an operation, an operator.
            const bool found = text.find("`" + name + "`") != std::string::npos ||
                               text.find(":" + name + "(") != std::string::npos ||
                               text.find("`" + name + "(") != std::string::npos;
            EXPECT_TRUE(found) << name << " is missing from the section of " << scope;
        }
        else if (kind == "function")
            EXPECT_NE(reference.find("`" + scope + "." + name + "("), std::string::npos)
                << scope << "." << name;
        else
            EXPECT_NE(reference.find("`" + name + "`"), std::string::npos) << scope << "." << name;
    }
    EXPECT_GT(checked, 500);
}

// Every form of an overloaded name of the API list is in the reference:
// its section has a line for each.
TEST_F(ScriptMisuse, EveryListedFormIsInTheReference)
{
    std::ifstream in(VELK_API_REFERENCE);
    ASSERT_TRUE(in) << VELK_API_REFERENCE;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    lua_State* lister = NewState();
    std::istringstream forms(MisuseText(lister, "ListedForms", VELK_API_NAMES));
    lua_close(lister);
    int checked = 0;
    for (std::string scope, name, count; forms >> scope >> name >> count; ++checked)
    {
        // A class's forms are in its section, the functions' under Velk.
        const bool function = scope == "Velk";
        const std::string heading = "### " + scope;
        const std::string call =
            function ? "`Velk." + name + "(" : (name[0] == '.' ? "`" : ":") + name + "(";
        int found = 0;
        bool inside = function;
        for (const std::string& line : lines)
        {
            if (!function && line.rfind("### ", 0) == 0)
                inside = line == heading;
            if (inside && line.find(call) != std::string::npos)
                ++found;
        }
        EXPECT_EQ(found, std::stoi(count)) << scope << " " << name;
    }
    EXPECT_GT(checked, 20);
}

} // namespace
