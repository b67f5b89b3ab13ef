// Easing carried by a timeline marker.
#pragma once

namespace Velk
{

struct EaseParameters
{
    float t0 = 0.0f;
    float t1 = 0.0f;
    float scale = 0.5f;

    bool operator==(const EaseParameters& o) const
    {
        return t0 == o.t0 && t1 == o.t1 && scale == o.scale;
    }
};

} // namespace Velk
