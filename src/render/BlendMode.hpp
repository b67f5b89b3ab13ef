// How a draw is combined with what is already on screen.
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

} // namespace Velk
