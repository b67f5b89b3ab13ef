// Reads objects from text. The grammar is small: an object is a quoted class
// name and a braced list of fields, a field is a name and a value, and "#"
// starts a comment. Every malformed input ends in an assertion naming the
// line and its text, and so does a document whose objects nest deeper than
// maxArchiveObjectDepth. Floats may also be inf, -inf and nan, the forms the
// writer gives those values.
//
// The reader takes the stream's bytes once and tokenizes them in memory, so
// a token costs no virtual calls; the stream's position follows the reader
// after every operation, as if it had been read byte by byte.
#pragma once

#include "objects/Archive.hpp"

#include <string>

namespace Velk
{

class Stream;

class ITextArchive : public IArchive
{
public:
    // The stream is not owned; reading starts at its position. `name` is
    // what GetName reports (the file's path for a file).
    ITextArchive(Stream& stream, const std::string& name);

    std::string PeekString() override;
    std::string PeekFieldName() override;
    std::string BeginObject() override;
    void EndObject() override;
    void BeginCollection() override;
    void EndCollection() override;
    void BeginValue() override {}
    void EndValue() override {}
    bool IsObjectEnd() override;
    bool IsCollectionEnd() override;
    std::string ReadFieldName() override;
    void EndField() override {}
    float ReadFloat() override;
    int ReadInt() override;
    unsigned ReadUInt() override;
    uint32_t ReadHex() override;
    bool ReadBool() override;
    std::string ReadString() override;
    std::string GetName() override { return name; }

    // For plain lists of words rather than objects: whether only blanks and
    // comments are left, and a word of any characters but blanks, quotes and
    // "#" (such as "*" or "my_button.png").
    bool IsInputEnd();
    std::string ReadIdentifier();

private:
    void SkipBlanks();
    void Expect(char expected);
    bool IsAtEnd() const { return position >= text.size(); }
    // The next byte, or 0xFF at the end (which matches no token).
    unsigned char Peek() const
    {
        return IsAtEnd() ? 0xFF : static_cast<unsigned char>(text[position]);
    }
    std::string TakeName();
    std::string TakeString();
    // Keeps the stream where the reader is.
    void Sync();
    [[noreturn]] void Fail(const char* error);

    Stream& stream;
    std::string name;
    // The whole input from the stream's start, so that failures can quote
    // any line.
    std::string text;
    size_t position = 0;
    // Objects begun and not ended (see maxArchiveObjectDepth).
    int objectDepth = 0;
};

// The first class name, in the archive that the stream holds from its
// position on, that the class registry does not know; empty when every class
// it names is known. Looks at tokens only (an object is a string followed by
// "{"), leaves the rest to the reader, and keeps the stream's position. Lets
// data kept from an older version of a game be refused without a report.
std::string FindUnregisteredClass(Stream& stream);

} // namespace Velk
