// Axis-aligned box; empty while mins.x > maxs.x.
#pragma once

#include "core/Vector2.hpp"

namespace Velk
{

// Box that starts empty because its default mins lie above its maxs. The first IncludePoint
// collapses it onto that point, and later points only widen it. Width and height are maxs minus
// mins, and they are negative while the box is empty.
struct Aabb2
{
    Vector2 mins{0.1f, 0.1f};
    Vector2 maxs{0.0f, 0.0f};

    Aabb2() = default;
    Aabb2(const Vector2& mins, const Vector2& maxs) : mins(mins), maxs(maxs) {}

    bool IsEmpty() const { return mins.x > maxs.x; }
    float GetWidth() const { return maxs.x - mins.x; }
    float GetHeight() const { return maxs.y - mins.y; }
    Vector2 GetSize() const { return maxs - mins; }

    void IncludePoint(const Vector2& point)
    {
        if (IsEmpty())
        {
            mins = maxs = point;
            return;
        }
        if (point.x < mins.x)
            mins.x = point.x;
        if (point.y < mins.y)
            mins.y = point.y;
        if (point.x > maxs.x)
            maxs.x = point.x;
        if (point.y > maxs.y)
            maxs.y = point.y;
    }
    void IncludePoint(float x, float y) { IncludePoint(Vector2(x, y)); }
};

} // namespace Velk
