/*
 * Checks the source and destination factors GetBlendModeFactors gives for each named blend mode.
 * Values outside the named set (8, 9 and -1 here) fall back to the same source-alpha /
 * inverse-source-alpha pair as BLEND_DEFAULT, which BLEND_ALPHA and BLEND_SILHOUETTE share.
 */
#include "render/BlendMode.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace Velk;

TEST(BlendMode, EachModeHasItsFactorsAndAnyOtherValueTheDefaults)
{
    struct Case
    {
        int mode;
        int source;
        int destination;
    } cases[] = {
        {BLEND_DEFAULT, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA},
        {BLEND_ALPHA, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA},
        {BLEND_ADD, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_ONE},
        {BLEND_BURN, BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_INV_SRC_ALPHA},
        {BLEND_OVERLAY, BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_ONE},
        {BLEND_MODULATE, BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_ZERO},
        {BLEND_MODULATE2X, BLEND_FACTOR_DEST_COLOR, BLEND_FACTOR_SRC_COLOR},
        {BLEND_SILHOUETTE, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA},
        {8, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA},
        {9, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA},
        {-1, BLEND_FACTOR_SRC_ALPHA, BLEND_FACTOR_INV_SRC_ALPHA},
    };
    // Each failure names the mode number, so a wrong default for 8, 9 or -1 is told apart from a
    // named mode.
    for (const Case& c : cases)
    {
        const BlendFactors factors = GetBlendModeFactors(c.mode);
        EXPECT_EQ(factors.source, c.source) << "mode " << c.mode;
        EXPECT_EQ(factors.destination, c.destination) << "mode " << c.mode;
    }
}

} // namespace
