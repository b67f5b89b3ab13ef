// Writes objects as text: one field per line, nested objects and multiline
// collections indented with tabs, vectors and other inline collections kept
// on their field's line. Line ends are LF, or CR LF on request.
#pragma once

#include "objects/Archive.hpp"

#include <string>
#include <vector>

namespace Velk
{

class Stream;

class OTextArchive : public OArchive
{
public:
    enum Options
    {
        TEXT_ARCHIVE_CRLF = 0x1,
    };

    // The stream is not owned.
    OTextArchive(Stream& stream, int options = 0);

    void BeginObject(const std::string& className) override;
    void EndObject() override;
    void BeginCollection(bool multiline) override;
    void EndCollection() override;
    void BeginValue() override;
    void EndValue() override;
    void BeginField(const std::string& name) override;
    void EndField() override;
    void WriteFloat(float value) override;
    void WriteInt(int value) override;
    void WriteUInt(unsigned value) override;
    void WriteHex(unsigned value) override;
    void WriteBool(bool value) override;
    void WriteString(const std::string& value) override;

private:
    enum class Context
    {
        Object,
        MultilineCollection,
        InlineCollection,
        Value,
        Field,
    };

    // Pretty while no inline collection is open.
    bool IsPretty() const { return inlineDepth == 0; }
    void Push(Context context);
    // Pops `context`, which must be on top ("Mismatch archive context").
    void Pop(Context context);
    void Put(const std::string& text);
    void PutIndent();
    void PutLineEnd();

    Stream& stream;
    const char* lineEnd;
    int indent = 0;
    int inlineDepth = 0;
    std::vector<Context> contexts;
};

class Object;

// The object as text with LF line ends, for looking at in a debugger or a
// script console.
std::string DumpObject(Object* object);

} // namespace Velk
