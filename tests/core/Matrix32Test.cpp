/*
 * Checks the 2D affine matrix and the fast sine and cosine it is built from. The matrices use row
 * vectors, so a product applies its left matrix first and the last two numbers are the
 * translation. SinCos approximates the library functions within fixed tolerances, and
 * MakeTransformation takes its rotation from it, so exact float results are pinned where the two
 * meet.
 */
#include "core/Matrix32.hpp"
#include "core/SinCos.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Velk::Matrix32;
using Velk::Vector2;

constexpr double degree = 0.017453292519943295;

// Compares with EXPECT_FLOAT_EQ, which allows a few units in the last place rather than a fixed
// tolerance.
void ExpectPoint(const Vector2& actual, float x, float y)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(Matrix32, ProductAppliesTheLeftMatrixFirst)
{
    const Matrix32 move(1, 0, 0, 1, 10, 20);
    const Matrix32 scale(2, 0, 0, 3, 0, 0);
    // Move then scale: (1,1) goes to (11,21), then to (22,63); scale then move gives (2,3), then
    // (12,23).
    ExpectPoint((move * scale).TransformVector(Vector2(1, 1)), 22, 63);
    ExpectPoint((scale * move).TransformVector(Vector2(1, 1)), 12, 23);
    const Matrix32 a(1, 2, 3, 4, 5, 6);
    const Matrix32 b(7, 8, 9, 10, 11, 12);
    // First row: 1*7 + 2*9 = 25 and 1*8 + 2*10 = 28; translation: 5*7 + 6*9 + 11 = 100 and 5*8 +
    // 6*10 + 12 = 112.
    EXPECT_EQ(a * b, Matrix32(25, 28, 57, 64, 100, 112));
    Matrix32 c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    // A default-constructed matrix acts as the identity.
    EXPECT_EQ(a * Matrix32(), a);
}

TEST(Matrix32, InverseUndoesTheTransform)
{
    const Matrix32 m(2, 1, -1, 3, 4, -5);
    const Matrix32 inverse = m.CalcInversed();
    const Vector2 back = inverse.TransformVector(m.TransformVector(Vector2(3, 7)));
    EXPECT_NEAR(back.x, 3, 1e-5);
    EXPECT_NEAR(back.y, 7, 1e-5);
    // A singular matrix is not checked: it yields infinities.
    EXPECT_TRUE(std::isinf(Matrix32(1, 1, 1, 1, 0, 0).CalcInversed()._11));
}

TEST(Matrix32, ScaleAppliesAfterTheTransform)
{
    Matrix32 m(1, 0, 0, 1, 10, 20);
    m.Scale(2, 3);
    // The translation (10,20) is scaled too, to (20,60), so the scale acts on the already moved
    // point.
    EXPECT_EQ(m, Matrix32(2, 0, 0, 3, 20, 60));
    ExpectPoint(m.TransformVector(Vector2(1, 1)), 22, 63);
}

TEST(Matrix32, TransformationScalesAndRotatesAboutThePivotThenTranslates)
{
    const Vector2 pivot(50, 50);
    const Matrix32 m =
        Matrix32::MakeTransformation(Vector2(5, 7), float(90 * degree), Vector2(2, 1), pivot);
    // The pivot stays, then moves by the position.
    const Vector2 moved = m.TransformVector(pivot);
    EXPECT_NEAR(moved.x, 55, 1e-3);
    EXPECT_NEAR(moved.y, 57, 1e-3);
    // A point right of the pivot is scaled by 2 and turned a quarter.
    const Vector2 right = m.TransformVector(Vector2(51, 50));
    // The offset (1,0) scales to (2,0), turns to (0,2), and gains the pivot and the position:
    // (55,59).
    EXPECT_NEAR(right.x, 55, 1e-3);
    EXPECT_NEAR(right.y, 59, 1e-3);
    // With no rotation and unit scale the pivot drops out, leaving a pure translation by the
    // position.
    EXPECT_EQ(Matrix32::MakeTransformation(Vector2(3, 4), 0, Vector2(1, 1), Vector2(9, 9)),
              Matrix32(1, 0, 0, 1, 3, 4));
}

