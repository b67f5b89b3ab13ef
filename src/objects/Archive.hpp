// The abstract archives that objects, properties and collections are read
// from and written to. The text archive implements them; anything else that
// keeps the same sequence of calls can stand in (tests use an in-memory one).
#pragma once

#include <cstdint>
#include <string>

namespace Velk
{

// Field names are letters, digits and "."; readers stop a name at any
// other character, so members are registered only under such names.
inline bool IsArchiveNameCharacter(unsigned char c)
{
    return c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A non-empty name of name characters only.
bool IsArchiveName(const std::string& name);

// Readers refuse documents whose objects nest deeper than this: reading,
// copying and deleting a tree all recurse once per level.
constexpr int maxArchiveObjectDepth = 1000;

class IArchive
{
public:
    virtual ~IArchive() = default;

    // The next quoted string, not consumed (an object's class name).
    virtual std::string PeekString() = 0;
    virtual std::string PeekFieldName() = 0;
    // Consumes an object header and returns its class name.
    virtual std::string BeginObject() = 0;
    virtual void EndObject() = 0;
    virtual void BeginCollection() = 0;
    virtual void EndCollection() = 0;
    // Bracket each item of a collection and each component of a vector.
    virtual void BeginValue() = 0;
    virtual void EndValue() = 0;
    // Whether the object or collection ends next; nothing is consumed.
    virtual bool IsObjectEnd() = 0;
    virtual bool IsCollectionEnd() = 0;
    virtual std::string ReadFieldName() = 0;
    virtual void EndField() = 0;
    virtual float ReadFloat() = 0;
    virtual int ReadInt() = 0;
    virtual unsigned ReadUInt() = 0;
    virtual uint32_t ReadHex() = 0;
    virtual bool ReadBool() = 0;
    virtual std::string ReadString() = 0;
    // For a file archive, the path it was opened with.
    virtual std::string GetName() = 0;

    // Reads a field name that must be `name` (an assertion failure otherwise).
    void ExpectFieldName(const std::string& name);
};

class OArchive
{
public:
    virtual ~OArchive() = default;

    virtual void BeginObject(const std::string& className) = 0;
    virtual void EndObject() = 0;
    // A multiline collection puts each item on its own line.
    virtual void BeginCollection(bool multiline) = 0;
    virtual void EndCollection() = 0;
    virtual void BeginValue() = 0;
    virtual void EndValue() = 0;
    virtual void BeginField(const std::string& name) = 0;
    virtual void EndField() = 0;
    virtual void WriteFloat(float value) = 0;
    virtual void WriteInt(int value) = 0;
    virtual void WriteUInt(unsigned value) = 0;
    virtual void WriteHex(unsigned value) = 0;
    virtual void WriteBool(bool value) = 0;
    virtual void WriteString(const std::string& value) = 0;
};

} // namespace Velk
