// 2-D affine transform: (x, y) maps to (x*_11 + y*_21 + _31, x*_12 + y*_22 + _32).
// A * B applies A first, then B.
#pragma once

#include "core/Vector2.hpp"

namespace Velk
{

struct Matrix32
{
    float _11 = 1.0f, _12 = 0.0f;
    float _21 = 0.0f, _22 = 1.0f;
    float _31 = 0.0f, _32 = 0.0f;

    Matrix32() = default;
    Matrix32(float m11, float m12, float m21, float m22, float m31, float m32)
        : _11(m11), _12(m12), _21(m21), _22(m22), _31(m31), _32(m32)
    {
    }

    Matrix32 operator*(const Matrix32& b) const
    {
        return Matrix32(_11 * b._11 + _12 * b._21, _11 * b._12 + _12 * b._22,
                        _21 * b._11 + _22 * b._21, _21 * b._12 + _22 * b._22,
                        _31 * b._11 + _32 * b._21 + b._31, _31 * b._12 + _32 * b._22 + b._32);
    }

    bool operator==(const Matrix32& o) const
    {
        return _11 == o._11 && _12 == o._12 && _21 == o._21 && _22 == o._22 && _31 == o._31 &&
               _32 == o._32;
    }

    // No test for a singular matrix: it yields infinities.
    Matrix32 CalcInversed() const
    {
        float d = 1.0f / (_11 * _22 - _12 * _21);
        return Matrix32(_22 * d, -_12 * d, -_21 * d, _11 * d, (_32 * _21 - _31 * _22) * d,
                        (_31 * _12 - _32 * _11) * d);
    }

    Vector2 TransformVector(const Vector2& v) const
    {
        return Vector2(v.x * _11 + v.y * _21 + _31, v.x * _12 + v.y * _22 + _32);
    }
};

} // namespace Velk
