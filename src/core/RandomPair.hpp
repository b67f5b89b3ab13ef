// A value drawn around a median with a given variation.
#pragma once

namespace Velk
{

struct RandomPair
{
    float median = 0.0f;
    float variation = 0.0f;

    RandomPair() = default;
    RandomPair(float median, float variation) : median(median), variation(variation) {}

    bool operator==(const RandomPair& o) const
    {
        return median == o.median && variation == o.variation;
    }
};

} // namespace Velk
