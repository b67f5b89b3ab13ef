// velkdebug: the debug adapter an editor starts to debug a VelkBox game's
// scripts. It speaks the Debug Adapter Protocol with the editor over its
// standard input and output. On "launch" it listens on the loopback address
// (port 51482 unless the launch says otherwise), starts VelkBox with a fresh
// random token, checks that the game that connects holds the token and
// proves its own knowledge of it (see src/script/DebugProtocol.hpp), and from
// then on relays messages both ways. "attach" waits for a game started by
// hand with a token the launch configuration gives.
//
// The adapter answers "initialize" itself (the game is not running yet) and
// hands the request on to the game when it connects. The game's standard
// output and error go to the adapter's standard error.
#include "script/DebugProtocol.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// The adapter's own environment, which Launch copies into the game's environment after dropping
// every entry whose name starts with VELKBOX_DEBUG_ (14 characters, the length compared).
extern char** environ;

namespace
{

using Json = nlohmann::json;
using Velk::DapReader;

// How long a launch waits for the game to connect.
constexpr int kConnectWaitMilliseconds = 15000;
// How long CheckGreeting waits for one connection's whole greeting line; it applies to each
// connection in turn, so a silent stranger holds up the accept loop for at most this long.
constexpr int kHandshakeMilliseconds = 5000;

// Uses a monotonic clock, so deadlines do not move when the wall clock is changed; tv_sec 12 and
// tv_nsec 345678901 give 12345.
int64_t NowMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Loops because write may take only part of the data; EINTR retries, while any other error or a
// zero-byte write gives false.
bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size())
    {
        ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += size_t(written);
    }
    return true;
}

