// How a key sequence blends the values of its keys, type by type. Each rule
// gives the value a fraction t (0 at key k, 1 at key k+1) into a segment:
//
//   Linear(a, b, t)               a is key k's value, b key k+1's
//   Smooth(p0, p1, p2, p3, t)     Catmull-Rom through p1 and p2, with p0 and
//                                 p3 the neighbours the sequence chose
//
//   float                 a·(1 − t) + b·t; Catmull-Rom
//   Vector2, RandomPair   the same, component by component
//   Color                 bytes blended with t in 256ths; each byte by
//                         Catmull-Rom, clamped to 0..255
//   std::string           typewriter: when b begins with a, the first
//                         characters of b, more of them as t grows; else a.
//                         Smooth keeps p1
//   bool, unsigned,       held: key k's value throughout the segment
//   enumerations
#pragma once

#include "core/Color.hpp"
#include "core/RandomPair.hpp"
#include "core/Vector2.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Velk
{

// The published Catmull-Rom formula for one scalar.
inline float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p1 + 0.5f * ((p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                        (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

template <class T, class Enable = void>
struct KeyValueRule;

// Values that do not blend: a segment holds its first key's value.
template <class T>
struct HeldKeyValueRule
{
    static T Linear(const T& a, const T&, float) { return a; }
    static T Smooth(const T&, const T& p1, const T&, const T&, float) { return p1; }
};

template <>
struct KeyValueRule<bool> : HeldKeyValueRule<bool>
{
};

template <>
struct KeyValueRule<unsigned> : HeldKeyValueRule<unsigned>
{
};

template <class E>
struct KeyValueRule<E, std::enable_if_t<std::is_enum_v<E>>> : HeldKeyValueRule<E>
{
};

template <>
struct KeyValueRule<float>
{
    static float Linear(float a, float b, float t) { return a * (1.0f - t) + b * t; }
    static float Smooth(float p0, float p1, float p2, float p3, float t)
    {
        return CatmullRom(p0, p1, p2, p3, t);
    }
};

template <>
struct KeyValueRule<Vector2>
{
    using Scalar = KeyValueRule<float>;

    static Vector2 Linear(const Vector2& a, const Vector2& b, float t)
    {
        return Vector2(Scalar::Linear(a.x, b.x, t), Scalar::Linear(a.y, b.y, t));
    }
    static Vector2 Smooth(const Vector2& p0, const Vector2& p1, const Vector2& p2,
                          const Vector2& p3, float t)
    {
        return Vector2(CatmullRom(p0.x, p1.x, p2.x, p3.x, t),
                       CatmullRom(p0.y, p1.y, p2.y, p3.y, t));
    }
};

template <>
struct KeyValueRule<RandomPair>
{
    using Scalar = KeyValueRule<float>;

    static RandomPair Linear(const RandomPair& a, const RandomPair& b, float t)
    {
        return RandomPair(Scalar::Linear(a.median, b.median, t),
                          Scalar::Linear(a.variation, b.variation, t));
    }
    static RandomPair Smooth(const RandomPair& p0, const RandomPair& p1, const RandomPair& p2,
                             const RandomPair& p3, float t)
    {
        return RandomPair(CatmullRom(p0.median, p1.median, p2.median, p3.median, t),
                          CatmullRom(p0.variation, p1.variation, p2.variation, p3.variation, t));
    }
};

template <>
struct KeyValueRule<Color>
{
    static Color Linear(Color a, Color b, float t)
    {
        const int weightB = static_cast<int>(std::clamp(t, 0.0f, 1.0f) * 256.0f);
        const int weightA = 256 - weightB;
        auto channel = [=](uint8_t c1, uint8_t c2)
        { return static_cast<uint8_t>((c1 * weightA + c2 * weightB) >> 8); };
        return Color(channel(a.a, b.a), channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
    }
    static Color Smooth(Color p0, Color p1, Color p2, Color p3, float t)
    {
        auto channel = [t](uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3)
        {
            const int value = static_cast<int>(CatmullRom(c0, c1, c2, c3, t));
            return static_cast<uint8_t>(std::clamp(value, 0, 255));
        };
        return Color(channel(p0.a, p1.a, p2.a, p3.a), channel(p0.r, p1.r, p2.r, p3.r),
                     channel(p0.g, p1.g, p2.g, p3.g), channel(p0.b, p1.b, p2.b, p3.b));
    }
};

template <>
struct KeyValueRule<std::string>
{
    static std::string Linear(const std::string& a, const std::string& b, float t)
    {
        if (b.compare(0, a.size(), a) != 0)
            return a;
        const float length1 = static_cast<float>(a.size());
        const float length2 = static_cast<float>(b.size());
        const int shown = static_cast<int>(t * (length2 - length1) + length1 + 0.5f);
        return b.substr(0, static_cast<size_t>(std::clamp(shown, 0, static_cast<int>(b.size()))));
    }
    static std::string Smooth(const std::string&, const std::string& p1, const std::string&,
                              const std::string&, float)
    {
        return p1;
    }
};

} // namespace Velk
