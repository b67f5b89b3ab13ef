/*
 * Frames the debugger's wire messages: DapReader collects fed bytes and Next parses one header at
 * a time, returning a body only once all its bytes are in. FrameDapMessage builds the same framing
 * for sending, and the token helpers split and compare the handshake halves.
 */
#include "script/DebugProtocol.hpp"

#include <cctype>
#include <cstdlib>

namespace Velk
{

namespace
{

// A header longer than this is not a DAP header.
constexpr size_t kMaxHeaderSize = 1024;

bool IsHexText(const std::string& text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return !text.empty();
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix)
{
    // Only the text is lowered, so the prefix must be written in lower case; a text that ends
    // before the prefix does is no match.
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= text.size() ||
            std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i])
            return false;
    return true;
}

} // namespace

const char* const kDebuggerCapabilities = R"({
    "supportsConfigurationDoneRequest": true,
    "supportsConditionalBreakpoints": true,
    "supportsHitConditionalBreakpoints": true,
    "supportsEvaluateForHovers": true,
    "supportsTerminateRequest": false,
    "exceptionBreakpointFilters": [
        {"filter": "uncaught", "label": "Script errors", "default": false,
         "description": "Stop where a script error is raised that no script catches"}
    ]
})";

bool SplitDebugToken(const std::string& token, std::string& first, std::string& second)
{
    // Exactly 64 hex digits give digits 0 to 31 as the first half and 32 to 63 as the second;
    // anything else leaves both outputs untouched.
    if (token.size() != 2 * kDebugTokenHalfLength || !IsHexText(token))
        return false;
    first = token.substr(0, kDebugTokenHalfLength);
    second = token.substr(kDebugTokenHalfLength);
    return true;
}

bool DebugTokensEqual(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // Byte differences are OR-ed over the whole length with no early return, so where the texts
    // first differ does not change the work done.
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

DapReader::Result DapReader::Fail(const std::string& why)
{
    // A failed reader stays failed: the buffer is dropped and every later Next returns DAP_BAD
    // without reading anything fed after it.
    bad = true;
    error = why;
    buffer.clear();
    return DAP_BAD;
}

DapReader::Result DapReader::Next(std::string& body)
{
    if (bad)
        return DAP_BAD;
    // Without the empty line there is nothing to parse yet, but a buffer already past the limit
    // without one is treated as damage instead of waiting forever.
    size_t headerEnd = buffer.find("\r\n\r\n");
    if (headerEnd == std::string::npos)
        return buffer.size() > kMaxHeaderSize ? Fail("message header too long") : DAP_NONE;
    if (headerEnd > kMaxHeaderSize)
        return Fail("message header too long");

    // Header fields other than Content-Length are allowed and ignored.
    long long length = -1;
    for (size_t line = 0; line < headerEnd;)
    {
        size_t lineEnd = buffer.find("\r\n", line);
        if (StartsWithNoCase(buffer, line, "content-length:"))
        {
            // 15 is the length of "content-length:". Only spaces are trimmed, so "Content-Length:
            // 42 " gives 42 and an all-space value fails; with several such lines the last one
            // counts.
            std::string value = buffer.substr(line + 15, lineEnd - line - 15);
            size_t first = value.find_first_not_of(' ');
            size_t last = value.find_last_not_of(' ');
            if (first == std::string::npos)
                return Fail("bad Content-Length");
            value = value.substr(first, last - first + 1);
            for (char c : value)
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return Fail("bad Content-Length");
            // Twelve digits stay below 10^12, so atoll cannot overflow.
            if (value.size() > 12)
                return Fail("message body too large");
            length = std::atoll(value.c_str());
        }
        line = lineEnd + 2;
    }
    if (length < 0)
        return Fail("no Content-Length");
    if (static_cast<unsigned long long>(length) > maxBodySize)
        return Fail("message body too large");
    const size_t bodyStart = headerEnd + 4;
    // An incomplete body leaves the buffer as it is, and the next call parses the header again
    // once more bytes are fed.
    if (buffer.size() - bodyStart < static_cast<size_t>(length))
        return DAP_NONE;
    body = buffer.substr(bodyStart, static_cast<size_t>(length));
    buffer.erase(0, bodyStart + static_cast<size_t>(length));
    return DAP_MESSAGE;
}

std::string FrameDapMessage(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace Velk
