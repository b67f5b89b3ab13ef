// The wire format between the script debugger and its adapter (velkdebug):
// Debug Adapter Protocol messages, each a header "Content-Length: N" ended
// by an empty line and N bytes of JSON, after a one-line handshake.
//
// The handshake keeps a stranger on the port from driving the game. The
// adapter makes a random token and starts the runner with it in
// VELKBOX_DEBUG_TOKEN: two halves, one for each side. The runner connects
// only when it has a token, sends "VELKDEBUG 1 <first half>\n" and serves
// requests only after the answer "VELKDEBUG 1 <second half>\n". Neither
// half is shown before its owner has seen the other side prove itself, so a
// server that merely listens on the port learns nothing it could answer
// with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velk
{

constexpr uint16_t kDefaultDebugPort = 51482;
// The environment: the token (two halves of kDebugTokenHalfLength hex
// digits) and, when not the default, the port.
constexpr const char* kDebugTokenVariable = "VELKBOX_DEBUG_TOKEN";
constexpr const char* kDebugPortVariable = "VELKBOX_DEBUG_PORT";
constexpr size_t kDebugTokenHalfLength = 32;
constexpr const char* kDebugGreeting = "VELKDEBUG 1 ";

// The answer to "initialize": what the debugger offers the editor (JSON).
extern const char* const kDebuggerCapabilities;

// Splits a token into its halves; false when it is not 2 x 32 hex digits.
bool SplitDebugToken(const std::string& token, std::string& first, std::string& second);
// Compares in time independent of where the texts differ.
bool DebugTokensEqual(const std::string& a, const std::string& b);

// Cuts a byte stream into message bodies.
class DapReader
{
public:
    enum Result
    {
        // No whole message yet.
        DAP_NONE,
        DAP_MESSAGE,
        // The stream is damaged (no or a bad Content-Length, a header or body
        // over the limits): nothing after it can be trusted.
        DAP_BAD,
    };

    explicit DapReader(size_t maxBodySize = 4 * 1024 * 1024) : maxBodySize(maxBodySize) {}

    void Feed(const char* data, size_t size) { buffer.append(data, size); }
    // Takes the next body, or tells why the stream is bad (GetError).
    Result Next(std::string& body);
    const std::string& GetError() const { return error; }

private:
    Result Fail(const std::string& why);

    size_t maxBodySize;
    std::string buffer;
    std::string error;
    bool bad = false;
};

// The header and the body, ready to send.
std::string FrameDapMessage(const std::string& body);

} // namespace Velk
