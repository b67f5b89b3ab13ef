/*
 * Tokenizes a text archive in memory: the constructor copies the stream's bytes from offset zero,
 * and each token read first skips blanks and "#" comments, then moves `position` over the token.
 * Each reading operation ends with Sync, which seeks the stream to `position`; the peeking queries
 * restore `position` and leave the stream untouched. Malformed tokens go through Fail, which
 * counts newlines up to `position` to quote the line. FindUnregisteredClass scans its own copy of
 * the rest of the stream without a reader.
 */
#include "objects/ITextArchive.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/Stream.hpp"
#include "objects/ClassRegistry.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Velk
{

namespace
{

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsNameCharacter(unsigned char c)
{
    return IsArchiveNameCharacter(c);
}

// Whether the text at `at` is the word (and not the start of a longer name).
bool IsWordAt(const std::string& text, size_t at, const char* word)
{
    // The word must be followed by the end of the text or a byte that is not a name character, so
    // a longer name starting with it is not taken.
    const size_t length = std::strlen(word);
    return text.compare(at, length, word) == 0 &&
           (at + length >= text.size() ||
            !IsNameCharacter(static_cast<unsigned char>(text[at + length])));
}

} // namespace

ITextArchive::ITextArchive(Stream& stream, const std::string& name) : stream(stream), name(name)
{
    // The stream is copied from offset zero, not from its position, so that Fail can count lines
    // and quote text before the starting point.
    const int start = stream.GetPosition();
    const int size = stream.GetSize();
    text.resize(static_cast<size_t>(size));
    stream.Seek(0, Stream::SEEK_FROM_START);
    int read = size > 0 ? stream.Read(text.data(), size) : 0;
    text.resize(static_cast<size_t>(read > 0 ? read : 0));
    // A start beyond the bytes actually read is clamped to the end, leaving the reader at the end
    // of its input.
    position = static_cast<size_t>(start) < text.size() ? static_cast<size_t>(start) : text.size();
    Sync();
}

void ITextArchive::Sync()
{
    stream.Seek(static_cast<int>(position), Stream::SEEK_FROM_START);
}

void ITextArchive::Fail(const char* error)
{
    Sync();
    // At the end of the input the line stays -1 and lineStart stays 0, so the message quotes the
    // first line.
    int line = -1;
    size_t lineStart = 0;
    if (!IsAtEnd())
    {
        line = 1;
        for (size_t i = 0; i < position; ++i)
        {
            if (text[i] == '\n')
            {
                ++line;
                lineStart = i + 1;
            }
        }
    }
    size_t lineEnd = text.find('\n', lineStart);
    std::string lineText = text.substr(
        lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
    ReportAssertion(__FILE__, __LINE__,
                    Sprintf("Syntax error on line %d.\n Error: %s\n Line was: %s", line, error,
                            lineText.c_str()));
}

void ITextArchive::SkipBlanks()
{
    bool inComment = false;
    while (!IsAtEnd())
    {
        const char c = text[position];
        // A comment runs up to and including its newline, so a '#' inside a comment adds nothing.
        if (inComment)
        {
            ++position;
            if (c == '\n')
                inComment = false;
        }
        else if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
            ++position;
        else if (c == '#')
        {
            inComment = true;
            ++position;
        }
        else
            break;
    }
}

void ITextArchive::Expect(char expected)
{
    SkipBlanks();
    unsigned char c = Peek();
    // The byte is consumed even when it is wrong; at the end, Peek's 0xFF never equals the bracket
    // characters passed in.
    if (!IsAtEnd())
        ++position;
    if (c != static_cast<unsigned char>(expected))
        Fail(Sprintf("Couldn't get expected '%c'", expected).c_str());
}

std::string ITextArchive::TakeName()
{
    SkipBlanks();
    const size_t start = position;
    while (!IsAtEnd() && IsNameCharacter(static_cast<unsigned char>(text[position])))
        ++position;
    return text.substr(start, position - start);
}

std::string ITextArchive::TakeString()
{
    SkipBlanks();
    const unsigned char quote = Peek();
    // Either quote may open a string and only the same one closes it, so the other quote may
    // appear inside unescaped.
    if (quote != '"' && quote != '\'')
        Fail("Illegal symbol found near quoted string");
    ++position;
    std::string value;
    for (;;)
    {
        if (IsAtEnd())
            Fail("Unterminated string");
        const unsigned char c = static_cast<unsigned char>(text[position]);
        if (c == quote)
            break;
        if (c == '\n')
            Fail("Illegal EOL found inside quoted string");
        ++position;
        if (c != '\\')
        {
            value.push_back(static_cast<char>(c));
            continue;
        }
        const unsigned char escaped = Peek();
        if (!IsAtEnd())
            ++position;
        switch (escaped)
        {
        case '"':
        case '\'':
        case '\\':
            value.push_back(static_cast<char>(escaped));
            break;
        case 'n':
            value.push_back('\n');
            break;
        case 'r':
            value.push_back('\r');
            break;
        case 't':
            value.push_back('\t');
            break;
        default:
            Fail("Invalid escape sequence");
        }
    }
    ++position;
    return value;
}

std::string ITextArchive::PeekString()
{
    const size_t saved = position;
    std::string value = TakeString();
    position = saved;
    return value;
}

std::string ITextArchive::PeekFieldName()
{
    const size_t saved = position;
    std::string value = TakeName();
    position = saved;
    return value;
}

std::string ITextArchive::BeginObject()
{
    std::string className = TakeString();
    Expect('{');
    // Depth is counted after the '{' is consumed, so the report quotes the line of the brace that
    // nests too deep.
    if (++objectDepth > maxArchiveObjectDepth)
        Fail(Sprintf("Objects nested deeper than %d levels", maxArchiveObjectDepth).c_str());
    Sync();
    return className;
}

void ITextArchive::EndObject()
{
    Expect('}');
    --objectDepth;
    Sync();
}

void ITextArchive::BeginCollection()
{
    Expect('[');
    Sync();
}

void ITextArchive::EndCollection()
{
    Expect(']');
    Sync();
}

bool ITextArchive::IsObjectEnd()
{
    const size_t saved = position;
    SkipBlanks();
    const bool end = Peek() == '}';
    position = saved;
    return end;
}

bool ITextArchive::IsCollectionEnd()
{
    const size_t saved = position;
    SkipBlanks();
    const bool end = Peek() == ']';
    position = saved;
    return end;
}

std::string ITextArchive::ReadFieldName()
{
    std::string value = TakeName();
    Sync();
    return value;
}

float ITextArchive::ReadFloat()
{
    SkipBlanks();
    const size_t start = position;
    // The sign is stepped over because std::from_chars accepts no leading '+'; it is applied
    // afterwards, read back from text[start].
    if (Peek() == '-' || Peek() == '+')
        ++position;
    const bool negative = text[start] == '-';
    // The writer's form of the values that have no digits.
    if (IsWordAt(text, position, "inf") || IsWordAt(text, position, "nan"))
    {
        // Example: "-inf" returns negative infinity, while "nan" and "-nan" both return a quiet
        // NaN, the sign being dropped.
        const bool infinite = text[position] == 'i';
        position += 3;
        Sync();
        if (!infinite)
            return std::numeric_limits<float>::quiet_NaN();
        return negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
    }
    const size_t numberStart = position;
    bool anyDigit = false;
    // wholePart is true when a digit before the point is not zero, e.g. for "10.5" but not for
    // "00.5"; it picks the overflow result below.
    bool wholePart = false;
    while (IsDigit(Peek()))
    {
        wholePart = wholePart || Peek() != '0';
        ++position;
        anyDigit = true;
    }
    // No exponent is scanned, and the digits on one side of the point may be missing: ".5" and
    // "5." parse, while "." fails.
    if (Peek() == '.')
        ++position;
    while (IsDigit(Peek()))
    {
        ++position;
        anyDigit = true;
    }
    if (!anyDigit)
        Fail("Couldn't find expected floating-point expression");
    float value = 0.0f;
    // On out of range, from_chars leaves value unchanged, so the result is chosen explicitly
    // below.
    const auto result = std::from_chars(text.data() + numberStart, text.data() + position, value);
    // Beyond the float range: digits worth 1 or more overflow to infinity,
    // a fraction too small underflows to zero.
    if (result.ec == std::errc::result_out_of_range)
        value = wholePart ? std::numeric_limits<float>::infinity() : 0.0f;
    if (negative)
        value = -value;
    Sync();
    return value;
}

int ITextArchive::ReadInt()
{
    SkipBlanks();
    const size_t start = position;
    if (Peek() == '-' || Peek() == '+')
        ++position;
    if (!IsDigit(Peek()))
        Fail("Couldn't find expected integer expression");
    while (IsDigit(Peek()))
        ++position;
    // Values beyond 32 bits wrap, as a C conversion into int would leave them.
    const long long value = std::strtoll(text.substr(start, position - start).c_str(), nullptr, 10);
    Sync();
    // Example: "4294967297" keeps its low 32 bits and returns 1; "2147483648" returns -2147483648.
    return static_cast<int>(static_cast<uint32_t>(value));
}

unsigned ITextArchive::ReadUInt()
{
    SkipBlanks();
    const size_t start = position;
    // No sign is accepted: a leading '-' fails.
    if (!IsDigit(Peek()))
        Fail("Couldn't find expected integer expression");
    while (IsDigit(Peek()))
        ++position;
    const unsigned long long value =
        std::strtoull(text.substr(start, position - start).c_str(), nullptr, 10);
    Sync();
    return static_cast<unsigned>(value);
}

uint32_t ITextArchive::ReadHex()
{
    SkipBlanks();
    std::string taken;
    for (;;)
    {
        const char c = ToUpperChar(static_cast<char>(Peek()));
        if (IsAtEnd() ||
            !(IsDigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F') || c == 'X'))
            break;
        taken.push_back(c);
        ++position;
    }
    // Only "0X" (in either case) followed by one to eight hex digits and no further X is valid:
    // "0x1F" gives 31, while "0x" and "0x123456789" fail.
    if (taken.size() <= 2 || taken.compare(0, 2, "0X") != 0 ||
        taken.find('X', 2) != std::string::npos || taken.size() - 2 > 8)
        Fail("Invalid number");
    const uint32_t value = static_cast<uint32_t>(std::strtoul(taken.c_str() + 2, nullptr, 16));
    Sync();
    return value;
}

bool ITextArchive::ReadBool()
{
    std::string word = TakeName();
    bool value = false;
    // Matching is exact, so "True" fails.
    if (word == "true" || word == "1")
        value = true;
    else if (word == "false" || word == "0")
        value = false;
    else
        Fail("Couldn't find expected boolean expression");
    Sync();
    return value;
}

bool ITextArchive::IsInputEnd()
{
    const size_t saved = position;
    SkipBlanks();
    const bool end = IsAtEnd();
    position = saved;
    return end;
}

std::string ITextArchive::ReadIdentifier()
{
    SkipBlanks();
    const size_t start = position;
    while (!IsAtEnd())
    {
        const char c = text[position];
        // Quotes and '#' end the word without being consumed, so a quoted string or a comment may
        // follow it with no blank between.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == '"' || c == '\'')
            break;
        ++position;
    }
    if (position == start)
        Fail("Couldn't find expected identifier");
    Sync();
    return text.substr(start, position - start);
}

std::string ITextArchive::ReadString()
{
    std::string value = TakeString();
    Sync();
    return value;
}

std::string FindUnregisteredClass(Stream& stream)
{
    const int start = stream.GetPosition();
    // Copies the stream from its current position to its end, apart from any reader built on the
    // same stream.
    std::string text(size_t(std::max(stream.GetSize() - start, 0)), '\0');
    text.resize(size_t(std::max(stream.Read(text.data(), int(text.size()), false), 0)));

    auto skipBlanks = [&](size_t i)
    {
        while (i < text.size())
        {
            // The newline ending a comment is left for the next pass, which skips it as a blank.
            if (text[i] == '#')
                i = std::min(text.find('\n', i), text.size());
            else if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')
                ++i;
            else
                break;
        }
        return i;
    };
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == '#')
        {
            i = skipBlanks(i);
            continue;
        }
        if (c != '"' && c != '\'')
        {
            ++i;
            continue;
        }
        std::string value;
        size_t j = i + 1;
        // Decoded as TakeString would, except that an unknown escape gives the escaped byte itself
        // instead of failing, e.g. \q gives q.
        for (; j < text.size() && text[j] != c && text[j] != '\n'; ++j)
        {
            if (text[j] == '\\' && j + 1 < text.size())
            {
                const char escaped = text[++j];
                value.push_back(escaped == 'n'   ? '\n'
                                : escaped == 'r' ? '\r'
                                : escaped == 't' ? '\t'
                                                 : escaped);
            }
            else
            {
                value.push_back(text[j]);
            }
        }
        // A string that does not end is the reader's to report.
        if (j >= text.size() || text[j] != c)
            break;
        // Only a string followed by '{', after blanks and comments, names a class, as in "Sprite"
        // {; any other string is a field value and is skipped.
        i = skipBlanks(j + 1);
        if (i < text.size() && text[i] == '{' && !ClassRegistry::GetInstance()->FindClass(value))
            return value;
    }
    return std::string();
}

} // namespace Velk
