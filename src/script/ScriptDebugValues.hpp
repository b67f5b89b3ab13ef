// What the script debugger shows of a stopped script: its frames, their
// scopes (locals, upvalues, globals), values as the editor's variables
// (tables expand; engine objects show their class and the properties of
// their class description), expressions evaluated in a frame, and the
// scripts' sources (loose files by their path on disk, packed ones by
// reference, their text read from the bundles).
//
// References handed to the editor stay valid while the script stands still.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct lua_State;

namespace Velk
{

struct DebugFrame
{
    lua_State* thread;
    int level;
};

class ScriptDebugValues
{
public:
    using Json = nlohmann::json;

    explicit ScriptDebugValues(lua_State* state);

    // The frames of the stopped thread from firstLevel and, when that is a
    // coroutine, the main thread's below them.
    void Capture(lua_State* thread, int firstLevel);
    // Forgets the frames and every reference.
    void Release();

    const std::vector<DebugFrame>& GetFrames() const { return frames; }
    Json DescribeFrame(int index);
    // Frame ids are indices + 1.
    Json DescribeScopes(int frameId);
    Json DescribeVariables(int reference);
    // In the frame's scope (0: the globals); errors throw
    // std::invalid_argument with Lua's message.
    Json Evaluate(lua_State* thread, int frameId, const std::string& expression);
    // The breakpoint condition in the scope of the function running on the
    // thread; an error in it counts as true (the editor sees the stop).
    bool IsConditionTrue(lua_State* thread, const std::string& condition);

    // A path from the editor, relative to the game's folder when inside it.
    std::string PathFromEditor(const std::string& path) const;
    // The chunk path a source reference stands for ("" when unknown).
    std::string ChunkOfReference(int reference) const;
    std::string SourceText(int reference) const;

private:
    enum HandleKind
    {
        HANDLE_LOCALS,
        HANDLE_UPVALUES,
        HANDLE_GLOBALS,
        HANDLE_TABLE,
        HANDLE_OBJECT,
    };
    struct Handle
    {
        HandleKind kind;
        int frame; // index into frames
        int slot;  // index into the values table
    };

    int AddHandle(HandleKind kind, int frame, int slot);
    // Keeps the value on the work thread's top (popped) for a handle.
    int KeepValue();
    // The value on the work thread's top as a variable (popped).
    Json DescribeValue(const std::string& name);
    void DescribeTable(int slot, Json& list);
    void DescribeObject(int slot, Json& list);
    void DescribeLocals(const DebugFrame& frame, Json& list);
    void DescribeUpvalues(const DebugFrame& frame, Json& list);
    // Pushes onto the work thread the table that evaluation in the frame
    // sees: the frame's upvalues and locals, falling back on its globals.
    void PushScope(const DebugFrame& frame);
    // Writes locals and upvalues that an evaluation changed back.
    void WriteBackScope(const DebugFrame& frame);
    // Loads the expression (or statement) and runs it in the scope.
    int RunInScope(const DebugFrame* frame, const std::string& code);
    Json DescribeSource(const char* source);
    const DebugFrame* FindFrame(int frameId) const;

    lua_State* state;
    lua_State* work;
    int workReference;
    int valuesReference = 0;
    int valueCount = 0;
    std::vector<DebugFrame> frames;
    std::vector<Handle> handles;
    // Source references: the chunk names of packed or unnamed sources.
    std::vector<std::string> sources;
};

} // namespace Velk
