/*
 * Creates and closes the engine's Lua states and loads script files into them. Lua allocates
 * through the engine's memory manager, and a panic handler picked by the debugging flag reports
 * errors raised outside any protected call. LoadScript streams a file from the bundle system
 * through a reader callback into lua_load, and replaces whatever lua_load left on the stack with
 * its own message when a read fails.
 */
#include "script/ScriptState.hpp"

#include "core/Debug.hpp"
#include "core/MemoryManager.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"
#include "script/ScriptBoxing.hpp"
#include "script/ScriptDebugger.hpp"
#include "script/ScriptPackage.hpp"

#include <lua.hpp>

namespace Velk
{

namespace
{

constexpr int kReadBufferSize = 32768;

// Lua takes exhaustion as a null result, never as an exception.
void* Allocate(void*, void* block, size_t, size_t newSize)
{
    return MemoryManager::TryReallocate(block, newSize);
}

const char* ErrorText(lua_State* state)
{
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}

int PanicWithMessageBox(lua_State* state)
{
    Platform::ShowMessageBox(ErrorText(state), "Lua error has occurred",
                             Platform::MessageIcon::Warning);
    Platform::TerminateProcess(1);
}

int PanicToDebugOutput(lua_State* state)
{
    DebugError(Sprintf("unprotected error in call to Lua API (%s)\n", ErrorText(state)));
    return 0;
}

struct ReaderContext
{
    BundleSystem* bundles;
    FileHandle file;
    char* buffer;
    bool failed;
};

// This is the Lua reader callback. A null return ends the chunk, so end of file, a read error and
// an empty read all stop loading. Only the error sets failed, which LoadScript checks afterwards.
const char* ReadChunk(lua_State*, void* data, size_t* size)
{
    auto* context = static_cast<ReaderContext*>(data);
    *size = 0;
    if (context->bundles->IsFileAtEof(context->file))
        return nullptr;
    int32_t read = context->bundles->ReadFile(context->file, context->buffer, kReadBufferSize);
    if (read < 0)
    {
        context->failed = true;
        return nullptr;
    }
    if (read == 0)
        return nullptr;
    *size = static_cast<size_t>(read);
    return context->buffer;
}

} // namespace

lua_State* CreateScriptState(bool debugging)
{
    lua_State* state = lua_newstate(&Allocate, nullptr);
    if (!state)
        return nullptr;
    lua_atpanic(state, debugging ? &PanicWithMessageBox : &PanicToDebugOutput);
    luaL_openlibs(state);
    OpenScriptPackage(state);
    if (debugging)
        AttachScriptDebugger(state);
    return state;
}

void CloseScriptState(lua_State* state)
{
    if (!state)
        return;
    // Cleanup runs first, before the debugger is detached and the state is torn down. When the
    // global is nil, only that nil is popped, which keeps the stack balanced.
    lua_getglobal(state, "Cleanup");
    if (!lua_isnil(state, -1))
        lua_call(state, 0, 0);
    else
        lua_pop(state, 1);
    DetachScriptDebugger(state);
    ScriptInstance::CloseState(state);
    lua_close(state);
}

int LoadScript(lua_State* state, const char* path)
{
    if (!path || !*path)
    {
        lua_pushstring(state, "File name is not specified");
        return SCRIPT_FILE_ERROR;
    }
    BundleSystem* bundles = BundleSystem::GetInstance();
    FileHandle file = bundles->OpenFile(path, FILE_OPEN_READ);
    if (!file)
    {
        lua_pushfstring(state, "Failed to open file %s", path);
        return SCRIPT_FILE_ERROR;
    }
    auto* buffer = static_cast<char*>(MemoryManager::Allocate(kReadBufferSize));
    if (!buffer)
    {
        bundles->CloseFile(file);
        lua_pushstring(state, "Failed to allocate memory for file buffer");
        return LUA_ERRMEM;
    }

    // The leading @ tells Lua that the chunk name is a file name, so error messages and debug info
    // cite it as a path.
    const std::string chunkName = "@" + GetNormalizedPath(path);
    ReaderContext context{bundles, file, buffer, false};
    int status = lua_load(state, &ReadChunk, &context, chunkName.c_str());

    // lua_load has read the whole file by the time it returns, so the buffer and the handle can be
    // released before the status is looked at.
    MemoryManager::Deallocate(buffer);
    bundles->CloseFile(file);
    if (context.failed)
    {
        // lua_load always leaves one value, either a function or an error message, even after a
        // failed read. Exactly that one value is popped and replaced by the file error.
        lua_pop(state, 1);
        lua_pushstring(state, Sprintf("Failed to read data from file %s: %s", path,
                                      FileSystem::GetInstance()->GetLastErrorText().c_str())
                                  .c_str());
        return SCRIPT_FILE_ERROR;
    }
    return status;
}

} // namespace Velk
