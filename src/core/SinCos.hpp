// The engine's fast sine and cosine: a parabola through the sine's zeros
// and peaks, optionally refined by a second parabola. Every rotation in the
// engine goes through it (the refined form; particle motion takes the raw
// one), so transforms agree bit for bit wherever they are computed. Angles
// are radians, the maths single precision.
#pragma once

#include "core/Vector2.hpp"

#include <cmath>

namespace Velk
{

namespace Detail
{
// The first approximation, for y in (-pi, pi].
inline float SineParabola(float y)
{
    return (1.2732395f - 0.40528473f * std::fabs(y)) * y;
}

inline float RefineSine(float s)
{
    return s * (1.0f + 0.225f * (std::fabs(s) - 1.0f));
}
} // namespace Detail

// An angle of exactly 0 gives sine 0 and cosine 1 without the formula, so
// an unrotated transform stays exact.
inline void SinCos(float angle, float& sine, float& cosine, bool precise = true)
{
    if (angle == 0.0f)
    {
        sine = 0.0f;
        cosine = 1.0f;
        return;
    }
    constexpr float twoPi = 6.2831855f;
    constexpr float pi = 3.1415927f;
    constexpr float halfPi = 1.5707964f;
    constexpr float inverseTwoPi = 0.15915494f;

    // Into [0, 2pi), then into (-pi, pi].
    float x = angle;
    if (x > twoPi)
        x -= std::trunc(x * inverseTwoPi) * twoPi;
    else if (x < 0.0f)
        x = twoPi - std::trunc(x * inverseTwoPi) * twoPi + x;
    if (x > pi)
        x -= twoPi;
    float shifted = x + halfPi;
    if (shifted > pi)
        shifted -= twoPi;

    sine = Detail::SineParabola(x);
    cosine = Detail::SineParabola(shifted);
    if (precise)
    {
        sine = Detail::RefineSine(sine);
        cosine = Detail::RefineSine(cosine);
    }
}

// The vector of this length pointing at this angle.
inline Vector2 CalcVectorFromAngle(float length, float angle)
{
    float sine;
    float cosine;
    SinCos(angle, sine, cosine);
    return Vector2(cosine * length, sine * length);
}

} // namespace Velk
