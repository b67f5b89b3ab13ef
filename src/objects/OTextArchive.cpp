/*
 * Writes an object tree as text through a stack of open contexts. Each Begin call pushes a context
 * and each End call pops it, panicking when the top does not match, so calls must nest exactly.
 * Output is pretty, with one line per field and one tab of indent per nesting level, while no
 * inline collection is open. Inside an inline collection everything stays on the current line,
 * with single spaces between tokens. Every Write method formats its value and sends it straight to
 * the stream in call order.
 */
#include "objects/OTextArchive.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/MemoryStream.hpp"
#include "objects/Object.hpp"

#include <cmath>

namespace Velk
{

std::string DumpObject(Object* object)
{
    // A null object gives an empty string and writes nothing.
    if (!object)
        return std::string();
    MemoryStream stream;
    // Options 0 selects LF line ends.
    OTextArchive archive(stream, 0);
    object->WriteToArchive(archive);
    return std::string(reinterpret_cast<const char*>(stream.GetData()),
                       static_cast<size_t>(stream.GetSize()));
}

OTextArchive::OTextArchive(Stream& stream, int options)
    : stream(stream), lineEnd(options & TEXT_ARCHIVE_CRLF ? "\r\n" : "\n")
{
}

void OTextArchive::Push(Context context)
{
    contexts.push_back(context);
    // inlineDepth counts open inline collections, so a nested inline collection keeps the output
    // compact until the outermost one closes.
    if (context == Context::InlineCollection)
        ++inlineDepth;
}

void OTextArchive::Pop(Context context)
{
    if (contexts.empty() || contexts.back() != context)
        VELK_PANIC("Mismatch archive context");
    contexts.pop_back();
    if (context == Context::InlineCollection)
        --inlineDepth;
}

void OTextArchive::Put(const std::string& text)
{
    stream.Write(text.data(), static_cast<int>(text.size()));
}

void OTextArchive::PutIndent()
{
    if (indent > 0)
        Put(std::string(indent, '\t'));
}

void OTextArchive::PutLineEnd()
{
    Put(lineEnd);
}

void OTextArchive::BeginObject(const std::string& className)
{
    Push(Context::Object);
    if (IsPretty())
    {
        PutIndent();
        Put("\"" + className + "\" {");
        PutLineEnd();
        ++indent;
    }
    else
    {
        Put("\"" + className + "\" { ");
    }
}

void OTextArchive::EndObject()
{
    Pop(Context::Object);
    if (IsPretty())
    {
        --indent;
        PutIndent();
        Put("}");
        PutLineEnd();
    }
    else
    {
        Put("}");
    }
}

void OTextArchive::BeginCollection(bool multiline)
{
    // The push comes before IsPretty, so an inline collection already sees inlineDepth above zero
    // and opens as a bare "[".
    Push(multiline ? Context::MultilineCollection : Context::InlineCollection);
    if (IsPretty())
    {
        Put("[");
        PutLineEnd();
        ++indent;
    }
    else
    {
        Put("[");
    }
}

void OTextArchive::EndCollection()
{
    if (contexts.empty() || (contexts.back() != Context::MultilineCollection &&
                             contexts.back() != Context::InlineCollection))
        VELK_PANIC("Mismatch archive context");
    // IsPretty is checked before the pop, so the closing bracket matches the opening style: a
    // field "position" holding an inline collection of 1 and 2 comes out as position [ 1.00000
    // 2.00000 ].
    if (IsPretty())
    {
        --indent;
        PutIndent();
        Put("]");
    }
    else
    {
        Put(" ]");
    }
    Pop(contexts.back());
}

void OTextArchive::BeginValue()
{
    Push(Context::Value);
    // In compact mode each value is preceded by one space; pretty values get no added spacing.
    if (!IsPretty())
        Put(" ");
}

void OTextArchive::EndValue()
{
    Pop(Context::Value);
}

void OTextArchive::BeginField(const std::string& name)
{
    Push(Context::Field);
    if (IsPretty())
        PutIndent();
    Put(name + " ");
}

void OTextArchive::EndField()
{
    Pop(Context::Field);
    // A pretty field ends its line; in compact mode a space separates it from the next field.
    if (IsPretty())
        PutLineEnd();
    else
        Put(" ");
}

// "%0.5f" keeps five decimals, so 1.5 becomes 1.50000 and any magnitude below 0.000005 prints as
// 0.00000 or -0.00000.
void OTextArchive::WriteFloat(float value)
{
    // One spelling per value that has no digits, which the reader takes back.
    if (std::isnan(value))
        Put("nan");
    else if (std::isinf(value))
        Put(value > 0 ? "inf" : "-inf");
    else
        Put(Sprintf("%0.5f", value));
}

void OTextArchive::WriteInt(int value)
{
    Put(Sprintf("%i", value));
}

void OTextArchive::WriteUInt(unsigned value)
{
    Put(Sprintf("%u", value));
}

void OTextArchive::WriteHex(unsigned value)
{
    // Padded to at least eight hex digits after 0x: 255 becomes 0x000000FF.
    Put(Sprintf("0x%08X", value));
}

void OTextArchive::WriteBool(bool value)
{
    Put(value ? "true" : "false");
}

void OTextArchive::WriteString(const std::string& value)
{
    std::string text = "\"";
    for (char c : value)
    {
        // Tab, LF, CR, both quote characters and backslash become two-character escapes; every
        // other byte, other control characters included, is copied as is, so a"b is written as
        // "a\"b".
        switch (c)
        {
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '"':
            text += "\\\"";
            break;
        case '\'':
            text += "\\'";
            break;
        case '\\':
            text += "\\\\";
            break;
        default:
            text.push_back(c);
            break;
        }
    }
    text += "\"";
    Put(text);
}

} // namespace Velk
