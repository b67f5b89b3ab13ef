/*
 * Builds the `package` table and registers `require`, `GetScriptPath`, `GetScriptDirectory` and
 * `Print` as globals. `require` resolves a name against package.path, opens candidates through the
 * bundle system, loads the chunk with LoadScript and caches the result in the registry's _LOADED
 * table, which package.loaded shares. Setup runs as a called C function so that the functions it
 * registers take `package` as their environment, which is where FindModuleFile reads the path.
 */
#include "script/ScriptPackage.hpp"

#include "core/Debug.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/PathUtils.hpp"
#include "script/ScriptDebugger.hpp"
#include "script/ScriptState.hpp"

#include <lua.hpp>
#include <string>

namespace Velk
{

namespace
{

// Marks a module whose chunk is running, so that a module requiring itself
// is caught instead of recursing.
int loadingSentinel;

std::string FindModuleFile(lua_State* state, const char* name)
{
    lua_getfield(state, LUA_ENVIRONINDEX, "path");
    if (!lua_isstring(state, -1))
        luaL_error(state, "'package.%s' must be a string", "path");
    std::string templates = lua_tostring(state, -1);
    lua_pop(state, 1);

    BundleSystem* bundles = BundleSystem::GetInstance();
    for (const std::string& pattern : SplitByChar(templates, ';'))
    {
        // Empty entries, such as one after a trailing ';', are skipped.
        if (pattern.empty())
            continue;
        // Dots stay dots: modules are flat files, not directories.
        std::string candidate = ReplaceAll(pattern, "?", name);
        if (FileHandle file = bundles->OpenFile(candidate, FILE_OPEN_READ))
        {
            bundles->CloseFile(file);
            return candidate;
        }
    }
    return std::string();
}

int Require(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    // Index 2 then holds _LOADED for the rest of the function.
    lua_settop(state, 1);
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    const int loaded = 2;

    lua_getfield(state, loaded, name);
    if (lua_toboolean(state, -1))
    {
        if (lua_touserdata(state, -1) == &loadingSentinel)
            luaL_error(state, "loop or previous error loading module '%s'", name);
        return 1;
    }
    lua_pop(state, 1);

    std::string file = FindModuleFile(state, name);
    if (file.empty())
        luaL_error(state, "error loading module '%s':\n\tfile not found or cannot be read", name);
    // The message on top of the stack after a failed load is quoted into the error.
    if (LoadScript(state, file.c_str()) != 0)
        luaL_error(state, "error loading module '%s' from file '%s':\n\t'%s'", name, file.c_str(),
                   lua_tostring(state, -1));

    // The sentinel goes in before the chunk runs, so a nested require of the same name reports a
    // loop; if the chunk raises an error the sentinel stays, and later requires of that name
    // report the same message.
    lua_pushlightuserdata(state, &loadingSentinel);
    lua_setfield(state, loaded, name);
    lua_pushstring(state, name);
    lua_call(state, 1, 1);
    if (!lua_isnil(state, -1))
        lua_setfield(state, loaded, name);
    lua_getfield(state, loaded, name);
    // A chunk that returned nil and set no package.loaded entry itself is recorded as true, which
    // require then returns.
    if (lua_touserdata(state, -1) == &loadingSentinel)
    {
        lua_pushboolean(state, 1);
        lua_pushvalue(state, -1);
        lua_setfield(state, loaded, name);
    }
    return 1;
}

// The path of the file that holds the calling function, or "".
std::string CallerScriptPath(lua_State* state)
{
    lua_Debug info;
    // Level 1 is the Lua function that called this C function.
    if (!lua_getstack(state, 1, &info) || !lua_getinfo(state, "S", &info))
        return std::string();
    // Only sources starting with '@' name a file; chunks loaded from strings give "".
    if (!info.source || info.source[0] != '@')
        return std::string();
    return GetNormalizedPath(info.source + 1);
}

int GetScriptPath(lua_State* state)
{
    std::string path = CallerScriptPath(state);
    lua_pushlstring(state, path.data(), path.size());
    return 1;
}

int GetScriptDirectory(lua_State* state)
{
    std::string directory = ExtractBranch(CallerScriptPath(state));
    lua_pushlstring(state, directory.data(), directory.size());
    return 1;
}

int Print(lua_State* state)
{
    int last = lua_gettop(state);
    std::string text;
    if (last > 0)
    {
        // Strings and numbers print as they are; anything else as tostring shows it.
        lua_getglobal(state, "tostring");
        lua_pushvalue(state, last);
        lua_call(state, 1, 1);
        if (const char* converted = lua_tostring(state, -1))
            text = converted;
    }
    // The same line goes to the debugger, when one is connected, and to DebugPrint.
    SendScriptDebuggerOutput(state, (text + "\n").c_str());
    text += "\n";
    DebugPrint(text);
    return 0;
}

int SetUpPackage(lua_State* state)
{
    lua_newtable(state);
    lua_pushvalue(state, -1);
    lua_setglobal(state, "package");
    // The functions registered below see `package` as their environment.
    lua_pushvalue(state, -1);
    lua_replace(state, LUA_ENVIRONINDEX);

    lua_pushstring(state, ".\\?.lua;?.lua");
    lua_setfield(state, -2, "path");

    // An existing _LOADED table is reused, so modules already loaded stay visible.
    lua_getfield(state, LUA_REGISTRYINDEX, "_LOADED");
    if (lua_isnil(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, "_LOADED");
    }
    lua_setfield(state, -2, "loaded");

    static const luaL_Reg globals[] = {
        {"require", &Require},
        {"GetScriptPath", &GetScriptPath},
        {"GetScriptDirectory", &GetScriptDirectory},
        {"Print", &Print},
        {nullptr, nullptr},
    };
    for (const luaL_Reg* entry = globals; entry->name; ++entry)
    {
        lua_pushcfunction(state, entry->func);
        lua_setglobal(state, entry->name);
    }
    return 0;
}

} // namespace

void OpenScriptPackage(lua_State* state)
{
    // Called through lua_call rather than directly, so SetUpPackage has a frame of its own whose
    // environment can be replaced without touching the caller's.
    lua_pushcfunction(state, &SetUpPackage);
    lua_call(state, 0, 0);
}

} // namespace Velk