TEST(SinCos, ZeroIsExact)
{
    float s = 5;
    float c = 5;
    Velk::SinCos(0.0f, s, c);
    // Angle zero gives exact results in both forms, not merely close ones.
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
    Velk::SinCos(0.0f, s, c, false);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
}

TEST(SinCos, KnownValuesOfTheApproximation)
{
    struct Case
    {
        double degrees;
        float sine;
        float cosine;
    };
    const Case cases[] = {
        {90, 0.99999988f, -2.9024298e-07f},
        {30, 0.49999997f, 0.86666650f},
    };
    for (const Case& c : cases)
    {
        float s;
        float co;
        Velk::SinCos(float(c.degrees * degree), s, co);
        EXPECT_EQ(s, c.sine) << c.degrees;
        EXPECT_EQ(co, c.cosine) << c.degrees;
    }
    // Rotation 90 with scale 1 as a transform.
    const Matrix32 m =
        Matrix32::MakeTransformation(Vector2(), float(90 * degree), Vector2(1, 1), Vector2());
    // With scale 1, _12 holds the sine and _11 the cosine of the same call.
    EXPECT_EQ(m._12, 0.99999988f);
    EXPECT_EQ(m._11, -2.9024298e-07f);
}

TEST(SinCos, CloseToTheLibraryOverManyTurns)
{
    for (float angle = -20.0f; angle <= 20.0f; angle += 0.01f)
    {
        float s;
        float c;
        Velk::SinCos(angle, s, c);
        // The refined form stays within 0.0011 of the library across about three turns each way.
        EXPECT_NEAR(s, std::sin(angle), 0.0011) << angle;
        EXPECT_NEAR(c, std::cos(angle), 0.0011) << angle;
    }
}

TEST(SinCos, ImpreciseVariantSkipsTheRefinement)
{
    float s;
    float c;
    const float angle = float(30 * degree);
    Velk::SinCos(angle, s, c, false);
    // The parabola alone: (4/pi - 4/pi^2 * x) * x.
    EXPECT_EQ(s, (1.2732395f - 0.40528473f * angle) * angle);
    // At 30 degrees, 0.5236 radians: (1.2732 - 0.2122) * 0.5236 gives about 0.5556, against a true
    // value of 0.5.
    EXPECT_NEAR(s, 0.5556, 1e-4);
    for (float a = -7.0f; a <= 7.0f; a += 0.05f)
    {
        Velk::SinCos(a, s, c, false);
        // Without refinement the error may reach 0.06.
        EXPECT_NEAR(s, std::sin(a), 0.06) << a;
        EXPECT_NEAR(c, std::cos(a), 0.06) << a;
    }
}

TEST(SinCos, WholeTurnsGiveTheSameResult)
{
    const float angle = 1.0f;
    float s;
    float c;
    Velk::SinCos(angle, s, c);
    // Adding or removing whole turns of 2 pi moves the results by at most 1e-5.
    for (float turned : {angle + 6.2831855f, angle - 6.2831855f, angle + 3 * 6.2831855f})
    {
        float ts;
        float tc;
        Velk::SinCos(turned, ts, tc);
        EXPECT_NEAR(ts, s, 1e-5) << turned;
        EXPECT_NEAR(tc, c, 1e-5) << turned;
    }
}

TEST(SinCos, VectorFromLengthAndAngle)
{
    const Vector2 v = Velk::CalcVectorFromAngle(2.0f, float(90 * degree));
    // The vector is the length times (cosine, sine), so it carries the same approximation error.
    EXPECT_EQ(v.x, 2.0f * -2.9024298e-07f);
    EXPECT_EQ(v.y, 2.0f * 0.99999988f);
    const Vector2 zero = Velk::CalcVectorFromAngle(3.0f, 0.0f);
    // Angle 0 is exact, so the vector is exactly (3, 0).
    EXPECT_EQ(zero.x, 3.0f);
    EXPECT_EQ(zero.y, 0.0f);
}

} // namespace
