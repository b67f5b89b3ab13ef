// Spline: a path through its SplinePoint children, in collection order
// (other children are skipped). Each segment runs from one point to the
// next, straight when the first point says so, otherwise a cubic Hermite
// curve whose end tangents follow the points' tangent angles and weights,
// scaled by the segment's chord. Distances along the path ("offsets") are
// measured along the chords, not along the curves: a segment's parameter
// is proportional to the chord distance.
//
// Points are in the spline's own coordinates (its points' positions in
// their container). Nothing is cached: every query walks the points again.
// A spline draws nothing, its children neither; gears, controls and meshes
// make its geometry visible.
#pragma once

#include "graphics/Graphic.hpp"

#include <vector>

namespace Velk
{

class SplinePoint;

class Spline : public AnimableClass<Spline, Graphic>
{
public:
    Spline();

    void RenderInContext(const RenderContext&) override {}

    // The sum of the chords; 0 with fewer than two points.
    float CalcLength() const;
    // The point at a chord distance from the first point: the first point
    // before the start, the last one at and beyond the end, (0, 0) without
    // points.
    Vector2 CalcPoint(float offset) const;
    // The chord distance of the path's point nearest to `point`, found on
    // ten chords per segment; 0 without segments.
    float CalcOffset(const Vector2& point) const;
    // Points every point's tangent from its predecessor to its successor
    // (the end points along their segment); weights stay.
    void AdjustTangents();

    // The point at parameter t (0..1) of the segment from a to b.
    static Vector2 SegmentPoint(const SplinePoint& a, const SplinePoint& b, float t);

    static void RegisterMembers(ClassInfo& info);

private:
    std::vector<SplinePoint*> CollectPoints() const;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Spline);
