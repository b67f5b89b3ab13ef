// Two-float vector: positions, sizes and directions in the scene.
#pragma once

#include <cmath>

namespace Velk
{

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float x, float y) : x(x), y(y) {}

    Vector2 operator+(const Vector2& other) const { return {x + other.x, y + other.y}; }
    Vector2 operator-(const Vector2& other) const { return {x - other.x, y - other.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    // Component-wise, not a dot product: (2,3)*(4,5) gives (8,15).
    Vector2 operator*(const Vector2& other) const { return {x * other.x, y * other.y}; }
    Vector2 operator*(float scalar) const { return {x * scalar, y * scalar}; }
    Vector2 operator/(const Vector2& other) const { return {x / other.x, y / other.y}; }
    Vector2 operator/(float scalar) const { return {x / scalar, y / scalar}; }
    // Exact comparison with no tolerance, so values reached by different arithmetic may compare
    // unequal.
    bool operator==(const Vector2& other) const { return x == other.x && y == other.y; }

    // Example: (3,4) has length 5.
    float CalcLength() const { return std::sqrt(x * x + y * y); }

    // The zero vector stays zero.
    void Normalize()
    {
        float length = CalcLength();
        // This is an exact test against zero: (3,4) becomes (0.6,0.8), and even a tiny nonzero
        // vector is still divided.
        if (length != 0.0f)
        {
            x /= length;
            y /= length;
        }
    }
};

} // namespace Velk
