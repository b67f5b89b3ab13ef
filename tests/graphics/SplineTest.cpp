// Point objects and splines without drawing: where a point object sits in
// its container, the spline queries on small hand-made paths, the nearest
// point query against a brute-force search on random curves, and the
// classes' registration.
#include "graphics/Spline.hpp"
#include "graphics/PointObject.hpp"
#include "objects/AnimatableProperty.hpp"
#include "objects/ClassRegistry.hpp"
#include "objects/PropertyInfo.hpp"
#include "scene/TypedAnimator.hpp"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// Builds a SplinePoint with the given shape settings and appends it to the spline's actor list, so
// the path runs in the order of the calls. The raw pointer is returned so a test can change the
// point afterwards, as with an anchor.
SplinePoint* AddPoint(Spline& spline, Vector2 position, bool straight = false,
                      float tangentAngle = 0.0f, float tangentWeight = 1.0f)
{
    auto* point = new SplinePoint;
    point->SetPosition(position);
    point->SetStraight(straight);
    point->SetTangentAngle(tangentAngle);
    point->SetTangentWeight(tangentWeight);
    spline.actors.Append(point);
    return point;
}

// (0, 0), (100, 0), (100, 100), all straight.
std::unique_ptr<Spline> MakeCorner(bool straight = true)
{
    // Two chords of 100 each, so the straight corner has length 200 and turns at offset 100.
    // Passing false leaves the points curved, so AdjustTangents has angles to set.
    auto spline = std::make_unique<Spline>();
    AddPoint(*spline, {0.0f, 0.0f}, straight);
    AddPoint(*spline, {100.0f, 0.0f}, straight);
    AddPoint(*spline, {100.0f, 100.0f}, straight);
    return spline;
}

// Puts a scalar in x so scalar and vector results share one Case table. The y of both sides stays
// 0, so the y check always passes.
Vector2 Scalar(float value)
{
    return Vector2(value, 0.0f);
}

