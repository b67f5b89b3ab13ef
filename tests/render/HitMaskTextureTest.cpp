// Hit masks: row offsets and alternating runs, and blocks that point outside
// themselves.
#include "render/HitMaskTexture.hpp"
#include "ImageTestSupport.hpp"
#include "ReportSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

using namespace Velk;
using namespace Velk::Testing;

std::string Row(const HitMaskTexture& mask, int y)
{
    std::string row;
    for (int x = -1; x <= mask.GetWidth(); ++x)
    {
        uint32_t pixel = mask.GetPixel(x, y);
        row += pixel == 0xFFFFFFFF ? '#' : pixel == 0 ? '.' : '?';
    }
    return row;
}

TEST(HitMaskTexture, RunsAlternateOutsideAndInside)
{
    // Rows 0 and 2 share their runs; a run of 0 lets a row start inside.
    Bytes block = {12, 0, 0, 0, 17, 0, 0, 0, 12, 0, 0, 0, //
                   1,  2, 1, 1, 3,                        // row 0 (and 2)
                   0,  4, 2, 2};                          // row 1
    HitMaskTexture mask(8, 3, block);
    EXPECT_EQ(Row(mask, 0), "."
                            ".##.#..."
                            ".");
    EXPECT_EQ(Row(mask, 1), "."
                            "####..##"
                            ".");
    EXPECT_EQ(Row(mask, 2), Row(mask, 0));
    EXPECT_EQ(Row(mask, 3), "..........");
    EXPECT_EQ(Row(mask, -1), "..........");
}

TEST(HitMaskTexture, BlocksPointingOutsideThemselvesReadAsOutside)
{
    Bytes block = {8,    0, 0, 0,     // row 0: runs at 8
                   0xFF, 0, 0, 0,     // row 1: offset past the end
                   0,    3};          // row 0's runs stop before the width
    HitMaskTexture mask(6, 3, block); // row 2 has no offset at all
    EXPECT_EQ(Row(mask, 0), ".###....");
    EXPECT_EQ(Row(mask, 1), "........");
    EXPECT_EQ(Row(mask, 2), "........");
    HitMaskTexture empty(4, 4, {});
    EXPECT_EQ(Row(empty, 0), "......");
}

TEST(HitMaskTexture, HasNoSystemHandle)
{
    HitMaskTexture mask(1, 1, {});
    EXPECT_THAT(ReportOf([&] { mask.GetSystemHandle(); }),
                testing::HasSubstr("Hit Mask texture doesn't have a system handle"));
}

} // namespace
