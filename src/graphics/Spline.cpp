/*
 * Evaluates a path through the spline's SplinePoint children. CollectPoints gathers the points
 * again for every query. SegmentPoint turns two neighbours and a parameter into a position, either
 * a straight blend or a cubic Hermite curve. CalcPoint and CalcOffset convert between chord
 * distance and segment parameter and call it to do so. AdjustTangents writes tangent angles back
 * into the points, and later SegmentPoint calls read them.
 */
#include "graphics/Spline.hpp"

#include "core/SinCos.hpp"
#include "graphics/PointObject.hpp"

#include <algorithm>
#include <cmath>

VELK_DEFINE_CLASS(Velk::Spline, "Velk::Spline", &Velk::Spline::RegisterMembers);

namespace Velk
{

namespace
{

constexpr double degreesToRadians = 0.017453292519943295;
constexpr double radiansToDegrees = 57.29577951308232;
// Farther than any point a query can care about.
constexpr float farAway = 100000.0f;
// The number of samples per segment in the nearest-point search; each step covers 0.1 of the
// parameter.
constexpr int chordsPerSegment = 10;

float Dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

// The tangent vector for one end of a segment is a unit vector at the point's angle, scaled by its
// weight and by the segment's chord, so a weight of 1 on a chord of 20 gives a tangent of length
// 20.
Vector2 TangentOf(const SplinePoint& point, float chord)
{
    float sine;
    float cosine;
    SinCos(static_cast<float>(point.GetTangentAngle() * degreesToRadians), sine, cosine, true);
    return Vector2(cosine, sine) * point.GetTangentWeight() * chord;
}

// The segment's point nearest to q, sampled on ten chords: its parameter
// and distance, or false when every chord is degenerate.
bool FindNearestOnSegment(const SplinePoint& a, const SplinePoint& b, const Vector2& q,
                          float& nearestT, float& nearestDistance)
{
    float best = farAway;
    bool found = false;
    float previousT = 0.0f;
    Vector2 previous = Spline::SegmentPoint(a, b, previousT);
    for (int i = 1; i <= chordsPerSegment; ++i)
    {
        const float t = static_cast<float>(i) * 0.1f;
        const Vector2 current = Spline::SegmentPoint(a, b, t);
        const Vector2 chord = current - previous;
        const float length = chord.CalcLength();
        if (length >= 0.00001f)
        {
            // Projects q onto the chord and clamps the result to the chord's ends; s is the
            // fraction along it, so s = 0.5 on the chord from t = 0.3 to t = 0.4 gives nearestT =
            // 0.35.
            const float s = std::clamp(Dot(q - previous, chord) / length / length, 0.0f, 1.0f);
            const float distance = (previous + chord * s - q).CalcLength();
            if (distance < best)
            {
                best = distance;
                nearestT = previousT + (t - previousT) * s;
                found = true;
            }
        }
        previousT = t;
        previous = current;
    }
    nearestDistance = best;
    return found;
}

} // namespace

void Spline::RegisterMembers(ClassInfo& info)
{
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'}");
}

Spline::Spline()
{
    SetCompound(true);
}

std::vector<SplinePoint*> Spline::CollectPoints() const
{
    std::vector<SplinePoint*> points;
    for (int i = 0; i < actors.GetCount(); ++i)
        if (auto* point = dynamic_cast<SplinePoint*>(actors.GetItem(i)))
            points.push_back(point);
    return points;
}

Vector2 Spline::SegmentPoint(const SplinePoint& a, const SplinePoint& b, float t)
{
    const Vector2 pa = a.CalcPositionInContainer();
    const Vector2 pb = b.CalcPositionInContainer();
    if (a.GetStraight())
        return pa + (pb - pa) * t;
    // Both tangents scale with this segment's chord, so a point's tangent
    // has a different length on each of its sides.
    const float chord = (pb - pa).CalcLength();
    const Vector2 ta = TangentOf(a, chord);
    const Vector2 tb = TangentOf(b, chord);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // These are the four cubic Hermite basis functions; at t = 0.5 they are 0.5, 0.125, 0.5 and
    // -0.125, so the midpoint is the mean of the ends plus an eighth of ta minus an eighth of tb.
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = 3.0f * t2 - 2.0f * t3;
    const float h11 = t3 - t2;
    return pa * h00 + ta * h10 + pb * h01 + tb * h11;
}

float Spline::CalcLength() const
{
    const std::vector<SplinePoint*> points = CollectPoints();
    float length = 0.0f;
    // Uses the straight distance between neighbouring points, the same chord distance that
    // CalcPoint and CalcOffset measure offsets in.
    for (size_t i = 1; i < points.size(); ++i)
        length += (points[i]->CalcPositionInContainer() - points[i - 1]->CalcPositionInContainer())
                      .CalcLength();
    return length;
}

Vector2 Spline::CalcPoint(float offset) const
{
    const std::vector<SplinePoint*> points = CollectPoints();
    if (points.empty())
        return Vector2(0.0f, 0.0f);
    if (offset < 0.0f)
        return points.front()->CalcPositionInContainer();
    float distance = 0.0f;
    // With chords 10 and 10, an offset of 15 falls in the second segment at t = 0.5, while an
    // offset of exactly 20 matches no segment and falls through to the last point.
    for (size_t i = 1; i < points.size(); ++i)
    {
        const SplinePoint& a = *points[i - 1];
        const SplinePoint& b = *points[i];
        const float chord =
            (b.CalcPositionInContainer() - a.CalcPositionInContainer()).CalcLength();
        // A zero-length chord never matches: there is nothing to divide.
        if (distance <= offset && offset < distance + chord)
            return SegmentPoint(a, b, (offset - distance) / chord);
        distance += chord;
    }
    return points.back()->CalcPositionInContainer();
}

float Spline::CalcOffset(const Vector2& point) const
{
    const std::vector<SplinePoint*> points = CollectPoints();
    float best = farAway;
    float result = 0.0f;
    float distance = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const SplinePoint& a = *points[i - 1];
        const SplinePoint& b = *points[i];
        const float chord =
            (b.CalcPositionInContainer() - a.CalcPositionInContainer()).CalcLength();
        float t = 0.0f;
        float nearest = farAway;
        // The comparison is strict, so on a tie the earlier segment keeps the result.
        if (FindNearestOnSegment(a, b, point, t, nearest) && nearest < best)
        {
            // The parameter maps back to distance through the chord, so a nearest point at t =
            // 0.35 on a chord of 20 that starts at distance 10 gives 17.
            result = t * chord + distance;
            best = nearest;
        }
        distance += chord;
    }
    return result;
}

void Spline::AdjustTangents()
{
    const std::vector<SplinePoint*> points = CollectPoints();
    const size_t count = points.size();
    if (count < 2)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        // The first point takes the direction of segment 0 to 1, and the last point takes the
        // direction of segment count-2 to count-1; for (0,0), (10,0), (10,10) the middle point
        // aims from (0,0) to (10,10), at 45 degrees.
        const size_t from = i == 0 ? 0 : (i == count - 1 ? count - 2 : i - 1);
        const size_t to = i == 0 ? 1 : (i == count - 1 ? count - 1 : i + 1);
        const Vector2 a = points[from]->CalcPositionInContainer();
        const Vector2 b = points[to]->CalcPositionInContainer();
        points[i]->SetTangentAngle(
            static_cast<float>(std::atan2(b.y - a.y, b.x - a.x) * radiansToDegrees));
    }
}

} // namespace Velk
