/*
 * Turns a stopped Lua stack into the debug adapter's JSON. Capture records the frames, and the
 * Describe methods hand out 1-based references into the handles list. DescribeVariables later
 * turns a reference back into locals, upvalues, a table's entries or an engine object's
 * properties. All inspection runs on a private work thread, whose values table anchors every table
 * and object a reference points at; Release drops the handles and that table together before the
 * next stop. Evaluation builds a scope table from a frame's upvalues and locals, runs the code
 * with it as environment, then copies changed values back into the frame.
 */
#include "script/ScriptDebugValues.hpp"

#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/MemoryStream.hpp"
#include "files/PathUtils.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/ClassRegistry.hpp"
#include "objects/OTextArchive.hpp"
#include "objects/Object.hpp"
#include "objects/PropertyInfo.hpp"
#include "script/ScriptBoxing.hpp"

#include <cstring>
#include <lua.hpp>
#include <stdexcept>

namespace Velk
{

namespace
{

// Strings longer than this are cut in the variables view.
constexpr size_t kMaxShownString = 4096;
// Tables list at most this many entries.
constexpr int kMaxShownEntries = 2000;

// Lua gives its internal slots names that start with '(', such as the hidden state of a for loop,
// and these are not shown.
bool IsTemporary(const char* name)
{
    return name[0] == '(';
}

// Calls visit(name, index) with each named local of the frame on the work
// thread's top; visit takes the value off.
template <class Visit>
void VisitLocals(lua_State* thread, lua_Debug& info, lua_State* work, Visit visit)
{
    // Local indices start at 1 and run until lua_getlocal returns null. Each value is moved from
    // the frame's thread onto the work thread, so every visitor works on one stack, and skipped
    // temporaries are popped here so that stack stays balanced.
    for (int i = 1;; ++i)
    {
        const char* name = lua_getlocal(thread, &info, i);
        if (!name)
            break;
        lua_xmove(thread, work, 1);
        if (IsTemporary(name))
            lua_pop(work, 1);
        else
            visit(name, i);
    }
}

// The same for the upvalues of the function at `function` on the work thread.
template <class Visit>
void VisitUpvalues(lua_State* work, int function, Visit visit)
{
    // lua_getupvalue pushes each value onto the work thread and the visitor must take it off. The
    // index is passed on so that unnamed upvalues (C functions have empty names) can be shown or
    // written back by position.
    for (int i = 1;; ++i)
    {
        const char* name = lua_getupvalue(work, function, i);
        if (!name)
            break;
        visit(name, i);
    }
}

std::string ToText(lua_State* thread, int index)
{
    size_t length = 0;
    // Copied with its length, so strings holding zero bytes are kept whole; a value Lua can't turn
    // into text gives an empty string.
    const char* text = lua_tolstring(thread, index, &length);
    return text ? std::string(text, length) : std::string();
}

// The engine object a value boxes, or null (other userdata, a dead object).
Object* ToEngineObject(lua_State* thread, int index)
{
    // A full userdata's length is its byte size, so anything smaller than a ScriptBox cannot be a
    // box and its memory is never read.
    if (lua_type(thread, index) != LUA_TUSERDATA || lua_objlen(thread, index) < sizeof(ScriptBox))
        return nullptr;
    const auto* box = static_cast<const ScriptBox*>(lua_touserdata(thread, index));
    // A box whose pointer was cleared, or a userdata without a metatable, is not an engine object;
    // lua_getmetatable pushes nothing when it fails, so the stack stays as it was.
    if (!box->pointer || !lua_getmetatable(thread, index))
        return nullptr;
    // tolua++ keeps each class metatable's type name in the registry.
    lua_rawget(thread, LUA_REGISTRYINDEX);
    std::string typeName = ToText(thread, -1);
    lua_pop(thread, 1);
    // A script-extensible wrapper is its engine class underneath.
    if (size_t wrapper = typeName.find("Lua__"); wrapper != std::string::npos)
        typeName.erase(wrapper, 5);
    // Example: a metatable named "Lua__Sprite" becomes "Sprite" above. Only names the class
    // registry knows pass here, so userdata of other bindings is rejected.
    if (typeName.empty() || !ClassRegistry::GetInstance()->FindClass(typeName))
        return nullptr;
    auto* object = static_cast<Object*>(box->pointer);
    // The box records the object's id when it was made. When the object at that address now
    // carries a different id, the box is treated as dead and null is returned rather than the
    // reused memory.
    return object->GetObjectId() == box->serial ? object : nullptr;
}

std::string PropertyText(PropertyInfo* property, Object* object)
{
    // Writes the property through a text archive into memory and returns what was written, so each
    // property type formats itself.
    MemoryStream stream;
    OTextArchive archive(stream, 0);
    property->WriteToArchive(object, archive);
    std::string text(reinterpret_cast<const char*>(stream.GetData()),
                     static_cast<size_t>(stream.GetSize()));
    // Trailing newlines and spaces are trimmed so that the value fits on one line of the variables
    // view.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

ScriptDebugValues::ScriptDebugValues(lua_State* state) : state(state)
{
    // A thread of our own to look at values with; no hook runs on it.
    work = lua_newthread(state);
    // Evaluations, conditions and tostring calls run on this thread; with no hook on it, they
    // cannot re-enter the debugger.
    lua_sethook(work, nullptr, 0, 0);
    // luaL_ref pops the new thread from the state's stack and anchors it in the registry, so it is
    // not collected while this object lives.
    workReference = luaL_ref(state, LUA_REGISTRYINDEX);
}

void ScriptDebugValues::Capture(lua_State* thread, int firstLevel)
{
    // A new capture first forgets the previous stop's frames, handles and kept values, so
    // references from that stop are no longer valid.
    Release();
    lua_Debug info;
    // Frames of the stopped thread come first, from firstLevel up (1 skips an error handler).
    // Frame ids index this list, so its order is the order the editor shows.
    for (int level = firstLevel; lua_getstack(thread, level, &info); ++level)
        frames.push_back(DebugFrame{thread, level});
    // When a coroutine stopped, the main thread's frames are appended below it, starting at its
    // level 0, which is the function that resumed the coroutine.
    if (thread != state)
        for (int level = 0; lua_getstack(state, level, &info); ++level)
            frames.push_back(DebugFrame{state, level});
    // A fresh values table for this stop. KeepValue fills it, and Release gives back its registry
    // reference.
    lua_newtable(work);
    valuesReference = luaL_ref(work, LUA_REGISTRYINDEX);
}

void ScriptDebugValues::Release()
{
    frames.clear();
    handles.clear();
    // Zero means no table is held, as before the first capture.
    if (valuesReference)
        luaL_unref(work, LUA_REGISTRYINDEX, valuesReference);
    valuesReference = 0;
    valueCount = 0;
    // Clears anything left on the work thread, so later absolute stack indices start from an empty
    // stack.
    lua_settop(work, 0);
}

const DebugFrame* ScriptDebugValues::FindFrame(int frameId) const
{
    // Example: with 3 frames, ids 1 to 3 are valid and give frames[0] to frames[2], while ids 0
    // and 4 give null.
    if (frameId < 1 || frameId > static_cast<int>(frames.size()))
        return nullptr;
    return &frames[static_cast<size_t>(frameId - 1)];
}

int ScriptDebugValues::AddHandle(HandleKind kind, int frame, int slot)
{
    handles.push_back(Handle{kind, frame, slot});
    // References are 1-based because 0 tells the editor that a variable has no children. They only
    // grow until Release, so each scopes or variables request adds new handles.
    return static_cast<int>(handles.size());
}

int ScriptDebugValues::KeepValue()
{
    // The value is on top. The values table is pushed and inserted below it, rawseti stores the
    // value at the next slot and pops it, and then the table is popped, so the stack ends as it
    // was before the value was pushed.
    lua_rawgeti(work, LUA_REGISTRYINDEX, valuesReference);
    lua_insert(work, -2);
    lua_rawseti(work, -2, ++valueCount);
    lua_pop(work, 1);
    return valueCount;
}

ScriptDebugValues::Json ScriptDebugValues::DescribeSource(const char* source)
{
    // A null source shows as '?'; only chunk names starting with '@' are file names.
    std::string chunk = source ? source : "?";
    if (chunk[0] == '@')
    {
        // Loose files are looked up below the current directory. When one exists, the editor opens
        // it by its path on disk and no reference is made.
        const std::string path = GetNormalizedPath(chunk.substr(1));
        FileSystem* fileSystem = FileSystem::GetInstance();
        const std::string onDisk = ConcatPaths(fileSystem->GetCurrentDirectory(), path);
        const std::string name = path.substr(path.rfind('/') + 1);
        if (fileSystem->PathExists(onDisk, FIND_FILE))
            return Json{{"name", name}, {"path", onDisk}};
        chunk = "@" + path;
    }
    // A linear search keeps one reference per chunk name, so the same packed file always gets the
    // same reference for this object's lifetime.
    size_t reference = 0;
    while (reference < sources.size() && sources[reference] != chunk)
        ++reference;
    if (reference == sources.size())
        sources.push_back(chunk);
    // Example: "@scripts/ai.lua" gives "ai.lua". "@ai.lua" has no '/', so rfind gives npos and
    // npos + 1 is 0; the whole "@ai.lua" is taken and its '@' is stripped below. Chunks not loaded
    // from files show as "[string]".
    std::string name = chunk[0] == '@' ? chunk.substr(chunk.rfind('/') + 1) : "[string]";
    if (!name.empty() && name[0] == '@')
        name.erase(0, 1);
    // The reference sent is the index + 1, which ChunkOfReference and SourceText turn back into
    // the chunk name.
    return Json{{"name", name},
                {"sourceReference", reference + 1},
                {"origin", chunk[0] == '@' ? "contents.dat" : "string"}};
}

ScriptDebugValues::Json ScriptDebugValues::DescribeFrame(int index)
{
    // index is 0-based here, while the id sent to the editor is index + 1.
    const DebugFrame& frame = frames[static_cast<size_t>(index)];
    lua_Debug info;
    lua_getstack(frame.thread, frame.level, &info);
    lua_getinfo(frame.thread, "nSl", &info);
    std::string name = info.name ? info.name : "?";
    // Lua reports 'main' for a chunk's top level, which has no name of its own.
    if (std::strcmp(info.what, "main") == 0)
        name = "main chunk";
    // The main thread's level 0 frame follows a coroutine's frames only when Capture appended
    // them, and it is the call that resumed that coroutine.
    if (frame.thread != frames.front().thread && frame.thread == state && frame.level == 0)
        name += " (resumed the coroutine)";
    Json described{{"id", index + 1}, {"name", name}, {"line", 0}, {"column", 0}};
    if (std::strcmp(info.what, "C") == 0)
    {
        described["name"] = "[C] " + name;
        described["presentationHint"] = "subtle";
        return described;
    }
    described["line"] = info.currentline;
    described["column"] = 1;
    described["source"] = DescribeSource(info.source);
    return described;
}

ScriptDebugValues::Json ScriptDebugValues::DescribeScopes(int frameId)
{
    if (!FindFrame(frameId))
        throw std::invalid_argument("no such frame");
    const int frame = frameId - 1;
    // Each call makes three new handles for the frame, stored with its 0-based index. Globals is
    // marked expensive so the editor does not fetch it unasked.
    return Json::array({
        {{"name", "Locals"},
         {"presentationHint", "locals"},
         {"variablesReference", AddHandle(HANDLE_LOCALS, frame, 0)},
         {"expensive", false}},
        {{"name", "Upvalues"},
         {"variablesReference", AddHandle(HANDLE_UPVALUES, frame, 0)},
         {"expensive", false}},
        {{"name", "Globals"},
         {"variablesReference", AddHandle(HANDLE_GLOBALS, frame, 0)},
         {"expensive", true}},
    });
}

ScriptDebugValues::Json ScriptDebugValues::DescribeValue(const std::string& name)
{
    // variablesReference stays 0 unless the value is a table or an engine object, the only values
    // that expand.
    Json variable{{"name", name}, {"variablesReference", 0}};
    const int type = lua_type(work, -1);
    variable["type"] = lua_typename(work, type);
    switch (type)
    {
    case LUA_TNIL:
        variable["value"] = "nil";
        break;
    case LUA_TBOOLEAN:
        variable["value"] = lua_toboolean(work, -1) ? "true" : "false";
        break;
    case LUA_TNUMBER:
        // lua_tolstring formats the number as Lua prints it, converting the stack slot in place;
        // that slot is popped at the end.
        variable["value"] = ToText(work, -1);
        break;
    case LUA_TSTRING:
    {
        std::string text = ToText(work, -1);
        // Example: a 5000-character string shows its first 4096 characters followed by "...", all
        // inside quotes.
        if (text.size() > kMaxShownString)
            text = text.substr(0, kMaxShownString) + "...";
        variable["value"] = "\"" + text + "\"";
        break;
    }
    case LUA_TTABLE:
    {
        // The address tells tables apart. A copy is pushed because KeepValue consumes the top, and
        // the original is popped at the end.
        variable["value"] = Sprintf("table: %p", lua_topointer(work, -1));
        lua_pushvalue(work, -1);
        variable["variablesReference"] = AddHandle(HANDLE_TABLE, 0, KeepValue());
        break;
    }
    default:
        // Userdata that boxes a live engine object shows its class name and expands into its
        // properties.
        if (Object* object = ToEngineObject(work, -1))
        {
            variable["type"] = object->GetClassInfo()->GetClassName();
            variable["value"] = object->GetClassInfo()->GetClassName();
            lua_pushvalue(work, -1);
            variable["variablesReference"] = AddHandle(HANDLE_OBJECT, 0, KeepValue());
            break;
        }
        // Functions, other userdata and threads go through the global tostring under pcall, so a
        // failing __tostring shows '?' instead of raising. Either the text or the error is popped
        // next.
        lua_getglobal(work, "tostring");
        lua_pushvalue(work, -2);
        variable["value"] = lua_pcall(work, 1, 1, 0) == 0 ? ToText(work, -1) : "?";
        lua_pop(work, 1);
        break;
    }
    // Every branch leaves the described value on top, so this one pop keeps DescribeValue's rule
    // that it consumes the value.
    lua_pop(work, 1);
    return variable;
}

void ScriptDebugValues::DescribeTable(int slot, Json& list)
{
    // Fetches the kept table from its slot and removes the values table. This leaves the table at
    // an absolute index that lua_next can use while pairs are pushed above it.
    lua_rawgeti(work, LUA_REGISTRYINDEX, valuesReference);
    lua_rawgeti(work, -1, slot);
    lua_remove(work, -2);
    const int table = lua_gettop(work);
    int shown = 0;
    lua_pushnil(work);
    // The counter is checked after lua_next has pushed a pair, so the 2001st entry ends the loop
    // with its key and value still on the stack; at most 2000 entries are shown.
    while (lua_next(work, table) != 0 && shown++ < kMaxShownEntries)
    {
        std::string name;
        // String keys show as plain names, numbers as [n], and any other key by its type name and
        // address.
        if (lua_type(work, -2) == LUA_TSTRING)
            name = ToText(work, -2);
        else if (lua_type(work, -2) == LUA_TNUMBER)
            name = "[" + ToText(work, -2) + "]";
        else
            name = Sprintf("[%s: %p]", luaL_typename(work, -2), lua_topointer(work, -2));
        // DescribeValue pops the value and leaves the key for the next lua_next call.
        list.push_back(DescribeValue(name));
    }
    // Drops the table and whatever pair the cap left behind, restoring the stack as it was before
    // the call.
    lua_settop(work, table - 1);
}

void ScriptDebugValues::DescribeObject(int slot, Json& list)
{
    lua_rawgeti(work, LUA_REGISTRYINDEX, valuesReference);
    lua_rawgeti(work, -1, slot);
    // The object is checked again at expansion time, so an object destroyed since the reference
    // was handed out expands to nothing.
    Object* object = ToEngineObject(work, -1);
    // Pops the value and the values table; only the object pointer is used from here on.
    lua_pop(work, 2);
    if (!object)
        return;
    std::vector<PropertyInfo*> properties;
    object->GetClassInfo()->GetProperties(properties, true);
    // Properties are shown as text and never expand.
    for (PropertyInfo* property : properties)
        list.push_back({{"name", property->GetName()},
                        {"value", PropertyText(property, object)},
                        {"variablesReference", 0}});
}

void ScriptDebugValues::DescribeLocals(const DebugFrame& frame, Json& list)
{
    lua_Debug info;
    // A frame that no longer exists on its thread gives an empty list.
    if (!lua_getstack(frame.thread, frame.level, &info))
        return;
    VisitLocals(frame.thread, info, work,
                [&](const char* name, int) { list.push_back(DescribeValue(name)); });
}

void ScriptDebugValues::DescribeUpvalues(const DebugFrame& frame, Json& list)
{
    lua_Debug info;
    if (!lua_getstack(frame.thread, frame.level, &info))
        return;
    // 'f' pushes the running function onto the frame's thread; it is moved to the work thread,
    // where its upvalues are read.
    lua_getinfo(frame.thread, "f", &info);
    lua_xmove(frame.thread, work, 1);
    const int function = lua_gettop(work);
    // Unnamed upvalues are shown by position, e.g. "[2]".
    VisitUpvalues(work, function,
                  [&](const char* name, int index)
                  { list.push_back(DescribeValue(*name ? name : Sprintf("[%d]", index))); });
    // Removes the function once DescribeValue has popped every upvalue.
    lua_settop(work, function - 1);
}

ScriptDebugValues::Json ScriptDebugValues::DescribeVariables(int reference)
{
    // References outside 1..handles.size() throw, and the caller turns std::invalid_argument into
    // a failed response.
    if (reference < 1 || reference > static_cast<int>(handles.size()))
        throw std::invalid_argument("no such variables reference");
    // Copied, because describing adds handles and may reallocate the vector.
    const Handle handle = handles[static_cast<size_t>(reference - 1)];
    Json list = Json::array();
    switch (handle.kind)
    {
    case HANDLE_LOCALS:
        DescribeLocals(frames[static_cast<size_t>(handle.frame)], list);
        break;
    case HANDLE_UPVALUES:
        DescribeUpvalues(frames[static_cast<size_t>(handle.frame)], list);
        break;
    case HANDLE_GLOBALS:
        // Globals are kept like any table, so each expansion of the Globals scope stores the table
        // again in a new slot.
        lua_pushvalue(work, LUA_GLOBALSINDEX);
        DescribeTable(KeepValue(), list);
        break;
    case HANDLE_TABLE:
        DescribeTable(handle.slot, list);
        break;
    case HANDLE_OBJECT:
        DescribeObject(handle.slot, list);
        break;
    }
    return list;
}

void ScriptDebugValues::PushScope(const DebugFrame& frame)
{
    lua_Debug info;
    // When this function returns, the scope table is on top; the function sits above it only while
    // its upvalues and locals are read.
    lua_newtable(work);
    const int scope = lua_gettop(work);
    lua_getstack(frame.thread, frame.level, &info);
    lua_getinfo(frame.thread, "f", &info);
    lua_xmove(frame.thread, work, 1);
    const int function = lua_gettop(work);
    // Locals come last: they hide upvalues of the same name.
    auto store = [&](const char* name, int) { lua_setfield(work, scope, name); };
    VisitUpvalues(work, function, store);
    VisitLocals(frame.thread, info, work, store);
    // Names neither local nor upvalue are the function's globals.
    lua_newtable(work);
    lua_getfenv(work, function);
    lua_pushvalue(work, -1);
    // The stack holds the scope, function, metatable, environment and a copy of the environment;
    // the copy becomes __index and the environment becomes __newindex.
    lua_setfield(work, -3, "__index");
    lua_setfield(work, -2, "__newindex");
    lua_setmetatable(work, scope);
    // Drops the function, leaving the scope on top.
    lua_settop(work, scope);
}

void ScriptDebugValues::WriteBackScope(const DebugFrame& frame)
{
    // The scope table must be on top of the work thread, where RunInScope puts a copy of it.
    const int scope = lua_gettop(work);
    lua_Debug info;
    if (!lua_getstack(frame.thread, frame.level, &info))
        return;
    // The last local of a name is the one the code sees.
    std::map<std::string, int> locals;
    // Values are popped at once, since only the index per name matters; later indices overwrite
    // earlier ones in the map.
    VisitLocals(frame.thread, info, work,
                [&](const char* name, int index)
                {
                    lua_pop(work, 1);
                    locals[name] = index;
                });
    for (const auto& [name, index] : locals)
    {
        // Each local gets the scope's value for its name, moved to the frame's thread because
        // lua_setlocal pops from there; a name missing from the scope writes nil.
        lua_getfield(work, scope, name.c_str());
        lua_xmove(work, frame.thread, 1);
        lua_setlocal(frame.thread, &info, index);
    }
    lua_getinfo(frame.thread, "f", &info);
    lua_xmove(frame.thread, work, 1);
    const int function = lua_gettop(work);
    VisitUpvalues(work, function,
                  [&](const char* name, int index)
                  {
                      lua_pop(work, 1);
                      // Unnamed upvalues, and those hidden by a local of the same name, are left
                      // alone, because the scope holds the local's value under that name.
                      if (!*name || locals.count(name))
                          return;
                      lua_getfield(work, scope, name);
                      // lua_setupvalue pops the value fetched from the scope.
                      lua_setupvalue(work, function, index);
                  });
    // Removes the function and leaves the scope on top for the caller to pop.
    lua_settop(work, scope);
}

int ScriptDebugValues::RunInScope(const DebugFrame* frame, const std::string& code)
{
    const int base = lua_gettop(work);
    // The code is first compiled as an expression so that its values come back. Example: "x + 1"
    // loads as "return x + 1", while "x = 5" fails there and is loaded as a statement, which
    // returns nothing.
    const std::string expression = "return " + code;
    if (luaL_loadbuffer(work, expression.data(), expression.size(), "=evaluate") != 0)
    {
        // Pops the first compile error; only the second one is reported.
        lua_pop(work, 1);
        if (luaL_loadbuffer(work, code.data(), code.size(), "=evaluate") != 0)
        {
            std::string error = ToText(work, -1);
            // The stack is cut back to base before throwing, so the caller finds it as it was.
            lua_settop(work, base);
            throw std::invalid_argument(error);
        }
    }
    // Without a frame, the chunk keeps the environment it was loaded with.
    if (frame)
    {
        // The stack becomes chunk, scope. A copy of the scope is inserted under the chunk at base
        // + 1, and the other copy becomes the chunk's environment, so names the code uses resolve
        // through the scope.
        PushScope(*frame);
        lua_pushvalue(work, -1);
        lua_insert(work, base + 1);
        lua_setfenv(work, -2);
    }
    // Every result is kept; on error, the message is read and the stack is cut back to base before
    // throwing.
    if (lua_pcall(work, 0, LUA_MULTRET, 0) != 0)
    {
        std::string error = ToText(work, -1);
        lua_settop(work, base);
        throw std::invalid_argument(error);
    }
    if (frame)
    {
        // The scope sits under the results.
        const int results = lua_gettop(work) - base - 1;
        // WriteBackScope needs the scope on top, so a copy is pushed before it and popped after.
        // The original is then removed so the results start at base + 1.
        lua_pushvalue(work, base + 1);
        WriteBackScope(*frame);
        lua_pop(work, 1);
        lua_remove(work, base + 1);
        return results;
    }
    return lua_gettop(work) - base;
}

ScriptDebugValues::Json ScriptDebugValues::Evaluate(lua_State*, int frameId,
                                                    const std::string& expression)
{
    // A frameId of 0, or an unknown one, gives no frame, so the code runs with the work thread's
    // globals, which lua_newthread shares with the state.
    const DebugFrame* frame = FindFrame(frameId);
    if (!valuesReference)
    {
        // Evaluation while the script runs: references are not kept.
        lua_newtable(work);
        valuesReference = luaL_ref(work, LUA_REGISTRYINDEX);
    }
    const int base = lua_gettop(work);
    const int results = RunInScope(frame, expression);
    if (results == 0)
        return Json{{"result", ""}, {"variablesReference", 0}};
    // The first result is the one shown and expanded.
    lua_settop(work, base + 1);
    // DescribeValue pops the result, so the stack is back at base. A table or object result gets a
    // reference the editor can expand while these references last.
    Json value = DescribeValue("result");
    return Json{{"result", value["value"]},
                {"type", value["type"]},
                {"variablesReference", value["variablesReference"]}};
}

bool ScriptDebugValues::IsConditionTrue(lua_State* thread, const std::string& condition)
{
    // Level 0 is the function running on the thread whose line hook fired.
    const DebugFrame frame{thread, 0};
    const int base = lua_gettop(work);
    bool result = true;
    try
    {
        // A statement with no results leaves the result true, as does an error, which is swallowed
        // here.
        if (RunInScope(&frame, condition) > 0)
            result = lua_toboolean(work, base + 1) != 0;
    }
    catch (const std::invalid_argument&)
    {
    }
    // Drops the results so that the work thread's stack ends where it began.
    lua_settop(work, base);
    return result;
}

std::string ScriptDebugValues::PathFromEditor(const std::string& path) const
{
    const std::string folder = FileSystem::GetInstance()->GetCurrentDirectory();
    // Example: with the folder "/game", the path "/game/scripts/a.lua" loses the "/game" prefix
    // and keeps the rest; a path outside the folder, or one equal to it, comes back unchanged.
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0)
        return path.substr(folder.size());
    return path;
}

std::string ScriptDebugValues::ChunkOfReference(int reference) const
{
    if (reference < 1 || reference > static_cast<int>(sources.size()))
        return std::string();
    const std::string& chunk = sources[static_cast<size_t>(reference - 1)];
    // String chunks have no path, so a reference to one gives the empty string.
    return chunk[0] == '@' ? chunk.substr(1) : std::string();
}

std::string ScriptDebugValues::SourceText(int reference) const
{
    if (reference < 1 || reference > static_cast<int>(sources.size()))
        throw std::invalid_argument("no such source");
    const std::string& chunk = sources[static_cast<size_t>(reference - 1)];
    // A chunk name starting with '=' carries no text and gives an empty file; any other chunk name
    // not starting with '@' is returned as the text itself.
    if (chunk[0] != '@')
        return chunk[0] == '=' ? std::string() : chunk;
    BundleSystem* bundles = BundleSystem::GetInstance();
    // Files are read through the bundle system by the chunk's path without its '@'.
    FileHandle file = bundles->OpenFile(chunk.substr(1), FILE_OPEN_READ);
    if (!file)
        throw std::invalid_argument("cannot read " + chunk.substr(1));
    std::string text;
    char buffer[16384];
    // Reads 16 KiB at a time until ReadFile returns zero or less.
    for (int32_t read; (read = bundles->ReadFile(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(read));
    bundles->CloseFile(file);
    return text;
}

} // namespace Velk
