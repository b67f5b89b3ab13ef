/*
 * Tests OpenScriptProfiler, which gives the state a global profiler table with start, stop and
 * dump. All of the profiler's output goes through the callback it is given. Collect appends each
 * piece to the global pieces vector, which SetUp clears, so the tests read the output one line per
 * piece. A dump is a header, a dash line, one row per function (calls, full time, own time,
 * function, module), a dash line and a total. The tests cover that layout, the row order, own
 * time, stack-level warnings, nested starts, and removal of the hook from coroutines created while
 * profiling.
 */
#include "script/ScriptProfiler.hpp"
#include "ScriptTestSupport.hpp"

#include <regex>
#include <vector>

namespace
{

// The vector is global because Collect is a plain function pointer with no user data to reach the
// fixture.
std::vector<std::string> pieces;

void Collect(lua_State*, const char* text)
{
    pieces.push_back(text);
}

class ScriptProfiler : public Velk::Testing::ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        pieces.clear();
        Velk::OpenScriptProfiler(state, &Collect);
    }

    std::string Joined() const
    {
        std::string all;
        for (const std::string& piece : pieces)
            all += piece;
        return all;
    }
};

TEST_F(ScriptProfiler, DumpWritesHeaderRowsAndTotal)
{
    ASSERT_EQ(Run("local function work(n) local s = 0 for i = 1, n do s = s + i end return s end\n"
                  "function Outer() for i = 1, 3 do work(1000) end end\n"
                  "profiler.start() Outer() Outer() profiler.stop() profiler.dump()",
                  "@game.lua"),
              "");
    const std::string dashes = std::string(90, '-') + "\n";
    // At least the header, two dash lines, the total and one row make 5 pieces.
    ASSERT_GE(pieces.size(), 5u);
    EXPECT_EQ(pieces[0], "   Calls   Full Time    Own Time                  Function Module\n");
    EXPECT_EQ(pieces[1], dashes);
    EXPECT_EQ(pieces[pieces.size() - 2], dashes);
    EXPECT_TRUE(std::regex_match(pieces.back(), std::regex("  Total:  +[0-9]+\\.[0-9]{4}\n")))
        << pieces.back();

    // Rows: calls, full, own, function right-aligned in 25, module.
    const std::regex row(" *([0-9]+) +[0-9]+\\.[0-9]{4} +[0-9]+\\.[0-9]{4} +(\\S+) (\\S+)\n");
    std::map<std::string, int> calls;
    // Rows lie between the two leading pieces and the two trailing ones.
    for (size_t i = 2; i + 2 < pieces.size(); ++i)
    {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(pieces[i], match, row)) << pieces[i];
        // Calls take 8 columns, full and own time 11 each, the function 25, with one space after
        // each. Index 8+1+11+1+11+1+25 = 58 must therefore be the space before the module, so the
        // function name ends at column 57.
        EXPECT_EQ(pieces[i].find(' ', 8 + 1 + 11 + 1 + 11 + 1 + 25), 8u + 1 + 11 + 1 + 11 + 1 + 25u)
            << "function column is 25 wide: " << pieces[i];
        calls[match[3].str() + ":" + match[2].str()] = std::stoi(match[1]);
    }
    EXPECT_EQ(calls["game.lua.2:Outer"], 2);
    EXPECT_EQ(calls["game.lua.1:work"], 6);
}

TEST_F(ScriptProfiler, RowsAreSortedByFullTime)
{
    ASSERT_EQ(
        Run("local function fast() end\n"
            "local function slow() local t = os.clock() while os.clock() - t < 0.02 do end end\n"
            "profiler.start() fast() slow() fast() profiler.dump()",
            "@sort.lua"),
        "");
    std::vector<double> fullTimes;
    for (size_t i = 2; i + 2 < pieces.size(); ++i)
        fullTimes.push_back(std::stod(pieces[i].substr(8, 12)));
    ASSERT_FALSE(fullTimes.empty());
    // Ascending in reverse means the rows run from the largest full time down.
    EXPECT_TRUE(std::is_sorted(fullTimes.rbegin(), fullTimes.rend()));
    // slow busy-waits 0.02 s, so the top row has at least 0.015 even allowing for clock
    // coarseness.
    EXPECT_GE(fullTimes.front(), 0.015);
}

TEST_F(ScriptProfiler, OwnTimeExcludesCallees)
{
    ASSERT_EQ(
        Run("local function busy() local t = os.clock() while os.clock() - t < 0.03 do end end\n"
            "local function caller() busy() end\n"
            "profiler.start() caller() profiler.dump()",
            "@own.lua"),
        "");
    std::string text = Joined();
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(text, match, std::regex(" +1 +([0-9.]+) +([0-9.]+) +caller own.lua.2\n")))
        << text;
    double full = std::stod(match[1]);
    EXPECT_GE(full, 0.025);
    // caller's full time includes busy's 0.03 s wait; its own time must be under half of that.
    EXPECT_LT(std::stod(match[2]), full * 0.5);
}

TEST_F(ScriptProfiler, Warnings)
{
    struct
    {
        const char* code;
        const char* warning;
    } cases[] = {
        {"local function begin() profiler.start() end begin() profiler.stop()",
         "WARNING: prof_leave at stack base, ignored\n"},
        {"profiler.start() local function finish() profiler.stop() end finish()",
         "WARNING: profiler stopped at a different stack level.\n"},
    };
    // pieces is cleared per case, because the warnings also arrive through the callback.
    for (const auto& c : cases)
    {
        pieces.clear();
        ASSERT_EQ(Run(c.code), "");
        EXPECT_NE(Joined().find(c.warning), std::string::npos) << c.code << "\n" << Joined();
    }
}

TEST_F(ScriptProfiler, NestedStartsOnlyCount)
{
    // Starts are counted: the first stop leaves the hook set, the second removes it, and a third
    // stop has no effect and prints nothing.
    ASSERT_EQ(Run("profiler.start() profiler.start() profiler.stop() "
                  "assert(debug.gethook() ~= nil) profiler.stop() "
                  "assert(debug.gethook() == nil) profiler.stop()"),
              "");
    EXPECT_EQ(Joined(), "");
}

// A coroutine made while the profiler runs inherits its hook; stopping takes
// it off again, so the coroutine goes on after the stop without reporting to
// the stopped profiler.
TEST_F(ScriptProfiler, StoppingUnhooksCoroutinesMadeMeanwhile)
{
    ASSERT_EQ(
        Run("function step(n) return n + 1 end\n"
            "profiler.start()\n"
            "worker = coroutine.create(function()\n"
            "  local n = 0\n"
            "  while true do n = step(n) coroutine.yield(n) end\n"
            "end)\n"
            "assert(coroutine.resume(worker))\n"
            "wrapped = coroutine.wrap(function() while true do coroutine.yield(step(1)) end end)\n"
            "wrapped()\n"
            "profiler.stop()\n",
            "@game.lua"),
        "");
    pieces.clear();
    // Any piece here would come from a hook still reporting after stop. A later start and stop
    // must also leave the worker able to run unreported.
    ASSERT_EQ(Run("assert(debug.gethook(worker) == nil, 'the coroutine keeps the hook')\n"
                  "for i = 1, 100 do assert(coroutine.resume(worker)) wrapped() end\n"
                  "profiler.start() assert(coroutine.resume(worker)) profiler.stop()\n"
                  "for i = 1, 10 do assert(coroutine.resume(worker)) end\n",
                  "@game.lua"),
              "");
    EXPECT_TRUE(pieces.empty()) << pieces.front();
}

} // namespace