// One token half: kDebugTokenHalfLength / 2 random bytes, each written as two lowercase hex
// digits. A getrandom failure ends the whole process, because no session can start without a
// token.
std::string MakeToken()
{
    // One half: two hex digits a byte.
    unsigned char bytes[Velk::kDebugTokenHalfLength / 2];
    // getrandom may fill fewer bytes than asked, so got records progress and the next call fills
    // the rest.
    size_t got = 0;
    while (got < sizeof bytes)
    {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            std::perror("velkdebug: getrandom");
            std::exit(1);
        }
        got += size_t(n);
    }
    std::string token;
    // Two hex digits plus the terminator that snprintf writes.
    char hex[3];
    for (unsigned char byte : bytes)
    {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

// A field of a message that may be malformed: "" or 0 when it is missing or
// of another kind.
std::string TextField(const Json& message, const char* name)
{
    // Lets malformed requests still be answered without a JSON exception: a "command" that is a
    // number gives "".
    auto found = message.find(name);
    return found != message.end() && found->is_string() ? found->get<std::string>() : "";
}

int NumberField(const Json& message, const char* name)
{
    auto found = message.find(name);
    // Only JSON integers count, so 3.5 or "3" give 0.
    return found != message.end() && found->is_number_integer() ? found->get<int>() : 0;
}

std::string ExecutableDirectory()
{
    char path[4096];
    // readlink does not terminate the text, hence the explicit length; "." is used when the link
    // cannot be read.
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    std::string text(path, size_t(length));
    return text.substr(0, text.rfind('/'));
}

// Joins two channels, the editor on standard input and output and the game's socket in engine.
// Start turns listener into engine, after which editor requests pass to the game unchanged and the
// game's messages are filtered in FromEngine.
class Adapter
{
public:
    // Runs until the editor's stream ends or is malformed, or until a disconnect has been seen and
    // the game connection has closed.
    int Run()
    {
        // With SIGPIPE ignored, writing to a closed socket or pipe fails with an error instead of
        // killing the adapter.
        std::signal(SIGPIPE, SIG_IGN);
        for (;;)
        {
            // Rebuilt each round because engine changes to a socket after Start and back to -1
            // when the game closes.
            std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
            if (engine >= 0)
                fds.push_back({engine, POLLIN, 0});
            // The 200 ms timeout lets ReapGame notice a game that exits while its socket stays
            // quiet.
            if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
                return 1;
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
                if (!ReadEditor())
                    return Finish();
            // The size check covers a round in which ReadEditor has just connected a game: engine
            // is set, but it was not in the polled set.
            if (engine >= 0 && fds.size() > 1 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
                ReadEngine();
            ReapGame(false);
            // After "disconnect" the loop keeps relaying until the game closes the connection, so
            // the game's answer to the disconnect still reaches the editor.
            if (editorDisconnected && engine < 0)
                return Finish();
        }
    }

private:
    // Closes only the socket; the child process is not waited for here.
    int Finish()
    {
        if (engine >= 0)
            ::close(engine);
        return 0;
    }

    void SendToEditor(Json message)
    {
        // Every message to the editor, relayed ones included, gets the adapter's own rising seq,
        // so the editor sees a single sequence.
        message["seq"] = sequence++;
        WriteAll(STDOUT_FILENO, Velk::FrameDapMessage(message.dump()));
    }

    // Echoes the request's seq and command. A message is added only on failure, a body only when
    // given; Json::object() as the request gives request_seq 0 and command "".
    void Respond(const Json& request, bool success, const std::string& message, Json body = nullptr)
    {
        Json response{{"type", "response"},
                      {"request_seq", NumberField(request, "seq")},
                      {"command", TextField(request, "command")},
                      {"success", success}};
        if (!success)
            response["message"] = message;
        if (!body.is_null())
            response["body"] = std::move(body);
        SendToEditor(std::move(response));
    }

    void SendEvent(const char* event, Json body)
    {
        SendToEditor(Json{{"type", "event"}, {"event", event}, {"body", std::move(body)}});
    }

    // False when the editor has gone.
    bool ReadEditor()
    {
        char chunk[65536];
        ssize_t received = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (received < 0 && errno == EINTR)
            return true;
        if (received <= 0)
            return false;
        // Feed hands over the bytes; Next is then called until it returns something other than a
        // message, which leaves incomplete input for a later read.
        editor.Feed(chunk, size_t(received));
        std::string body;
        DapReader::Result result;
        while ((result = editor.Next(body)) == DapReader::DAP_MESSAGE)
            FromEditor(body);
        // A framing error ends the session, since the stream can no longer be split into messages.
        if (result == DapReader::DAP_BAD)
        {
            std::fprintf(stderr, "velkdebug: %s from the editor\n", editor.GetError().c_str());
            return false;
        }
        return true;
    }

    void FromEditor(const std::string& body)
    {
        // Parsing with exceptions off yields a discarded value instead of throwing on bad JSON.
        Json request = Json::parse(body, nullptr, false);
        if (request.is_discarded() || !request.is_object())
        {
            Respond(Json::object(), false, "the message is not valid JSON");
            return;
        }
        const std::string command = TextField(request, "command");
        // Recorded before forwarding, so that Run ends once the game drops the connection.
        if (command == "disconnect")
            editorDisconnected = true;
        if (engine >= 0)
        {
            // Forwards the original body text, not a re-serialised copy.
            WriteAll(engine, Velk::FrameDapMessage(body));
            return;
        }
        // With no game connected: initialize is answered with the adapter's capabilities and kept
        // for replay, launch and attach start a session, a disconnect is acknowledged, and
        // anything else is refused.
        if (command == "initialize")
        {
            initialize = request;
            Respond(request, true, std::string(), Json::parse(Velk::kDebuggerCapabilities));
        }
        else if (command == "launch" || command == "attach")
            Start(request, command == "launch");
        else if (command == "disconnect")
            Respond(request, true, std::string());
        else
            Respond(request, false, "no game is running");
    }

    void Start(const Json& request, bool launch)
    {
        // A missing or non-object "arguments" becomes {}, so a required key's absence surfaces
        // through at() as a JSON exception and is reported as bad arguments.
        auto found = request.find("arguments");
        const Json arguments =
            found != request.end() && found->is_object() ? *found : Json::object();
        std::string error;
        try
        {
            error = launch ? Launch(arguments) : Attach(arguments);
        }
        catch (const Json::exception& exception)
        {
            error = std::string("bad arguments: ") + exception.what();
        }
        if (!error.empty())
        {
            // Closing the listener on failure frees the port for the next launch or attach.
            if (listener >= 0)
                ::close(listener);
            listener = -1;
            Respond(request, false, error);
            return;
        }
        // The game hears the editor's initialize (its answer was ours) and
        // answers the launch itself.
        if (!initialize.is_null())
        {
            // Remembered so that FromEngine drops the game's answer to this replay; the editor
            // already has one from Respond.
            initializeSeq = NumberField(initialize, "seq");
            WriteAll(engine, Velk::FrameDapMessage(initialize.dump()));
        }
        // The launch or attach request itself goes on to the game, which sends the response.
        WriteAll(engine, Velk::FrameDapMessage(request.dump()));
    }

    std::string Listen(const Json& arguments)
    {
        // Binds the loopback address only. Port 0 lets the system choose, and getsockname reads
        // the actual port back into listenPort, which Launch passes to the game.
        const int port = arguments.value("port", int(Velk::kDefaultDebugPort));
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 4) != 0)
            return "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                   std::strerror(errno);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        listenPort = ntohs(address.sin_port);
        return std::string();
    }

    std::string Launch(const Json& arguments)
    {
        const std::string game = arguments.at("game").get<std::string>();
        std::string velkbox = arguments.value("velkbox", ExecutableDirectory() + "/VelkBox");
        // Listening starts before the game is spawned, so the game can connect as soon as it
        // starts.
        std::string error = Listen(arguments);
        if (!error.empty())
            return error;
        // Two independent halves: the game must send the first, and the adapter answers with the
        // second (see AcceptGame).
        token = MakeToken() + MakeToken();

        std::vector<std::string> argumentTexts{velkbox};
        for (const Json& argument : arguments.value("args", Json::array()))
            argumentTexts.push_back(argument.get<std::string>());
        argumentTexts.push_back(game);
        // The game gets the adapter's environment without VELKBOX_DEBUG_ entries, then the "env"
        // entries, then the token and port variables last.
        std::vector<std::string> environmentTexts;
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "VELKBOX_DEBUG_", 14) != 0)
                environmentTexts.push_back(*entry);
        const Json extra = arguments.value("env", Json::object());
        for (const auto& [name, value] : extra.items())
            environmentTexts.push_back(name + "=" + value.get<std::string>());
        environmentTexts.push_back(std::string(Velk::kDebugTokenVariable) + "=" + token);
        environmentTexts.push_back(std::string(Velk::kDebugPortVariable) + "=" +
                                   std::to_string(listenPort));

        // These pointers point into argumentTexts and environmentTexts, which must outlive
        // posix_spawn; std::string::data() is non-const since C++17.
        std::vector<char*> argv, envp;
        for (std::string& text : argumentTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (std::string& text : environmentTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        // Our standard output is the editor's channel: the game's goes to
        // standard error.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
        // Standard input carries the editor's messages, so the game reads /dev/null instead.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // posix_spawn returns an error number instead of setting errno, hence strerror(spawned);
        // velkbox is a path, not searched in PATH.
        int spawned =
            posix_spawn(&child, velkbox.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
        {
            // Resets child to -1 so that AcceptGame and ReapGame see no game.
            child = -1;
            return "cannot start " + velkbox + ": " + std::strerror(spawned);
        }
        return AcceptGame(kConnectWaitMilliseconds);
    }

    std::string Attach(const Json& arguments)
    {
        // Attach spawns nothing; the token must split into halves, and "timeout" is in seconds,
        // defaulting to 30.
        token = arguments.at("token").get<std::string>();
        std::string first, second;
        if (!Velk::SplitDebugToken(token, first, second))
            return "the token must be 64 hexadecimal digits";
        std::string error = Listen(arguments);
        if (!error.empty())
            return error;
        return AcceptGame(arguments.value("timeout", 30) * 1000);
    }

    // Waits for the game that holds the token; strangers are turned away.
    std::string AcceptGame(int timeoutMilliseconds)
    {
        std::string ours, theirs;
        // theirs is what the game must send; ours is sent back only after the game's greeting
        // matches.
        Velk::SplitDebugToken(token, theirs, ours);
        const int64_t end = NowMilliseconds() + timeoutMilliseconds;
        // Each round first checks whether a launched game has already exited, which gives a clear
        // error instead of waiting out the timeout, then accepts at most one connection; a wrong
        // greeting closes that connection and the wait goes on.
        while (NowMilliseconds() < end)
        {
            if (child > 0 && ReapGame(false))
                return "the game ended before it connected (exit code " + std::to_string(exitCode) +
                       ")";
            pollfd entry{listener, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            if (CheckGreeting(connection, theirs))
            {
                const std::string answer = std::string(Velk::kDebugGreeting) + ours + "\n";
                WriteAll(connection, answer);
                ::close(listener);
                listener = -1;
                engine = connection;
                return std::string();
            }
            ::close(connection);
        }
        // Whole seconds: 15000 ms gives "15 s".
        return "no game connected within " + std::to_string(timeoutMilliseconds / 1000) + " s";
    }

    // Reads one byte at a time so nothing past the greeting line is taken from the socket; the
    // bytes after it are DAP messages for ReadEngine. A short greeting at the deadline fails the
    // comparison, and a failed read refuses at once.
    static bool CheckGreeting(int connection, const std::string& expected)
    {
        const std::string wanted = std::string(Velk::kDebugGreeting) + expected + "\n";
        std::string greeting;
        const int64_t end = NowMilliseconds() + kHandshakeMilliseconds;
        while (greeting.size() < wanted.size() && NowMilliseconds() < end)
        {
            pollfd entry{connection, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char byte;
            if (::read(connection, &byte, 1) != 1)
                return false;
            greeting += byte;
        }
        return Velk::DebugTokensEqual(greeting, wanted);
    }

    void ReadEngine()
    {
        char chunk[65536];
        ssize_t received = ::read(engine, chunk, sizeof chunk);
        if (received < 0 && errno == EINTR)
            return;
        if (received > 0)
        {
            fromEngine.Feed(chunk, size_t(received));
            std::string body;
            // The loop stops at the first result that is not a message; leftover bytes wait for
            // the next read.
            while (fromEngine.Next(body) == DapReader::DAP_MESSAGE)
                FromEngine(body);
            return;
        }
        // The game closed the connection: it ended, or left the debugger.
        ::close(engine);
        engine = -1;
        // Reaping first, with up to 5 s of waiting, puts "exited" with its code ahead of
        // "terminated".
        ReapGame(true);
        if (!terminatedSent)
            SendEvent("terminated", Json::object());
        terminatedSent = true;
    }

    void FromEngine(const std::string& body)
    {
        Json message = Json::parse(body, nullptr, false);
        if (message.is_discarded())
            return;
        if (!message.is_object())
            return;
        const std::string type = TextField(message, "type");
        // Matching request_seq drops only the reply to the replayed initialize.
        if (type == "response" && TextField(message, "command") == "initialize" &&
            NumberField(message, "request_seq") == initializeSeq)
            return;
        // A terminated event passes only if none has been sent, whether it came from the game or
        // from ReadEngine on a dropped connection.
        if (type == "event" && TextField(message, "event") == "terminated")
        {
            if (terminatedSent)
                return;
            terminatedSent = true;
        }
        SendToEditor(std::move(message));
    }

    // True when the game has ended (waits up to a few seconds with `wait`);
    // the editor hears its exit code once.
    bool ReapGame(bool wait)
    {
        // -1 (nothing launched) gives false and 0 (already reaped) gives true, so "exited" is sent
        // once.
        if (child <= 0)
            return child == 0;
        // With wait, polls waitpid every 20 ms for up to 5 s; without it, makes a single WNOHANG
        // check.
        const int64_t end = NowMilliseconds() + (wait ? 5000 : 0);
        for (;;)
        {
            int status = 0;
            pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child)
            {
                // A death by signal is reported shell-style as 128 plus the signal, so SIGKILL (9)
                // gives 137.
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                child = 0;
                SendEvent("exited", Json{{"exitCode", exitCode}});
                return true;
            }
            if (NowMilliseconds() >= end)
                return false;
            ::usleep(20000);
        }
    }

    DapReader editor{64 * 1024 * 1024};
    DapReader fromEngine{64 * 1024 * 1024};
    int sequence = 1;
    // Null until the editor sends initialize; afterwards it is replayed to each game that
    // connects.
    Json initialize;
    // -1 matches no seq NumberField can return for a missing field, so nothing is dropped before a
    // replay.
    int initializeSeq = -1;
    std::string token;
    // Open only while a launch or attach waits for the game; engine is the accepted game socket,
    // -1 when there is none.
    int listener = -1;
    int listenPort = 0;
    int engine = -1;
    // -1 before a launch, the game's process id while it runs, 0 after.
    pid_t child = -1;
    int exitCode = 0;
    bool terminatedSent = false;
    bool editorDisconnected = false;
};

} // namespace

// Only --help is recognised; any other argument is ignored and the adapter runs.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::puts("Usage: velkdebug\n"
                      "A debug adapter for VelkBox games: an editor starts it and speaks the\n"
                      "Debug Adapter Protocol over its standard input and output.");
            return 0;
        }
    }
    return Adapter().Run();
}