// Every geometric rule on one page: each case computes a value (a scalar
// goes in x) that must equal the expected one within the tolerance.
TEST(SplineGeometry, CasesFromTheDesign)
{
    // A straight corner for the length, point and offset cases; two curved points on the x axis
    // for the midpoint case; and a curved corner whose tangents AdjustTangents sets.
    auto corner = MakeCorner();
    auto curved = std::make_unique<Spline>();
    AddPoint(*curved, {0.0f, 0.0f});
    AddPoint(*curved, {100.0f, 0.0f});
    auto adjusted = MakeCorner(false);
    adjusted->AdjustTangents();
    // The expected angles are 0 along the first chord, 90 up the last chord and 45 between them at
    // the middle point.
    const auto angleOf = [&](int index) {
        return Scalar(
            static_cast<SplinePoint*>(adjusted->actors.GetItem(index))->GetTangentAngle());
    };

    // In a 200 by 100 compound Graphic, an anchor of (0.5, 0.5) adds half the size. So the point
    // at (10, 0) sits at (10 + 100, 0 + 50) = (110, 50).
    auto holder = std::make_unique<Graphic>();
    holder->SetCompound(true);
    holder->SetSize(Vector2(200.0f, 100.0f));
    auto* anchored = new PointObject;
    anchored->SetPosition(Vector2(10.0f, 0.0f));
    anchored->SetAnchor(Vector2(0.5f, 0.5f));
    holder->actors.Append(anchored);
    // An anchor of 0.0005 is under the 0.001 limit for the position. The transform still adds
    // 0.0005 * 200 = 0.1, giving 10.1.
    auto* nearlyUnanchored = new PointObject;
    nearlyUnanchored->SetPosition(Vector2(10.0f, 0.0f));
    nearlyUnanchored->SetAnchor(Vector2(0.0005f, 0.0f));
    holder->actors.Append(nearlyUnanchored);
    // _31 and _32 are the translation row of the 3x2 matrix, so this compares the transform's
    // offset with the position.
    const auto translationOf = [](PointObject& point)
    {
        Matrix32 m;
        point.CalcTransformMatrix(m);
        return Vector2(m._31, m._32);
    };
    // Without a Graphic parent the anchor has nothing to scale.
    auto* loose = new PointObject;
    loose->SetPosition(Vector2(3.0f, 4.0f));
    loose->SetAnchor(Vector2(0.5f, 0.5f));
    // A plain Actor has no size, so (3, 4) comes back unchanged from both queries.
    auto plainParent = std::make_unique<Actor>();
    plainParent->SetCompound(true);
    plainParent->actors.Append(loose);

    struct Case
    {
        const char* what;
        std::function<Vector2()> actual;
        Vector2 expected;
        float tolerance;
    };
    // A tolerance of 0 demands exact results where only straight chords are walked. Point at 150
    // is 100 along the first chord and 50 up the second: (100, 50). Offsets below 0 or above 200
    // clamp to the end points.
    const Case cases[] = {
        {"length is the sum of the chords", [&] { return Scalar(corner->CalcLength()); },
         Scalar(200.0f), 0.0f},
        {"point at 150", [&] { return corner->CalcPoint(150.0f); }, {100.0f, 50.0f}, 0.0f},
        {"point before the start", [&] { return corner->CalcPoint(-1.0f); }, {0.0f, 0.0f}, 0.0f},
        {"point beyond the end", [&] { return corner->CalcPoint(250.0f); }, {100.0f, 100.0f}, 0.0f},
        {"point at the very end",
         [&] { return corner->CalcPoint(200.0f); },
         {100.0f, 100.0f},
         0.0f},
        {"offset of (120, 50)",
         [&] {
             // The nearest path point to (120, 50) is (100, 50): 100 for the first chord plus 50
             // up the second gives 150.
             return Scalar(corner->CalcOffset({120.0f, 50.0f}));
         },
         Scalar(150.0f), 1e-3f},
        {"offset of a point before the start",
         [&] {
             // (-30, -5) lies before the start, so the nearest point is (0, 0) at offset 0.
             return Scalar(corner->CalcOffset({-30.0f, -5.0f}));
         },
         Scalar(0.0f), 1e-3f},
        {"curved midpoint", [&] { return curved->CalcPoint(50.0f); }, {50.0f, 0.0f}, 1e-4f},
        {"tangent of the first point", [&] { return angleOf(0); }, Scalar(0.0f), 1e-4f},
        {"tangent of the middle point", [&] { return angleOf(1); }, Scalar(45.0f), 1e-4f},
        {"tangent of the last point", [&] { return angleOf(2); }, Scalar(90.0f), 1e-4f},
        {"anchored point",
         [&] { return anchored->CalcPositionInContainer(); },
         {110.0f, 50.0f},
         0.0f},
        {"anchor below 0.001 ignored by the position",
         [&] { return nearlyUnanchored->CalcPositionInContainer(); },
         {10.0f, 0.0f},
         0.0f},
        {"anchor below 0.001 kept by the transform",
         [&] { return translationOf(*nearlyUnanchored); },
         {10.1f, 0.0f},
         1e-5f},
        {"anchor without a graphic parent",
         [&] { return loose->CalcPositionInContainer(); },
         {3.0f, 4.0f},
         0.0f},
        {"transform without a graphic parent",
         [&] { return translationOf(*loose); },
         {3.0f, 4.0f},
         0.0f},
    };
    // Each case's lambda runs only here, after every object above is built. The case text labels
    // any failing comparison.
    for (const Case& c : cases)
    {
        const Vector2 actual = c.actual();
        EXPECT_NEAR(actual.x, c.expected.x, c.tolerance) << c.what;
        EXPECT_NEAR(actual.y, c.expected.y, c.tolerance) << c.what;
    }
}

// AdjustTangents is only run on the empty and single-point lists; for one point it must keep the
// angle of 33. A single point answers its own position for any offset, and its length is 0.
TEST(SplineGeometry, EmptyAndSinglePointSplinesAnswerTheirDefaults)
{
    Spline empty;
    EXPECT_EQ(empty.CalcLength(), 0.0f);
    EXPECT_EQ(empty.CalcPoint(10.0f), Vector2(0.0f, 0.0f));
    EXPECT_EQ(empty.CalcOffset(Vector2(5.0f, 5.0f)), 0.0f);
    empty.AdjustTangents();

    Spline single;
    SplinePoint* only = AddPoint(single, {7.0f, 8.0f}, false, 33.0f);
    EXPECT_EQ(single.CalcLength(), 0.0f);
    EXPECT_EQ(single.CalcPoint(-5.0f), Vector2(7.0f, 8.0f));
    EXPECT_EQ(single.CalcPoint(5.0f), Vector2(7.0f, 8.0f));
    EXPECT_EQ(single.CalcOffset(Vector2(0.0f, 0.0f)), 0.0f);
    single.AdjustTangents();
    EXPECT_EQ(only->GetTangentAngle(), 33.0f);
}

