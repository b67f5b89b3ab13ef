#include "runner/VelkBoxMain.hpp"

#include "app/Application.hpp"
#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "core/ThreadSync.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"
#include "objects/FileAttributes.hpp"
#include "script/ScriptApi.hpp"
#include "script/ScriptDebugger.hpp"
#include "script/ScriptProfiler.hpp"
#include "script/ScriptState.hpp"

#include <lua.hpp>
#include <memory>

namespace Velk
{

const char* const kInstanceLockName = "5E2B7C1A-93D4-4F6B-A0C8-1D7E4B9F3A62";

namespace
{

const char* const kMainScript = "Main.lua";
const char* const kContentsFile = "contents.dat";

// The profiler's report goes to the debugger when one is connected.
void RunnerOutput(lua_State* state, const char* text)
{
    if (!SendScriptDebuggerOutput(state, text))
        DebugPrint(text);
}

const char* TopErrorText(lua_State* state)
{
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}

} // namespace

int VelkBoxMain(int, char**)
{
    // Created on first use and never released: the lock lasts as long as the
    // process, and the kernel drops it when the process ends.
    static std::unique_ptr<Mutex> instanceLock = Mutex::Create(kInstanceLockName);
    if (!instanceLock->TryLock())
        return 0;

    // The game's data: the packed bundle, then the loose files beside it,
    // which therefore override it and take what the game writes.
    FileSystem* fileSystem = FileSystem::GetInstance();
    BundleSystem* bundles = BundleSystem::GetInstance();
    const std::string workingDirectory = fileSystem->GetCurrentDirectory();
    const std::string contents = ConcatPaths(workingDirectory, kContentsFile);
    if (fileSystem->PathExists(contents, FIND_FILE_DIRECTORY))
        bundles->MountPackage(contents, FILE_OPEN_READ);
    bundles->MountDirectory(workingDirectory);

    if (!bundles->PathExists(kMainScript, FIND_FILE))
        VELK_PANIC(Sprintf("Script \"%s\" not found", kMainScript));
    BuildFileAttributes();

    lua_State* state = CreateScriptState(true);
    OpenScriptProfiler(state, &RunnerOutput);
    RegisterScriptApi(state);

    if (LoadScript(state, kMainScript) != 0)
        VELK_PANIC(Sprintf("Failed to load script: %s", TopErrorText(state)));
    if (ScriptDebuggerProtectedCall(state, 0, LUA_MULTRET) != 0)
        VELK_PANIC(Sprintf("Failed to run script: %s", TopErrorText(state)));

    // Scenes, cursors and the listener may hold script values: they go while
    // the state they belong to still exists. The application itself lasts
    // until the process ends.
    if (Application::IsAlive())
        Application::GetInstance()->ReleaseScriptObjects();
    CloseScriptState(state);
    return 0;
}

} // namespace Velk
