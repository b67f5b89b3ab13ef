// A small in-memory archive for the object model's tests. The writer makes
// one line of space-separated tokens in the shape of the text archive:
//
//   "Test::Sample" { Count 3 Position [ 1 2 ] Items [ "Velk::Object" { } ] }
//
// and the reader takes such a line back (the reader, like the real one,
// never guesses a type: each Read call converts the next token). Floats are
// written with nine significant digits so that they read back exactly.
#pragma once

#include "core/StringUtils.hpp"
#include "objects/Archive.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace Velk::Testing
{

class MemoryOArchive : public OArchive
{
public:
    const std::string& GetText() const { return text; }

    void BeginObject(const std::string& className) override { Add("\"" + className + "\" {"); }
    void EndObject() override { Add("}"); }
    void BeginCollection(bool) override { Add("["); }
    void EndCollection() override { Add("]"); }
    void BeginValue() override {}
    void EndValue() override {}
    void BeginField(const std::string& name) override { Add(name); }
    void EndField() override {}
    void WriteFloat(float value) override { Add(Sprintf("%.9g", value)); }
    void WriteInt(int value) override { Add(Sprintf("%i", value)); }
    void WriteUInt(unsigned value) override { Add(Sprintf("%u", value)); }
    void WriteHex(unsigned value) override { Add(Sprintf("0x%08X", value)); }
    void WriteBool(bool value) override { Add(value ? "true" : "false"); }
    void WriteString(const std::string& value) override { Add("\"" + value + "\""); }

private:
    void Add(const std::string& token) { text += (text.empty() ? "" : " ") + token; }

    std::string text;
};

class MemoryIArchive : public IArchive
{
public:
    explicit MemoryIArchive(const std::string& text)
    {
        // Split at blanks; a double-quoted token may contain blanks.
        for (size_t i = 0; i < text.size();)
        {
            if (text[i] == ' ')
            {
                ++i;
                continue;
            }
            size_t end = text[i] == '"' ? text.find('"', i + 1) + 1 : text.find(' ', i);
            if (end == std::string::npos || end == 0)
                end = text.size();
            tokens.push_back(text.substr(i, end - i));
            i = end;
        }
    }

    std::string PeekString() override { return Unquote(Peek()); }
    std::string PeekFieldName() override { return Peek(); }
    std::string BeginObject() override
    {
        std::string name = Unquote(Next());
        Expect("{");
        return name;
    }
    void EndObject() override { Expect("}"); }
    void BeginCollection() override { Expect("["); }
    void EndCollection() override { Expect("]"); }
    void BeginValue() override {}
    void EndValue() override {}
    bool IsObjectEnd() override { return Peek() == "}"; }
    bool IsCollectionEnd() override { return Peek() == "]"; }
    std::string ReadFieldName() override { return Next(); }
    void EndField() override {}
    float ReadFloat() override { return std::stof(Next()); }
    int ReadInt() override { return std::stoi(Next()); }
    unsigned ReadUInt() override { return static_cast<unsigned>(std::stoul(Next())); }
    uint32_t ReadHex() override { return static_cast<uint32_t>(std::stoul(Next(), nullptr, 16)); }
    bool ReadBool() override { return Next() == "true"; }
    std::string ReadString() override { return Unquote(Next()); }
    std::string GetName() override { return "memory"; }

    bool AtEnd() const { return position == tokens.size(); }

private:
    std::string Peek() const { return position < tokens.size() ? tokens[position] : ""; }
    std::string Next()
    {
        if (position == tokens.size())
            throw std::runtime_error("archive ends early");
        return tokens[position++];
    }
    void Expect(const char* token)
    {
        if (Next() != token)
            throw std::runtime_error(std::string("expected ") + token);
    }
    static std::string Unquote(const std::string& token)
    {
        return token.size() >= 2 && token.front() == '"' ? token.substr(1, token.size() - 2)
                                                         : token;
    }

    std::vector<std::string> tokens;
    size_t position = 0;
};

} // namespace Velk::Testing