// If the stray point object at (500, 500) counted, the length would grow. The duplicate at (100,
// 0) adds a zero chord, so the length is 100 + 0 + 50 = 150. (110, 40) projects to (100, 40) on
// the last chord: offset 100 + 40 = 140.
TEST(SplineGeometry, OnlySplinePointsMakeThePathAndDuplicatesAreSkipped)
{
    auto spline = std::make_unique<Spline>();
    AddPoint(*spline, {0.0f, 0.0f}, true);
    // A plain point object is no part of the path.
    auto* stray = new PointObject;
    stray->SetPosition(Vector2(500.0f, 500.0f));
    spline->actors.Append(stray);
    // A zero-length chord: no segment starts there.
    AddPoint(*spline, {100.0f, 0.0f}, true);
    AddPoint(*spline, {100.0f, 0.0f}, true);
    AddPoint(*spline, {100.0f, 50.0f}, true);
    EXPECT_EQ(spline->CalcLength(), 150.0f);
    EXPECT_EQ(spline->CalcPoint(100.0f), Vector2(100.0f, 0.0f));
    EXPECT_EQ(spline->CalcPoint(125.0f), Vector2(100.0f, 25.0f));
    EXPECT_NEAR(spline->CalcOffset(Vector2(110.0f, 40.0f)), 140.0f, 1e-3f);
}

// The end point's (1, 1) anchor places it at the spline's size. At 300 by 40 the length is
// sqrt(300² + 40²) = sqrt(91600) ≈ 302.6549. After resizing to 30 by 40 it is 50, so the length
// follows the new size, and offset 25 is the chord's midpoint (15, 20).
TEST(SplineGeometry, PointsAnchoredToTheSplineFollowItsSize)
{
    auto spline = std::make_unique<Spline>();
    spline->SetSize(Vector2(300.0f, 40.0f));
    AddPoint(*spline, {0.0f, 0.0f}, true);
    SplinePoint* end = AddPoint(*spline, {0.0f, 0.0f}, true);
    end->SetAnchor(Vector2(1.0f, 1.0f));
    EXPECT_FLOAT_EQ(spline->CalcLength(), 302.6549f);
    spline->SetSize(Vector2(30.0f, 40.0f));
    EXPECT_FLOAT_EQ(spline->CalcLength(), 50.0f);
    EXPECT_EQ(spline->CalcPoint(25.0f), Vector2(15.0f, 20.0f));
}

// The nearest-point query samples each segment at ten chords: the point it
// finds is at most the chords' sag farther from the query than the curve's
// true nearest point, plus the sag once more for going back from the chord
// to the curve at the same parameter.
TEST(SplineGeometry, NearestOffsetAgreesWithABruteForceSearch)
{
    // A fixed seed keeps the 60 random splines, and so any failing case, the same on every run.
    std::mt19937 random(20);
    std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> weight(0.2f, 2.0f);
    std::uniform_int_distribution<int> pointCount(2, 5);
    std::bernoulli_distribution straight(0.2);
    constexpr int samplesPerSegment = 4000;
    int queries = 0;
    for (int splineIndex = 0; splineIndex < 60; ++splineIndex)
    {
        Spline spline;
        std::vector<SplinePoint*> points;
        const int count = pointCount(random);
        for (int i = 0; i < count; ++i)
            points.push_back(AddPoint(spline, {coordinate(random), coordinate(random)},
                                      straight(random), angle(random), weight(random)));

        // Dense samples of the curve with their chord offsets, and the sag
        // of the ten-chord approximation.
        struct Sample
        {
            Vector2 point;
            float offset;
        };
        std::vector<Sample> samples;
        float sag = 0.0f;
        float start = 0.0f;
        for (int i = 1; i < count; ++i)
        {
            const SplinePoint& a = *points[i - 1];
            const SplinePoint& b = *points[i];
            const float chord = (b.GetPosition() - a.GetPosition()).CalcLength();
            for (int k = 0; k <= samplesPerSegment; ++k)
            {
                // SegmentPoint is evaluated at the same t the query's ten chords use, so the sag
                // measures the gap between chord and curve.
                const float t = static_cast<float>(k) / samplesPerSegment;
                const Vector2 onCurve = Spline::SegmentPoint(a, b, t);
                samples.push_back({onCurve, start + t * chord});
                // tenths picks the chord that t falls in, and left is capped at 9 so t = 1 lands
                // at the end of the last chord rather than past it. For t = 0.37, left is 3 and
                // the chord point is 70% of the way from t = 0.3 to t = 0.4.
                const float tenths = t * 10.0f;
                const int left = std::min(static_cast<int>(tenths), 9);
                const Vector2 from = Spline::SegmentPoint(a, b, left * 0.1f);
                const Vector2 to = Spline::SegmentPoint(a, b, (left + 1) * 0.1f);
                const Vector2 onChord = from + (to - from) * (tenths - left);
                sag = std::max(sag, (onChord - onCurve).CalcLength());
            }
            start += chord;
        }
        const float length = spline.CalcLength();
        for (int q = 0; q < 8; ++q, ++queries)
        {
            // Queries reach ±300, wider than the ±200 points, so some lie well outside the curve,
            // near its ends.
            const Vector2 query(coordinate(random) * 1.5f, coordinate(random) * 1.5f);
            float nearest = 1e30f;
            for (const Sample& sample : samples)
                nearest = std::min(nearest, (sample.point - query).CalcLength());
            const float offset = spline.CalcOffset(query);
            ASSERT_GE(offset, 0.0f);
            // The 1.0001 factor lets float rounding in the summed chord lengths through.
            ASSERT_LE(offset, length * 1.0001f);
            const float found = (spline.CalcPoint(offset) - query).CalcLength();
            EXPECT_LE(found, nearest + 2.0f * sag + 1e-2f)
                << "spline " << splineIndex << ", query " << q << ": sag " << sag;
            // Never better than the curve's own nearest point, beyond rounding.
            EXPECT_GE(found, nearest - 0.05f) << "spline " << splineIndex << ", query " << q;
        }
    }
    // 60 splines times 8 queries; the count shows no loop stopped early.
    EXPECT_EQ(queries, 480);
}

