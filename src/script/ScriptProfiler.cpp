/*
 * Implements the `profiler` global: start installs a call/return hook, and each event updates a
 * per-function Record while a stack of Frames timestamps the running activations. Records are
 * userdata in the registry's prof_table keyed by source, line and name, and start never clears
 * them, so they add up across start/stop pairs. The Profiler sits in a registry userdata whose
 * __gc runs its destructor. Starts and stops nest, only the outermost pair installs and removes
 * the hook, and dump stops every level before writing a table sorted by full time through the
 * output function given at open.
 */
#include "script/ScriptProfiler.hpp"

#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "script/ScriptHooks.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <string>
#include <vector>

namespace Velk
{

namespace
{

// One per profiled function, kept as a zeroed full userdata in "prof_table".
struct Record
{
    int32_t calls;
    int32_t callsMade;
    // Activations of this function on the frame stack; above one means it is recursing.
    int32_t openActivations;
    int32_t padding;
    int64_t fullTime;
    // Time spent in callees; own time is fullTime minus this.
    int64_t calleeTime;
};
static_assert(sizeof(Record) == 32);

struct Frame
{
    int64_t start;
    int64_t calleeStart; // -1 while the frame is not running a callee
    Record* record;      // null for the base frame
};

struct Profiler
{
    ScriptOutputFunction output = nullptr;
    int nesting = 0;
    int64_t startTicks = 0;
    // Set by start so the unmatched return of profiler.start itself passes without a warning.
    bool expectingReturn = false;
    // Frame 0 is the base; the vector keeps its storage, so frames are reused.
    std::vector<Frame> frames;
    size_t depth = 0; // frames in use above the base
};

const char* const kProfilerKey = "velk.profiler";

// OpenScriptProfiler must have run on this state first.
Profiler& GetProfiler(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, kProfilerKey);
    auto* profiler = static_cast<Profiler*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return *profiler;
}

int64_t Now(const Profiler& profiler)
{
    return static_cast<int64_t>(Platform::GetPerformanceCounter()) - profiler.startTicks;
}

void Write(lua_State* state, const Profiler& profiler, const std::string& text)
{
    if (profiler.output)
        profiler.output(state, text.c_str());
}

Record* FindOrCreateRecord(lua_State* state, lua_Debug* info)
{
    lua_getinfo(state, "nS", info);
    char key[256];
    FormatToBuffer(sizeof key, key, "%s.%d:%s", info->short_src, info->linedefined,
                   info->name ? info->name : "?");

    lua_getfield(state, LUA_REGISTRYINDEX, "prof_table");
    lua_getfield(state, -1, key);
    auto* record = static_cast<Record*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    if (!record)
    {
        // Full userdata keeps its address while prof_table holds it, so Frames can keep the
        // pointer.
        record = static_cast<Record*>(lua_newuserdata(state, sizeof(Record)));
        std::memset(record, 0, sizeof(Record));
        lua_setfield(state, -2, key);
    }
    lua_pop(state, 1);
    return record;
}

void Enter(lua_State* state, Profiler& profiler, lua_Debug* info)
{
    Record* record = FindOrCreateRecord(state, info);
    int64_t now = Now(profiler);
    ++record->calls;
    // The caller's frame starts timing its callee now and counts one more call made.
    Frame& top = profiler.frames[profiler.depth];
    top.calleeStart = now;
    if (top.record)
        ++top.record->callsMade;
    ++profiler.depth;
    // Frames grow and never shrink, so each depth once reached is reused.
    if (profiler.frames.size() <= profiler.depth)
        profiler.frames.resize(profiler.depth + 1);
    profiler.frames[profiler.depth] = Frame{now, -1, record};
    ++record->openActivations;
}

void Leave(lua_State* state, Profiler& profiler)
{
    if (profiler.depth == 0)
    {
        // The first such return after a start is profiler.start's own.
        if (!profiler.expectingReturn)
            Write(state, profiler, "WARNING: prof_leave at stack base, ignored\n");
        profiler.expectingReturn = false;
        return;
    }
    profiler.expectingReturn = false;
    int64_t now = Now(profiler);
    Frame frame = profiler.frames[profiler.depth--];
    --frame.record->openActivations;
    // f starts at 0, calls itself at 2, the inner call returns at 5 and the outer at 9: the inner
    // return takes 3 off calleeTime, the outer frame's callee time adds 3 back, and only the outer
    // return adds 9 to fullTime, so the recursion is not counted twice.
    if (frame.record->openActivations > 0)
        frame.record->calleeTime -= now - frame.start;
    else
        frame.record->fullTime += now - frame.start;
    // g calls h at 2 and h returns at 5, so g's calleeTime gains 3; if g returns at 9, its own
    // time is 6.
    Frame& top = profiler.frames[profiler.depth];
    if (top.record)
        top.record->calleeTime += now - top.calleeStart;
    top.calleeStart = -1;
}

void Hook(lua_State* state, lua_Debug* info)
{
    Profiler& profiler = GetProfiler(state);
    // A thread that kept the hook past a stop drops it.
    if (profiler.nesting == 0 || profiler.frames.empty())
    {
        ApplyScriptHooks(state);
        return;
    }
    switch (info->event)
    {
    case LUA_HOOKCALL:
        Enter(state, profiler, info);
        break;
    case LUA_HOOKRET:
    case LUA_HOOKTAILRET:
        Leave(state, profiler);
        break;
    // Only call and return events are requested, so anything else is reported.
    default:
        Write(state, profiler, Sprintf("ERROR: invalid profiler event %d\n", info->event));
        break;
    }
}

int Start(lua_State* state)
{
    Profiler& profiler = GetProfiler(state);
    // Nested starts only count; the first one resets the frames and the clock.
    if (profiler.nesting++ > 0)
        return 0;
    profiler.frames.assign(1, Frame{0, -1, nullptr});
    profiler.depth = 0;
    profiler.expectingReturn = true;
    profiler.startTicks = static_cast<int64_t>(Platform::GetPerformanceCounter());
    // Coroutines made meanwhile inherit the hook; stopping removes it from
    // every thread it ran on.
    SetScriptHook(state, SCRIPT_HOOK_PROFILER, &Hook, LUA_MASKCALL | LUA_MASKRET);
    return 0;
}

void StopOnce(lua_State* state, Profiler& profiler)
{
    if (profiler.nesting == 0)
        return;
    if (--profiler.nesting > 0)
        return;
    // The call that stops the profiler is the one frame expected above the base.
    if (profiler.depth > 1)
        Write(state, profiler, "WARNING: profiler stopped at a different stack level.\n");
    // Open frames are closed as if returning now, charged up to this point.
    while (profiler.depth > 0)
        Leave(state, profiler);
    // Empty frames also tell Hook that profiling is off.
    profiler.frames.clear();
    SetScriptHook(state, SCRIPT_HOOK_PROFILER, nullptr, 0);
}

int Stop(lua_State* state)
{
    StopOnce(state, GetProfiler(state));
    return 0;
}

struct Row
{
    std::string function;
    std::string module;
    int calls;
    int64_t fullTime;
    int64_t ownTime;
};

double ToSeconds(int64_t ticks)
{
    // Truncates to 1/10000 s: 12,345,678 ticks at 10,000,000 per second give 123,456,780,000 /
    // 10,000,000 = 12345, shown as 1.2345.
    int64_t scaled = ticks * 10000 / static_cast<int64_t>(Platform::GetPerformanceFrequency());
    return static_cast<double>(scaled) / 10000.0;
}

int Dump(lua_State* state)
{
    Profiler& profiler = GetProfiler(state);
    while (profiler.nesting > 0)
        StopOnce(state, profiler);

    std::vector<Row> rows;
    lua_getfield(state, LUA_REGISTRYINDEX, "prof_table");
    lua_pushnil(state);
    while (lua_next(state, -2) != 0)
    {
        std::string key = lua_tostring(state, -2);
        const auto* record = static_cast<const Record*>(lua_touserdata(state, -1));
        // The last colon splits the key: "main.lua.12:Update" gives module "main.lua.12" and
        // function "Update".
        size_t colon = key.rfind(':');
        std::string module = colon == std::string::npos ? key : key.substr(0, colon);
        std::string function = colon == std::string::npos ? "" : key.substr(colon + 1);
        rows.push_back(Row{function, module, record->calls, record->fullTime,
                           record->fullTime - record->calleeTime});
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    // Largest full time first; the sort is stable, so ties keep the table's iteration order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.fullTime > b.fullTime; });

    const std::string dashes = std::string(90, '-') + "\n";
    Write(
        state, profiler,
        Sprintf("%8s %11s %11s %25s %s\n", "Calls", "Full Time", "Own Time", "Function", "Module"));
    Write(state, profiler, dashes);
    // The total adds up the already truncated own times of all rows.
    double totalOwn = 0.0;
    for (const Row& row : rows)
    {
        double own = ToSeconds(row.ownTime);
        totalOwn += own;
        Write(state, profiler,
              Sprintf("%8d %11.4f %11.4f %25s %s\n", row.calls, ToSeconds(row.fullTime), own,
                      row.function.c_str(), row.module.c_str()));
    }
    Write(state, profiler, dashes);
    Write(state, profiler, Sprintf("  Total:  %11.4f\n", totalOwn));
    return 0;
}

int CollectProfiler(lua_State* state)
{
    // Only the destructor runs here; Lua frees the block itself.
    static_cast<Profiler*>(lua_touserdata(state, 1))->~Profiler();
    return 0;
}

} // namespace

void OpenScriptProfiler(lua_State* state, ScriptOutputFunction output)
{
    auto* profiler = new (lua_newuserdata(state, sizeof(Profiler))) Profiler();
    profiler->output = output;
    lua_newtable(state);
    lua_pushcfunction(state, &CollectProfiler);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, kProfilerKey);

    lua_getfield(state, LUA_REGISTRYINDEX, "prof_table");
    if (lua_isnil(state, -1))
    {
        lua_newtable(state);
        lua_setfield(state, LUA_REGISTRYINDEX, "prof_table");
    }
    lua_pop(state, 1);

    static const luaL_Reg functions[] = {
        {"start", &Start},
        {"stop", &Stop},
        {"dump", &Dump},
        {nullptr, nullptr},
    };
    // Creates or fills the global `profiler` table and leaves it on the stack, hence the pop.
    luaL_register(state, "profiler", functions);
    lua_pop(state, 1);
}

} // namespace Velk
