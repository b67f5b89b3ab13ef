/*
 * Runs a Debug Adapter Protocol session with an editor's adapter over a loopback connection,
 * started only when a token is found in the environment. AttachScriptDebugger connects, shakes
 * hands and parks a Debugger in the Lua registry behind a userdata whose __gc deletes it, then
 * serves requests until the editor finishes configuring. From then on, a count hook polls the
 * connection while scripts run. A line hook, switched on only for breakpoints, steps or a pause,
 * calls Stop, which serves requests in place until a continue or step lets the script go on.
 * Errors reach Stop through the handler that ScriptDebuggerProtectedCall installs, and
 * ScriptDebugValues supplies frames, variables and sources.
 */
#include "script/ScriptDebugger.hpp"

#include "app/Application.hpp"
#include "core/Debug.hpp"
#include "core/LoopbackConnection.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileSystem.hpp"
#include "files/PathUtils.hpp"
#include "script/DebugProtocol.hpp"
#include "script/ScriptDebugValues.hpp"
#include "script/ScriptHooks.hpp"

#include <cstdlib>
#include <lua.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velk
{

namespace
{

using Json = nlohmann::json;

// Nothing listening on the loopback address is refused at once; the timeout
// only bounds a port that is taken but never answers.
constexpr uint32_t kConnectTimeoutMilliseconds = 250;
// Bounds the whole exchange of greetings, measured from its start.
constexpr uint32_t kHandshakeTimeoutMilliseconds = 5000;
// How long the start waits for the editor's configuration.
constexpr uint32_t kConfigurationTimeoutMilliseconds = 30000;
// How often the running script looks at the connection.
constexpr uint32_t kPollIntervalMilliseconds = 50;
// The count hook fires every this many instructions, and it polls only once
// kPollIntervalMilliseconds have passed since the last poll.
constexpr int kInstructionsBetweenPolls = 1000;

// Registry key of the userdata holding the Debugger pointer.
const char* const kDebuggerKey = "velk.debugger";

struct Breakpoint
{
    std::string condition;
    std::string hitCondition;
    // Counts only passes where the condition held; the hit condition is checked against this
    // count.
    int hits = 0;
    // Sent back to the editor; each setBreakpoints request hands out new ids.
    int id = 0;
};

enum StepMode
{
    STEP_NONE,
    STEP_IN,
    STEP_OVER,
    STEP_OUT,
};

// The text of a chunk name as the breakpoint tables key it: the normalised
// path in lower case (packed names ignore case).
std::string SourceKey(const std::string& path)
{
    // Example: "Scripts/AI.lua" and "scripts/ai.lua" share one key, so a breakpoint set under
    // either name matches a chunk named by the other.
    return ToLower(GetNormalizedPath(path));
}

// Counts levels one by one, so its cost grows with the stack; it runs at each stop and on every
// line while stepping over or out.
int StackDepth(lua_State* thread)
{
    lua_Debug info;
    int depth = 0;
    while (lua_getstack(thread, depth, &info))
        ++depth;
    return depth;
}

class Debugger
{
public:
    // values creates its work thread on the state here, so the state must be open when the
    // debugger is made.
    Debugger(lua_State* state, std::unique_ptr<LoopbackConnection> connection)
        : state(state), connection(std::move(connection)), values(state)
    {
    }

    bool IsConnected() const { return connection != nullptr; }

    // The start: requests until the editor's configuration is done.
    void WaitForConfiguration()
    {
        const uint32_t start = Platform::GetMsecCount();
        // Serves requests with 100 ms waits until configurationDone arrives, the connection
        // closes, or 30 seconds pass.
        while (IsConnected() && !configured &&
               Platform::GetMsecCount() - start < kConfigurationTimeoutMilliseconds)
            Poll(100);
        // Installs the count hook even when no breakpoints were set, so later requests are still
        // read while scripts run.
        UpdateHook();
    }

    void Output(const char* text, const char* category)
    {
        // Dropped silently when no editor is connected, because Send does nothing then.
        SendEvent("output", Json{{"category", category}, {"output", text}});
    }

    void Finish()
    {
        if (!IsConnected())
            return;
        // The editor learns that the game is ending before the connection goes.
        SendEvent("terminated", Json::object());
        Close();
    }

    void OnHook(lua_State* thread, lua_Debug* info)
    {
        // Hook calls made while the debugger stands still return at once, so no stop nests inside
        // another.
        if (stopped || !IsConnected())
            return;
        // Polling happens inside the hook so that pause and breakpoint requests reach a running
        // script; a request may close the connection, hence the check that follows.
        if (Platform::GetMsecCount() - lastPoll >= kPollIntervalMilliseconds)
            Poll(0);
        if (!IsConnected())
            return;
        // Count events serve only polling and a pending pause; everything else waits for line
        // events.
        if (info->event == LUA_HOOKCOUNT && !pauseRequested)
            return;
        lua_getinfo(thread, "Sl", info);
        // A negative line means no Lua source line, as in a C function, where nothing can stop.
        if (info->currentline < 0)
            return;
        // Order of checks: a pause wins over a finished step, which wins over a breakpoint.
        if (pauseRequested)
        {
            pauseRequested = false;
            Stop(thread, 0, "pause", std::string());
            return;
        }
        if (IsStepDone(thread))
        {
            // The step is cleared and the hook updated before stopping, so the line hook is
            // dropped when nothing else needs it.
            stepMode = STEP_NONE;
            UpdateHook();
            Stop(thread, 0, "step", std::string());
            return;
        }
        // Breakpoints are matched only on line events, when a new line starts.
        if (info->event == LUA_HOOKLINE && HitsBreakpoint(thread, info))
            Stop(thread, 0, "breakpoint", std::string());
    }

    void OnError(lua_State* thread)
    {
        if (!stopOnErrors || stopped || !IsConnected())
            return;
        // The handler is called with the error object on top; it is read, not popped, so it stays
        // the pcall's error value.
        const char* message = lua_tostring(thread, -1);
        // Level 0 is the error handler itself.
        Stop(thread, 1, "exception", message ? message : "(error object is not a string)");
    }

private:
    using Handler = void (Debugger::*)(const Json& request, Json& body);

    // Reads what has arrived, waiting at most timeoutMilliseconds for the
    // first bytes, and serves every whole request.
    void Poll(uint32_t timeoutMilliseconds)
    {
        // Recorded before reading, so OnHook measures its interval from the start of this poll.
        lastPoll = Platform::GetMsecCount();
        char chunk[16384];
        // Only the first read may wait; the later ones don't, so the loop ends as soon as Receive
        // returns 0 because no bytes are waiting.
        for (int received = connection->Receive(chunk, sizeof chunk, timeoutMilliseconds);
             received != 0; received = connection->Receive(chunk, sizeof chunk, 0))
        {
            // A negative count means the connection failed or closed.
            if (received < 0)
            {
                Close();
                return;
            }
            reader.Feed(chunk, static_cast<size_t>(received));
            std::string body;
            DapReader::Result result;
            // Serves every whole message buffered so far, stopping if a request closed the
            // connection.
            while ((result = reader.Next(body)) == DapReader::DAP_MESSAGE && IsConnected())
                Serve(body);
            // A framing error ends the session.
            if (result == DapReader::DAP_BAD)
            {
                DebugWarning(Sprintf("Script debugger: %s; the connection is closed\n",
                                     reader.GetError().c_str()));
                Close();
            }
            if (!IsConnected())
                return;
        }
    }

    void Close()
    {
        // Dropping the connection makes IsConnected false, which ends a stop loop; with stopped
        // false and no step or pause, the script runs on.
        connection.reset();
        stopped = false;
        stepMode = STEP_NONE;
        pauseRequested = false;
        breakpoints.clear();
        breakpointLines.clear();
        // Removes the debugger's hook, so scripts run without polling.
        SetScriptHook(state, SCRIPT_HOOK_DEBUGGER, nullptr, 0);
    }

    void Send(const Json& message)
    {
        if (!IsConnected())
            return;
        std::string frame =
            FrameDapMessage(message.dump(-1, ' ', false, Json::error_handler_t::replace));
        // A failed send closes the session; nothing is retried.
        if (!connection->Send(frame.data(), frame.size()))
            Close();
    }

    void SendEvent(const char* event, Json body)
    {
        // Events and responses share one counter, so each message sent has its own increasing seq.
        Send(Json{
            {"seq", sequence++}, {"type", "event"}, {"event", event}, {"body", std::move(body)}});
    }

    void SendResponse(const Json& request, bool success, const std::string& message, Json body)
    {
        // What a malformed request has of its number and name.
        auto seq = request.find("seq");
        auto command = request.find("command");
        Json response{
            {"seq", sequence++},
            {"type", "response"},
            {"request_seq", seq != request.end() && seq->is_number_integer() ? *seq : Json(0)},
            {"command", command != request.end() && command->is_string() ? *command : Json("")},
            {"success", success}};
        if (!success)
            response["message"] = message;
        // Null bodies, as on failures, are left out of the response.
        if (!body.is_null())
            response["body"] = std::move(body);
        Send(response);
    }

    void Serve(const std::string& text)
    {
        // Parses without exceptions, so invalid text comes back as a discarded value.
        Json request = Json::parse(text, nullptr, false);
        if (request.is_discarded())
        {
            SendResponse(Json::object(), false, "the message is not valid JSON", nullptr);
            return;
        }
        // Only objects of type request with a string command and an integer seq are served;
        // anything else gets a failure response.
        if (!request.is_object() || request.value("type", Json()) != "request" ||
            !request.contains("command") || !request["command"].is_string() ||
            !request.contains("seq") || !request["seq"].is_number_integer())
        {
            SendResponse(request.is_object() ? request : Json::object(), false,
                         "the message is not a request", nullptr);
            return;
        }
        // Built once on first use; attach is served like launch, which takes no arguments.
        static const std::map<std::string, Handler> handlers = {
            {"initialize", &Debugger::Initialize},
            {"launch", &Debugger::Launch},
            {"attach", &Debugger::Launch},
            {"setBreakpoints", &Debugger::SetBreakpoints},
            {"setExceptionBreakpoints", &Debugger::SetExceptionBreakpoints},
            {"configurationDone", &Debugger::ConfigurationDone},
            {"threads", &Debugger::Threads},
            {"stackTrace", &Debugger::StackTrace},
            {"scopes", &Debugger::Scopes},
            {"variables", &Debugger::Variables},
            {"evaluate", &Debugger::Evaluate},
            {"source", &Debugger::Source},
            {"continue", &Debugger::Continue},
            {"next", &Debugger::Next},
            {"stepIn", &Debugger::StepIn},
            {"stepOut", &Debugger::StepOut},
            {"pause", &Debugger::Pause},
            {"disconnect", &Debugger::Disconnect},
        };
        const std::string command = request["command"];
        auto found = handlers.find(command);
        if (found == handlers.end())
        {
            SendResponse(request, false, "unknown request '" + command + "'", nullptr);
            return;
        }
        // Handlers fill the body; when one throws, only the failure response is sent.
        Json body = Json::object();
        try
        {
            (this->*found->second)(request, body);
        }
        catch (const Json::exception& error)
        {
            // A field of the wrong kind.
            SendResponse(request, false, std::string("bad arguments: ") + error.what(), nullptr);
            return;
        }
        catch (const std::exception& error)
        {
            // The request's own failure (a running script, an unknown
            // frame, an expression's error): the game goes on.
            SendResponse(request, false, error.what(), nullptr);
            return;
        }
        const bool disconnecting = command == "disconnect";
        // The response goes out before the initialized event and before a disconnect closes the
        // connection, so the editor always gets its answer first.
        SendResponse(request, true, std::string(), std::move(body));
        if (command == "launch" || command == "attach")
            SendEvent("initialized", Json::object());
        if (disconnecting)
            Close();
    }

    static const Json& Arguments(const Json& request)
    {
        // A shared empty object stands in for missing or non-object arguments, so .at throws a
        // JSON error, reported as bad arguments, and .value returns its default.
        static const Json none = Json::object();
        auto found = request.find("arguments");
        return found != request.end() && found->is_object() ? *found : none;
    }

    void RequireStopped() const
    {
        if (!stopped)
            throw std::invalid_argument("the script is running");
    }

    // Answers with the fixed capability list from the protocol header.
    void Initialize(const Json&, Json& body) { body = Json::parse(kDebuggerCapabilities); }

    void Launch(const Json&, Json&) {}

    // Ends the wait in WaitForConfiguration.
    void ConfigurationDone(const Json&, Json&) { configured = true; }

    void SetBreakpoints(const Json& request, Json& body)
    {
        const Json& arguments = Arguments(request);
        const Json& source = arguments.at("source");
        std::string key;
        // Packed sources arrive by the reference DescribeSource gave them, loose files by their
        // path, made relative to the game's folder when inside it; both become the same lower-case
        // key that HitsBreakpoint looks up.
        if (source.contains("sourceReference") && source["sourceReference"].get<int>() > 0)
            key = SourceKey(values.ChunkOfReference(source["sourceReference"].get<int>()));
        else
            key = SourceKey(values.PathFromEditor(source.at("path").get<std::string>()));
        std::map<int, Breakpoint>& lines = breakpoints[key];
        // Each request replaces every breakpoint of that source, since the editor sends them all.
        lines.clear();
        Json verified = Json::array();
        for (const Json& wanted : arguments.value("breakpoints", Json::array()))
        {
            const int line = wanted.at("line").get<int>();
            // Two entries for one line share a breakpoint: the later entry's condition and id win,
            // though both are reported.
            Breakpoint& breakpoint = lines[line];
            breakpoint.condition = wanted.value("condition", std::string());
            breakpoint.hitCondition = wanted.value("hitCondition", std::string());
            breakpoint.id = nextBreakpointId++;
            // Lines at or below 0 are reported unverified and never marked in breakpointLines.
            verified.push_back({{"id", breakpoint.id}, {"verified", line > 0}, {"line", line}});
        }
        // A source left without breakpoints is removed, so breakpoints.empty() can turn the line
        // hook off.
        if (lines.empty())
            breakpoints.erase(key);
        RebuildBreakpointLines();
        body["breakpoints"] = verified;
        UpdateHook();
    }

    void SetExceptionBreakpoints(const Json& request, Json&)
    {
        // Only the 'uncaught' filter is known; a request without it turns stopping on errors off.
        stopOnErrors = false;
        for (const Json& filter : Arguments(request).value("filters", Json::array()))
            if (filter == "uncaught")
                stopOnErrors = true;
    }

    void Threads(const Json&, Json& body)
    {
        // Coroutines are not threads to the editor; all stacks show under thread 1.
        body["threads"] = Json::array({{{"id", 1}, {"name", "main"}}});
    }

    void StackTrace(const Json& request, Json& body)
    {
        RequireStopped();
        const Json& arguments = Arguments(request);
        // A levels value of 0 means all frames from startFrame on. Example: startFrame 2 and
        // levels 3 give frames 2 to 4, or fewer if the stack is shorter.
        const size_t first = arguments.value("startFrame", 0);
        const size_t count = arguments.value("levels", 0);
        Json frames = Json::array();
        const std::vector<DebugFrame>& all = values.GetFrames();
        for (size_t i = first; i < all.size() && (count == 0 || i < first + count); ++i)
            frames.push_back(values.DescribeFrame(static_cast<int>(i)));
        body["stackFrames"] = frames;
        // The total lets the editor fetch the rest in pages.
        body["totalFrames"] = all.size();
    }

    void Scopes(const Json& request, Json& body)
    {
        RequireStopped();
        body["scopes"] = values.DescribeScopes(Arguments(request).at("frameId").get<int>());
    }

    void Variables(const Json& request, Json& body)
    {
        RequireStopped();
        body["variables"] =
            values.DescribeVariables(Arguments(request).at("variablesReference").get<int>());
    }

    void Evaluate(const Json& request, Json& body)
    {
        // Allowed while the script runs, so the debug console works at any time.
        const Json& arguments = Arguments(request);
        const std::string expression = arguments.at("expression").get<std::string>();
        // While the script runs, the frame id is ignored and the code runs with the globals.
        const int frame = stopped ? arguments.value("frameId", 0) : 0;
        body = values.Evaluate(stopped ? pausedThread : state, frame, expression);
    }

    void Source(const Json& request, Json& body)
    {
        const Json& arguments = Arguments(request);
        int reference = arguments.value("sourceReference", 0);
        // The reference may come at the top level or inside a source object.
        if (reference == 0 && arguments.contains("source"))
            reference = arguments["source"].value("sourceReference", 0);
        body["content"] = values.SourceText(reference);
    }

    void Continue(const Json&, Json& body)
    {
        RequireStopped();
        Resume(STEP_NONE);
        // Tells the editor that every stack resumed, since there is only one thread.
        body["allThreadsContinued"] = true;
    }

    void Next(const Json&, Json&) { Step(STEP_OVER); }
    void StepIn(const Json&, Json&) { Step(STEP_IN); }
    void StepOut(const Json&, Json&) { Step(STEP_OUT); }

    void Step(StepMode mode)
    {
        RequireStopped();
        Resume(mode);
    }

    void Pause(const Json&, Json&)
    {
        // Pausing a stopped script does nothing, yet the response still succeeds.
        if (stopped)
            return;
        // OnHook acts on the flag at the next count or line event; UpdateHook adds the line hook
        // so that comes soon.
        pauseRequested = true;
        UpdateHook();
    }

    void Disconnect(const Json& request, Json&)
    {
        // The game goes on without the debugger, unless the editor asked
        // for it to end: then its main loop ends as on a close.
        if (Arguments(request).value("terminateDebuggee", false) && Application::IsAlive())
            Application::GetInstance()->Terminate();
    }

    void Resume(StepMode mode)
    {
        stepMode = mode;
        // Stores the thread and depth of the stop, so IsStepDone can compare later lines against
        // where the script stood.
        stepThread = pausedThread;
        stepDepth = stoppedDepth;
        // Clearing stopped ends the wait loop in Stop once this request has been answered.
        stopped = false;
        UpdateHook();
    }

    bool IsStepDone(lua_State* thread) const
    {
        switch (stepMode)
        {
        case STEP_IN:
            // Step in stops at the very next line, in any function.
            return true;
        case STEP_OVER:
            // Example: stopped at depth 3, lines at depth 4 inside a call are passed over; the
            // next line at depth 3, or at 2 after a return, stops. A line on another thread stops
            // at once.
            return thread != stepThread || StackDepth(thread) <= stepDepth;
        case STEP_OUT:
            // Step out needs a shallower stack than the stop's: from depth 3, it stops at the
            // first line at depth 2 or less.
            return thread != stepThread || StackDepth(thread) < stepDepth;
        default:
            return false;
        }
    }

    bool HitsBreakpoint(lua_State* thread, lua_Debug* info)
    {
        const int line = info->currentline;
        // breakpointLines is indexed by line across all files, so most lines are rejected before
        // any string is built.
        if (line >= static_cast<int>(breakpointLines.size()) || !breakpointLines[line])
            return false;
        // Only chunks loaded from files ('@' names) can have breakpoints.
        if (!info->source || info->source[0] != '@')
            return false;
        auto file = breakpoints.find(SourceKey(info->source + 1));
        if (file == breakpoints.end())
            return false;
        auto found = file->second.find(line);
        if (found == file->second.end())
            return false;
        Breakpoint& breakpoint = found->second;
        // The condition runs first; a false one neither stops nor counts a hit.
        if (!breakpoint.condition.empty() && !values.IsConditionTrue(thread, breakpoint.condition))
            return false;
        ++breakpoint.hits;
        return IsHitConditionMet(breakpoint.hitCondition, breakpoint.hits);
    }

    // "N" or "== N" stops at the Nth hit, ">= N", "> N", "<= N", "< N" as
    // they say, "% N" at every Nth hit. An unreadable condition always stops.
    static bool IsHitConditionMet(const std::string& condition, int hits)
    {
        if (condition.empty())
            return true;
        size_t at = condition.find_first_not_of(" \t");
        // Example: for ">= 3", the first non-blank is at 0 and the digits at 3, so the operator
        // ">= " trims to ">=" and wanted is 3; hits 1 and 2 go on, and hit 3 stops.
        size_t digits = condition.find_first_of("0123456789");
        // A condition with no digits, such as a blank or a word, stops at every hit.
        if (at == std::string::npos || digits == std::string::npos)
            return true;
        std::string op = condition.substr(at, digits - at);
        op.erase(op.find_last_not_of(" \t") + 1);
        const long wanted = std::strtol(condition.c_str() + digits, nullptr, 10);
        if (op.empty() || op == "==" || op == "=")
            return hits == wanted;
        if (op == ">=")
            return hits >= wanted;
        if (op == ">")
            return hits > wanted;
        if (op == "<=")
            return hits <= wanted;
        if (op == "<")
            return hits < wanted;
        // Example: "% 2" stops at hits 2, 4 and 6; "% 0" never stops.
        if (op == "%")
            return wanted > 0 && hits % wanted == 0;
        // Any other operator stops.
        return true;
    }

    void RebuildBreakpointLines()
    {
        breakpointLines.clear();
        for (const auto& [key, lines] : breakpoints)
            for (const auto& [line, breakpoint] : lines)
            {
                if (line <= 0)
                    continue;
                // The vector grows to the largest line with a breakpoint; HitsBreakpoint rejects
                // lines past its end without a lookup.
                if (breakpointLines.size() <= static_cast<size_t>(line))
                    breakpointLines.resize(static_cast<size_t>(line) + 1, false);
                breakpointLines[static_cast<size_t>(line)] = true;
            }
    }

    // The count hook keeps the connection read while scripts run; lines are
    // followed only when there is something to stop at.
    void UpdateHook()
    {
        if (!IsConnected())
            return;
        int mask = LUA_MASKCOUNT;
        // Line events are needed only for breakpoints, a step or a pending pause; otherwise only
        // the count hook runs.
        if (!breakpoints.empty() || stepMode != STEP_NONE || pauseRequested)
            mask |= LUA_MASKLINE;
        SetScriptHook(state, SCRIPT_HOOK_DEBUGGER, &HookFunction, mask, kInstructionsBetweenPolls);
    }

    // Stands still until the editor lets the script go on (or leaves),
    // answering its requests and keeping the window alive.
    void Stop(lua_State* thread, int firstLevel, const char* reason, const std::string& text)
    {
        // Set first, because it makes OnHook and OnError skip nested stops and lets stack requests
        // pass RequireStopped.
        stopped = true;
        pausedThread = thread;
        values.Capture(thread, firstLevel);
        // The depth of the stop without the skipped levels, which step over and step out measure
        // from.
        stoppedDepth = StackDepth(thread) - firstLevel;
        Json body{{"reason", reason}, {"threadId", 1}, {"allThreadsStopped", true}};
        if (!text.empty())
            body["text"] = text;
        // Errors also get a description: "Script error: " followed by the message.
        if (std::string(reason) == "exception")
            body["description"] = "Script error: " + text;
        SendEvent("stopped", std::move(body));
        // Serves requests with short waits while the script is held on the stack; Close also ends
        // the loop by clearing stopped and the connection.
        while (stopped && IsConnected())
        {
            Poll(10);
            // Keeps the window answering while the game stands still, once the application is
            // initialized.
            if (stopped && Application::IsAlive() && Application::GetInstance()->IsInitialized())
                Application::GetInstance()->PumpMessagesWhileStopped();
        }
        // All references end with the stop; the editor asks again at the next one.
        values.Release();
        pausedThread = nullptr;
    }

    static void HookFunction(lua_State* thread, lua_Debug* info);

    lua_State* state;
    std::unique_ptr<LoopbackConnection> connection;
    DapReader reader;
    ScriptDebugValues values;
    // Numbers the messages sent, from 1.
    int sequence = 1;
    bool configured = false;
    bool stopOnErrors = false;
    bool stopped = false;
    bool pauseRequested = false;
    lua_State* pausedThread = nullptr;
    int stoppedDepth = 0;
    StepMode stepMode = STEP_NONE;
    lua_State* stepThread = nullptr;
    int stepDepth = 0;
    uint32_t lastPoll = 0;
    int nextBreakpointId = 1;
    std::unordered_map<std::string, std::map<int, Breakpoint>> breakpoints;
    // Whether any file has a breakpoint on the line: most lines end there.
    std::vector<bool> breakpointLines;
};

Debugger* GetDebugger(lua_State* state)
{
    // The registry holds no entry when no debugger was attached.
    lua_getfield(state, LUA_REGISTRYINDEX, kDebuggerKey);
    auto* debugger = static_cast<Debugger**>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    // CollectDebugger clears the pointer, so a collected debugger also reads as null.
    return debugger ? *debugger : nullptr;
}

void Debugger::HookFunction(lua_State* thread, lua_Debug* info)
{
    // Looks the debugger up on each hook call, since the hook is a plain function and gets no
    // other state.
    if (Debugger* debugger = GetDebugger(thread))
        debugger->OnHook(thread, info);
}

int CollectDebugger(lua_State* state)
{
    auto* debugger = static_cast<Debugger**>(lua_touserdata(state, 1));
    // Runs as the userdata's __gc when the registry entry is collected, at the latest when the
    // state is closed.
    delete *debugger;
    *debugger = nullptr;
    return 0;
}

int StopOnError(lua_State* state)
{
    if (Debugger* debugger = GetDebugger(state))
        debugger->OnError(state);
    // Returns the error object unchanged, so the pcall's caller sees the original message.
    return 1;
}

// The port and the two halves of the token the adapter started us with;
// false for a plain start. The token leaves the environment, so that
// programs the game starts never see it.
bool TakeDebugToken(uint16_t& port, std::string& ours, std::string& theirs)
{
    const char* token = std::getenv(kDebugTokenVariable);
    if (!token)
        return false;
    const bool valid = SplitDebugToken(token, ours, theirs);
    // Removed even when the token is malformed.
    unsetenv(kDebugTokenVariable);
    port = kDefaultDebugPort;
    if (const char* text = std::getenv(kDebugPortVariable))
    {
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        // Only a whole decimal in 1..65535 overrides the default port: "4711" is taken, while
        // "4711x" and "0" keep the default.
        if (end != text && *end == '\0' && value > 0 && value < 65536)
            port = static_cast<uint16_t>(value);
    }
    if (!valid)
        DebugWarning(Sprintf("Script debugger: %s is not a debug token; not connecting\n",
                             kDebugTokenVariable));
    return valid;
}

// Presents our half and checks the adapter's answer.
bool Handshake(LoopbackConnection& connection, const std::string& ours, const std::string& theirs)
{
    const std::string greeting = std::string(kDebugGreeting) + ours + "\n";
    if (!connection.Send(greeting.data(), greeting.size()))
        return false;
    // The adapter must answer with the same greeting followed by its own half.
    const std::string expected = std::string(kDebugGreeting) + theirs + "\n";
    std::string answer;
    const uint32_t start = Platform::GetMsecCount();
    // Byte by byte: nothing after the answer may be taken from the stream.
    while (answer.size() < expected.size())
    {
        const uint32_t waited = Platform::GetMsecCount() - start;
        if (waited >= kHandshakeTimeoutMilliseconds)
            return false;
        char byte;
        // Waits at most the time left of the common limit, so a slow trickle of bytes can't extend
        // it.
        int received = connection.Receive(&byte, 1, kHandshakeTimeoutMilliseconds - waited);
        if (received < 0)
            return false;
        if (received == 1)
            answer += byte;
    }
    // Compared only once exactly as many bytes as expected have arrived.
    return DebugTokensEqual(answer, expected);
}

} // namespace

void AttachScriptDebugger(lua_State* state)
{
    uint16_t port = 0;
    std::string ours, theirs;
    // Without a token the game starts normally and no debugger exists.
    if (!TakeDebugToken(port, ours, theirs))
        return;
    std::unique_ptr<LoopbackConnection> connection =
        LoopbackConnection::Connect(port, kConnectTimeoutMilliseconds);
    if (!connection)
    {
        DebugWarning(Sprintf("Script debugger: nothing listens on port %d\n", port));
        return;
    }
    if (!Handshake(*connection, ours, theirs))
    {
        DebugWarning(Sprintf("Script debugger: the server on port %d did not answer the token; "
                             "not debugging\n",
                             port));
        return;
    }
    // The userdata holds only a pointer; its metatable's __gc deletes the Debugger along with the
    // state.
    auto* holder = static_cast<Debugger**>(lua_newuserdata(state, sizeof(Debugger*)));
    *holder = new Debugger(state, std::move(connection));
    lua_newtable(state);
    lua_pushcfunction(state, &CollectDebugger);
    lua_setfield(state, -2, "__gc");
    lua_setmetatable(state, -2);
    // Pops the userdata into the registry, leaving the stack as it was.
    lua_setfield(state, LUA_REGISTRYINDEX, kDebuggerKey);
    (*holder)->WaitForConfiguration();
}

void DetachScriptDebugger(lua_State* state)
{
    // Ends the session but keeps the Debugger until collection, so later calls see it
    // disconnected.
    if (Debugger* debugger = GetDebugger(state))
        debugger->Finish();
}

bool IsScriptDebuggerConnected(lua_State* state)
{
    Debugger* debugger = GetDebugger(state);
    return debugger && debugger->IsConnected();
}

bool SendScriptDebuggerOutput(lua_State* state, const char* text)
{
    Debugger* debugger = GetDebugger(state);
    if (!debugger || !debugger->IsConnected())
        return false;
    // Sent to the editor's console; a false return means nothing was sent.
    debugger->Output(text, "stdout");
    return true;
}

int ScriptDebuggerProtectedCall(lua_State* state, int arguments, int results)
{
    // Without a connected debugger, this is a plain pcall with no handler.
    if (!IsScriptDebuggerConnected(state))
        return lua_pcall(state, arguments, results, 0);
    // The function sits just below its arguments. Example: with a top of 6 and 2 arguments, the
    // function is at 4; the handler is inserted there and the function moves to 5.
    const int handler = lua_gettop(state) - arguments;
    lua_pushcfunction(state, &StopOnError);
    lua_insert(state, handler);
    const int status = lua_pcall(state, arguments, results, handler);
    // After the call the handler is still at its index, under the results, and is removed so the
    // caller sees the stack a plain pcall would leave.
    lua_remove(state, handler);
    return status;
}

} // namespace Velk