TEST(SplineClasses, MembersMetadataAndAnimatableProperties)
{
    struct Case
    {
        ClassInfo& info;
        std::vector<std::string> properties;
        std::vector<ClassInfo*> animators;
        std::string metadata;
    };
    // Each case lists the class's own property names in GetProperties order, and each property's
    // animator class, or null when it has no animatable record. The metadata string is compared
    // whole.
    ClassInfo* const vector2 = &Vector2Animator::GetStaticClassInfo();
    ClassInfo* const floats = &FloatAnimator::GetStaticClassInfo();
    const Case cases[] = {
        {PointObject::GetStaticClassInfo(),
         {"Position", "Anchor"},
         {vector2, vector2},
         "'Metadata::Class' {\tName 'Velk::PointObject'\tProperties [\t\t"
         "'Metadata::Vector2Property' { Name 'Position' Group 5 }\t\t"
         "'Metadata::Vector2Property' { Name 'Anchor' Group 6 Step [ 0.5 0.5 ] }\t]}"},
        {SplinePoint::GetStaticClassInfo(),
         {"Straight", "TangentAngle", "TangentWeight"},
         {&BoolAnimator::GetStaticClassInfo(), floats, floats},
         "'Metadata::Class' {\tName 'Velk::SplinePoint'\tProperties [\t\t"
         "'Metadata::FloatProperty' { Name 'TangentAngle' Step 10 }\t\t"
         "'Metadata::FloatProperty' { Name 'TangentWeight' Step 0.5 }\t\t"
         "'Metadata::BoolProperty' { Name 'Straight' }\t]}"},
        {MeshPoint::GetStaticClassInfo(),
         {"Color", "UV"},
         {&ColorAnimator::GetStaticClassInfo(), vector2},
         "'Metadata::Class' {\tName 'Velk::MeshPoint'\tProperties [\t\t"
         "'Metadata::ColorProperty' { Name 'Color' }\t\t"
         "'Metadata::Vector2Property' { Name 'UV' Step [0.1 0.1] }\t]}"},
        {Spline::GetStaticClassInfo(), {}, {}, "'Metadata::Class' {\tName 'Velk::Spline'}"},
    };
    for (const Case& c : cases)
    {
        std::vector<PropertyInfo*> properties;
        c.info.GetProperties(properties, false);
        std::vector<std::string> names;
        std::vector<ClassInfo*> animators;
        for (PropertyInfo* property : properties)
        {
            names.push_back(property->GetName());
            // A null entry is pushed for a property with no animatable record, so the animator
            // list stays aligned with the names.
            const AnimatableProperty* record = FindAnimatableProperty(property);
            animators.push_back(record ? record->animatorClass : nullptr);
        }
        EXPECT_EQ(names, c.properties) << c.info.GetClassName();
        EXPECT_EQ(c.info.GetMetadata(), c.metadata);
        // The registry must return the very same ClassInfo object for the class name, not an equal
        // copy.
        EXPECT_EQ(ClassRegistry::GetInstance()->FindClass(c.info.GetClassName()), &c.info);
        EXPECT_EQ(animators, c.animators) << c.info.GetClassName();
    }
    // A spline may hold children; a point object is hit by nothing.
    EXPECT_TRUE(Spline().GetCompound());
    PointObject point;
    // A point object at the origin is not hit even at the origin itself.
    EXPECT_FALSE(point.HitTestInContext(RenderContext(), Vector2(0.0f, 0.0f)));
}

} // namespace
} // namespace Velk::Testing
