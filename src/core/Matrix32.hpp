// 2-D affine transform: (x, y) maps to (x*_11 + y*_21 + _31, x*_12 + y*_22 + _32),
// so (_31, _32) is the translation. A * B applies A first, then B: a point
// goes through an actor's matrix, then its parent's.
#pragma once

#include "core/SinCos.hpp"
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

    // Scales and rotates (angle in radians, through SinCos) about the pivot,
    // then translates by position: the pivot ends at pivot + position.
    static Matrix32 MakeTransformation(const Vector2& position, float angle, const Vector2& scale,
                                       const Vector2& pivot)
    {
        float sine;
        float cosine;
        SinCos(angle, sine, cosine);
        Matrix32 m(scale.x * cosine, scale.x * sine, -scale.y * sine, scale.y * cosine, 0.0f, 0.0f);
        m._31 = pivot.x - (pivot.x * m._11 + pivot.y * m._21) + position.x;
        m._32 = pivot.y - (pivot.x * m._12 + pivot.y * m._22) + position.y;
        return m;
    }

    Matrix32 operator*(const Matrix32& b) const
    {
        return Matrix32(_11 * b._11 + _12 * b._21, _11 * b._12 + _12 * b._22,
                        _21 * b._11 + _22 * b._21, _21 * b._12 + _22 * b._22,
                        _31 * b._11 + _32 * b._21 + b._31, _31 * b._12 + _32 * b._22 + b._32);
    }

    Matrix32& operator*=(const Matrix32& b) { return *this = *this * b; }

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

    // Scales the result of the transform: x by sx, y by sy.
    void Scale(float sx, float sy)
    {
        _11 *= sx;
        _21 *= sx;
        _31 *= sx;
        _12 *= sy;
        _22 *= sy;
        _32 *= sy;
    }

    Vector2 TransformVector(const Vector2& v) const
    {
        return Vector2(v.x * _11 + v.y * _21 + _31, v.x * _12 + v.y * _22 + _32);
    }
};

} // namespace Velk
