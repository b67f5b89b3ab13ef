// How each property value type is encoded in an archive, and when two values
// count as equal (the writer leaves out values equal to a fresh object's).
//
//   float                 ReadFloat / WriteFloat
//   int, every enum       ReadInt / WriteInt
//   unsigned              ReadUInt / WriteUInt
//   char16_t (char code)  ReadInt / WriteInt
//   bool                  ReadBool / WriteBool
//   std::string           ReadString / WriteString
//   Color                 ReadHex / WriteHex of the packed 0xAARRGGBB value
//   Vector2, RandomPair,  an inline collection of 2, 2 and 3 floats, each
//   EaseParameters        float between BeginValue and EndValue
#pragma once

#include "core/Color.hpp"
#include "core/EaseParameters.hpp"
#include "core/RandomPair.hpp"
#include "core/Vector2.hpp"
#include "objects/Archive.hpp"

#include <cmath>
#include <string>
#include <type_traits>

namespace Velk
{

template <class T, class Enable = void>
struct ArchiveValue;

// Floats compare exactly, except that NaN equals NaN: a value that reads back
// as itself must count as unchanged.
inline bool AreSameFloats(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

template <>
struct ArchiveValue<float>
{
    static float Read(IArchive& archive) { return archive.ReadFloat(); }
    static void Write(OArchive& archive, float value) { archive.WriteFloat(value); }
    static bool AreEqual(float a, float b) { return AreSameFloats(a, b); }
};

template <>
struct ArchiveValue<int>
{
    static int Read(IArchive& archive) { return archive.ReadInt(); }
    static void Write(OArchive& archive, int value) { archive.WriteInt(value); }
    static bool AreEqual(int a, int b) { return a == b; }
};

template <class E>
struct ArchiveValue<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static E Read(IArchive& archive) { return static_cast<E>(archive.ReadInt()); }
    static void Write(OArchive& archive, E value) { archive.WriteInt(static_cast<int>(value)); }
    static bool AreEqual(E a, E b) { return a == b; }
};

template <>
struct ArchiveValue<unsigned>
{
    static unsigned Read(IArchive& archive) { return archive.ReadUInt(); }
    static void Write(OArchive& archive, unsigned value) { archive.WriteUInt(value); }
    static bool AreEqual(unsigned a, unsigned b) { return a == b; }
};

template <>
struct ArchiveValue<char16_t>
{
    static char16_t Read(IArchive& archive) { return static_cast<char16_t>(archive.ReadInt()); }
    static void Write(OArchive& archive, char16_t value) { archive.WriteInt(value); }
    static bool AreEqual(char16_t a, char16_t b) { return a == b; }
};

template <>
struct ArchiveValue<bool>
{
    static bool Read(IArchive& archive) { return archive.ReadBool(); }
    static void Write(OArchive& archive, bool value) { archive.WriteBool(value); }
    static bool AreEqual(bool a, bool b) { return a == b; }
};

template <>
struct ArchiveValue<std::string>
{
    static std::string Read(IArchive& archive) { return archive.ReadString(); }
    static void Write(OArchive& archive, const std::string& value) { archive.WriteString(value); }
    static bool AreEqual(const std::string& a, const std::string& b) { return a == b; }
};

template <>
struct ArchiveValue<Color>
{
    static Color Read(IArchive& archive) { return Color(archive.ReadHex()); }
    static void Write(OArchive& archive, Color value) { archive.WriteHex(value.bgra); }
    static bool AreEqual(Color a, Color b) { return a.bgra == b.bgra; }
};

// Vectors and pairs: a fixed number of floats, no count in the archive.
namespace Detail
{
inline void ReadFloats(IArchive& archive, float* values, int count)
{
    archive.BeginCollection();
    for (int i = 0; i < count; ++i)
    {
        archive.BeginValue();
        values[i] = archive.ReadFloat();
        archive.EndValue();
    }
    archive.EndCollection();
}

inline void WriteFloats(OArchive& archive, const float* values, int count)
{
    archive.BeginCollection(false);
    for (int i = 0; i < count; ++i)
    {
        archive.BeginValue();
        archive.WriteFloat(values[i]);
        archive.EndValue();
    }
    archive.EndCollection();
}
} // namespace Detail

template <>
struct ArchiveValue<Vector2>
{
    static Vector2 Read(IArchive& archive)
    {
        float values[2];
        Detail::ReadFloats(archive, values, 2);
        return Vector2(values[0], values[1]);
    }
    static void Write(OArchive& archive, const Vector2& value)
    {
        const float values[2] = {value.x, value.y};
        Detail::WriteFloats(archive, values, 2);
    }
    // Positions that differ by less than a thousandth are the same position.
    static bool AreEqual(const Vector2& a, const Vector2& b)
    {
        return IsNear(a.x, b.x) && IsNear(a.y, b.y);
    }
    static bool IsNear(float a, float b)
    {
        return std::fabs(a - b) < 0.001f || AreSameFloats(a, b);
    }
};

template <>
struct ArchiveValue<RandomPair>
{
    static RandomPair Read(IArchive& archive)
    {
        float values[2];
        Detail::ReadFloats(archive, values, 2);
        return RandomPair(values[0], values[1]);
    }
    static void Write(OArchive& archive, const RandomPair& value)
    {
        const float values[2] = {value.median, value.variation};
        Detail::WriteFloats(archive, values, 2);
    }
    static bool AreEqual(const RandomPair& a, const RandomPair& b)
    {
        return AreSameFloats(a.median, b.median) && AreSameFloats(a.variation, b.variation);
    }
};

template <>
struct ArchiveValue<EaseParameters>
{
    static EaseParameters Read(IArchive& archive)
    {
        float values[3];
        Detail::ReadFloats(archive, values, 3);
        EaseParameters value;
        value.t0 = values[0];
        value.t1 = values[1];
        value.scale = values[2];
        return value;
    }
    static void Write(OArchive& archive, const EaseParameters& value)
    {
        const float values[3] = {value.t0, value.t1, value.scale};
        Detail::WriteFloats(archive, values, 3);
    }
    static bool AreEqual(const EaseParameters& a, const EaseParameters& b)
    {
        return AreSameFloats(a.t0, b.t0) && AreSameFloats(a.t1, b.t1) &&
               AreSameFloats(a.scale, b.scale);
    }
};

} // namespace Velk
