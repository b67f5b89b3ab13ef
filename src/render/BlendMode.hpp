// How a draw is combined with what is already on screen: the blend modes
// that actors carry, the renderer's blend factors, and how a mode becomes a
// pair of factors.
#pragma once

namespace Velk
{

enum BlendMode
{
    BLEND_DEFAULT = 0,
    BLEND_ALPHA = 1,
    BLEND_ADD = 2,
    BLEND_BURN = 3,
    BLEND_OVERLAY = 4,
    BLEND_MODULATE = 5,
    BLEND_MODULATE2X = 6,
    BLEND_SILHOUETTE = 7,
};

// The integers SetBlendFactors takes; "inverse" is one minus the value.
enum BlendFactor
{
    BLEND_FACTOR_ZERO = 0,
    BLEND_FACTOR_ONE = 1,
    BLEND_FACTOR_SRC_COLOR = 2,
    BLEND_FACTOR_INV_SRC_COLOR = 3,
    BLEND_FACTOR_SRC_ALPHA = 4,
    BLEND_FACTOR_INV_SRC_ALPHA = 5,
    BLEND_FACTOR_DEST_COLOR = 6,
    BLEND_FACTOR_INV_DEST_COLOR = 7,
    BLEND_FACTOR_DEST_ALPHA = 8,
    BLEND_FACTOR_INV_DEST_ALPHA = 9,
};

struct BlendFactors
{
    int source;
    int destination;
};

// The factors a mode draws with; a value that is no mode draws with the
// default mode's factors.
constexpr BlendFactors GetBlendModeFactors(int mode)
{
    switch (mode)
    {
    case BLEND_ADD:
        return {BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_ONE};
    case BLEND_BURN:
        return {BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_INV_SRC_ALPHA};
    case BLEND_OVERLAY:
        return {BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_ONE};
    case BLEND_MODULATE:
        return {BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_ZERO};
    case BLEND_MODULATE2X:
        return {BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_SRC_COLOR};
    default:
        return {BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA};
    }
}

} // namespace Velk
