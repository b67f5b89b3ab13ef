// Two signed 32-bit integers: pixel sizes and positions.
#pragma once

#include <cstdint>

namespace Velk
{

// Pair of signed 32-bit integers, zero by default. The operators work member-wise, for example
// (3,4) minus (1,1) is (2,3), and equality needs both members to match.
struct IntVector2
{
    int32_t x = 0;
    int32_t y = 0;

    IntVector2() = default;
    IntVector2(int32_t x, int32_t y) : x(x), y(y) {}

    IntVector2 operator+(const IntVector2& other) const { return {x + other.x, y + other.y}; }
    IntVector2 operator-(const IntVector2& other) const { return {x - other.x, y - other.y}; }
    IntVector2 operator-() const { return {-x, -y}; }
    bool operator==(const IntVector2& other) const { return x == other.x && y == other.y; }
};

} // namespace Velk
