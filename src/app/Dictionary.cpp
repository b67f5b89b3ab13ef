/*
 * Parses a stream of "[key]text" entries into a sorted map and answers lookups against it. Load
 * with a file name opens the file only when the bundle system finds it, then checks the leading
 * byte-order mark. It then repeatedly skips to a '[', reads the key up to ']' and the text up to
 * the next '[', and trims the text's line breaks.
 */
#include "app/Dictionary.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "files/FileStream.hpp"

namespace Velk
{

namespace
{

// Reads bytes up to (not including) `stop` or the end of the stream, adding
// them to `out` when it is given.
void ReadUntil(Stream& stream, uint8_t stop, std::string* out)
{
    uint8_t byte = 0;
    // When the stop byte is missing, reading runs to the end of the stream; the stop byte itself
    // stays unread for the caller.
    while (stream.PeekByte(byte) && byte != stop)
    {
        stream.ReadByte(byte);
        if (out)
            out->push_back(char(byte));
    }
}

void RemoveFirst(std::string& text, char c)
{
    if (!text.empty() && text.front() == c)
        text.erase(0, 1);
}

void RemoveLast(std::string& text, char c)
{
    if (!text.empty() && text.back() == c)
        text.pop_back();
}

// A text ends before its own line break and one empty line after it.
void TrimText(std::string& text)
{
    // Example: "\r\nHello\r\n\r\n" becomes "Hello": one leading break and up to two trailing ones
    // are removed.
    RemoveFirst(text, '\r');
    RemoveFirst(text, '\n');
    for (int i = 0; i < 2; ++i)
    {
        RemoveLast(text, '\n');
        RemoveLast(text, '\r');
    }
}

void SkipByteOrderMark(Stream& stream, const std::string& name)
{
    uint8_t mark[4] = {};
    const int count = stream.Read(mark, 4, false);
    const bool utf16 = count >= 2 && ((mark[0] == 0xFE && mark[1] == 0xFF) ||
                                      (mark[0] == 0xFF && mark[1] == 0xFE));
    const bool utf32 =
        count >= 4 && mark[0] == 0 && mark[1] == 0 && mark[2] == 0xFE && mark[3] == 0xFF;
    if (utf16 || utf32)
        VELK_PANIC(Sprintf("Unsupported byte order in '%s'", name.c_str()));
    // A leading three-byte mark is skipped by seeking to offset 3.
    if (count >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        stream.Seek(3, Stream::SEEK_FROM_START);
}

} // namespace

void Dictionary::Load(const std::string& fileName)
{
    if (!BundleSystem::GetInstance()->PathExists(fileName, FIND_FILE))
        return;
    FileStream stream(fileName, FILE_OPEN_READ);
    Load(stream, fileName);
}

void Dictionary::Load(Stream& stream, const std::string& name)
{
    SkipByteOrderMark(stream, name);
    uint8_t byte = 0;
    while (!stream.IsEof())
    {
        ReadUntil(stream, '[', nullptr);
        if (!stream.ReadByte(byte))
            break;
        std::string key;
        ReadUntil(stream, ']', &key);
        // Consumes the ']' so it stays out of the text; a key without ']' runs to the end of the
        // stream and leaves an empty text.
        stream.ReadByte(byte);
        std::string text;
        ReadUntil(stream, '[', &text);
        TrimText(text);
        // An entry "[]" is dropped, and a repeated key overwrites the earlier text.
        if (!key.empty())
            entries[key] = std::move(text);
    }
}

const std::string& Dictionary::Lookup(const std::string& key) const
{
    // The string is static, so a missing key still returns a reference that stays valid.
    static const std::string empty;
    const auto found = entries.find(key);
    return found == entries.end() ? empty : found->second;
}

} // namespace Velk
