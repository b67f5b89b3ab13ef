// The debugger's wire format: message framing over a byte stream that
// arrives in pieces, the streams that must be refused, and the token rules.
#include "script/DebugProtocol.hpp"

#include <gtest/gtest.h>

namespace Velk
{
namespace
{

// Drains every complete message the reader holds. The loop stops at the first result other than
// DAP_MESSAGE, which for a stream cut mid-message is the point where more bytes must be fed.
std::vector<std::string> ReadAll(DapReader& reader)
{
    std::vector<std::string> bodies;
    std::string body;
    while (reader.Next(body) == DapReader::DAP_MESSAGE)
        bodies.push_back(body);
    return bodies;
}

TEST(DapReader, MessagesArriveWholeWhateverThePieces)
{
    // The third message has a lowercase header name, spaces around the length and an extra header
    // line, and all of these must be accepted. The empty body shows that a zero length still
    // yields a message.
    const std::string stream = FrameDapMessage("{\"seq\":1}") + FrameDapMessage("") +
                               "content-length:  3 \r\nContent-Type: x\r\n\r\n[1]";
    // Feeding 1, 2 or 7 bytes at a time splits headers, the blank line and bodies at many kinds of
    // boundary. Feeding the whole stream checks several messages in one buffer.
    for (size_t piece : {size_t(1), size_t(2), size_t(7), stream.size()})
    {
        DapReader reader;
        std::vector<std::string> bodies;
        for (size_t at = 0; at < stream.size(); at += piece)
        {
            reader.Feed(stream.data() + at, std::min(piece, stream.size() - at));
            for (std::string& body : ReadAll(reader))
                bodies.push_back(body);
        }
        EXPECT_EQ(bodies, (std::vector<std::string>{"{\"seq\":1}", "", "[1]"})) << piece;
    }
}

TEST(DapReader, DamagedStreamsAreRefused)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"no length", "Content-Type: json\r\n\r\n{}"},
        {"length not a number", "Content-Length: 1e3\r\n\r\n{}"},
        {"negative length", "Content-Length: -1\r\n\r\n{}"},
        {"empty length", "Content-Length: \r\n\r\n{}"},
        {"length over the limit", "Content-Length: 1025\r\n\r\n"},
        {"length past 64 bits", "Content-Length: 99999999999999999999999\r\n\r\n"},
        {"endless header", std::string(2000, 'X')},
    };
    for (const Case& test : cases)
    {
        // The limit here is 1024, so 1025 is refused, and a 2000-byte header with no line ending
        // is refused as well.
        DapReader reader(1024);
        reader.Feed(test.bytes.data(), test.bytes.size());
        std::string body;
        EXPECT_EQ(reader.Next(body), DapReader::DAP_BAD) << test.name;
        EXPECT_FALSE(reader.GetError().empty()) << test.name;
        // Nothing after a damaged stream is trusted.
        const std::string good = FrameDapMessage("{}");
        reader.Feed(good.data(), good.size());
        // Once a stream is bad the reader stays bad, and a well-framed message fed afterwards is
        // still refused.
        EXPECT_EQ(reader.Next(body), DapReader::DAP_BAD) << test.name;
    }
}

TEST(DapReader, BodyAtTheLimitIsTaken)
{
    // With a limit of 4, a 4-byte body is taken, so the limit itself is allowed.
    DapReader reader(4);
    const std::string stream = FrameDapMessage("abcd");
    reader.Feed(stream.data(), stream.size());
    std::string body;
    EXPECT_EQ(reader.Next(body), DapReader::DAP_MESSAGE);
    EXPECT_EQ(body, "abcd");
}

TEST(DebugToken, SplitsOnlyTwoHexHalves)
{
    std::string first, second;
    // The token is 64 characters: 32 hex letters then 32 hex digits. Dropping one character fails,
    // and so does a 64-character token containing 'g'. DebugTokensEqual also treats a length
    // difference as unequal.
    const std::string token = std::string(32, 'a') + std::string(32, '0');
    ASSERT_TRUE(SplitDebugToken(token, first, second));
    EXPECT_EQ(first, std::string(32, 'a'));
    EXPECT_EQ(second, std::string(32, '0'));
    EXPECT_FALSE(SplitDebugToken(token.substr(1), first, second));
    EXPECT_FALSE(SplitDebugToken(token.substr(1) + "g", first, second));
    EXPECT_FALSE(SplitDebugToken("", first, second));
    EXPECT_TRUE(DebugTokensEqual("abc", "abc"));
    EXPECT_FALSE(DebugTokensEqual("abc", "abd"));
    EXPECT_FALSE(DebugTokensEqual("abc", "abcd"));
}

} // namespace
} // namespace Velk
