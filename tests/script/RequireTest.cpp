/*
 * Runs Lua through ScriptTest against files made with WriteFile and checks require. A module runs
 * once and its result is stored, a dotted name is a literal file name, and package.path templates
 * are searched in order. Errors must name the module and the cause; Run returns "" when a script
 * succeeds.
 */
#include "ScriptTestSupport.hpp"

namespace
{

using Velk::Testing::ScriptTest;

class Require : public ScriptTest
{
};

TEST_F(Require, LoadsOnceAndStoresTheResult)
{
    // The module reads its name from ... and counts its runs in loads. Two equal results with
    // loads at 1 show that the second require reuses the stored result.
    WriteFile("counter.lua", "loads = (loads or 0) + 1 return { name = ... }");
    EXPECT_EQ(Run("local a = require('counter') local b = require('counter') "
                  "assert(a == b) assert(a.name == 'counter') assert(loads == 1)"),
              "");
}

TEST_F(Require, ModuleReturningNothingStoresTrue)
{
    WriteFile("quiet.lua", "ran = true");
    EXPECT_EQ(Run("assert(require('quiet') == true) assert(package.loaded.quiet == true)"), "");
}

TEST_F(Require, DotsStayInTheFileName)
{
    WriteFile("ui.menu.lua", "return 'flat'");
    WriteFile("ui/menu.lua", "return 'nested'");
    // Both files exist, and the flat one wins, so dots are not turned into directories.
    EXPECT_EQ(Run("assert(require('ui.menu') == 'flat')"), "");
}

TEST_F(Require, SearchesThePathTemplatesInOrder)
{
    WriteFile("lib/tool.lua", "return 'from lib'");
    WriteFile("tool.lua", "return 'from root'");
    // lib/?.lua comes before ?.lua, so lib/tool.lua wins.
    EXPECT_EQ(Run("package.path = ';;lib/?.lua;?.lua' assert(require('tool') == 'from lib')"), "");
}

TEST_F(Require, Errors)
{
    WriteFile("self.lua", "require('self')");
    WriteFile("broken.lua", "return = 1");
    struct
    {
        const char* code;
        const char* error;
    } cases[] = {
        {"require('absent')", "error loading module 'absent':\n\tfile not found or cannot be read"},
        {"require('self')", "self.lua:1: loop or previous error loading module 'self'"},
        // The ".\\" template never resolves in a bundle: the file is found
        // through the second one.
        {"require('broken')", "error loading module 'broken' from file 'broken.lua':\n\t'"
                              "broken.lua:1: unexpected symbol near '='"},
        {"package.path = {} require('anything')", "'package.path' must be a string"},
    };
    // Each error is matched as a substring, since Run's text may carry more context.
    for (const auto& c : cases)
    {
        std::string error = Run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << "\n" << error;
    }
}

} // namespace
