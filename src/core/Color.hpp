// A 32-bit colour read as 0xAARRGGBB: blue in the low byte, alpha in the high.
#pragma once

#include <cstdint>

namespace Velk
{

struct Color
{
    union
    {
        uint32_t bgra;
        struct
        {
            uint8_t b, g, r, a;
        };
    };

    Color() : bgra(0xFFFFFFFF) {}
    explicit Color(uint32_t bgra) : bgra(bgra) {}
    Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
        : bgra(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b)
    {
    }

    // Modulation. Pure white is the identity, so it costs nothing.
    Color operator*(const Color& other) const
    {
        if (bgra == 0xFFFFFFFF)
            return other;
        if (other.bgra == 0xFFFFFFFF)
            return *this;
        auto channel = [](uint8_t c1, uint8_t c2)
        { return static_cast<uint8_t>((unsigned(c1) * c2 + 255) >> 8); };
        return Color(channel(a, other.a), channel(r, other.r), channel(g, other.g),
                     channel(b, other.b));
    }

    // Scales every channel, clamped to 0..255.
    Color operator*(float factor) const
    {
        auto channel = [factor](uint8_t c)
        {
            float value = c * factor;
            return static_cast<uint8_t>(value <= 0.0f ? 0 : value >= 255.0f ? 255 : int(value));
        };
        return Color(channel(a), channel(r), channel(g), channel(b));
    }

    bool operator==(const Color& other) const { return bgra == other.bgra; }
};

} // namespace Velk
