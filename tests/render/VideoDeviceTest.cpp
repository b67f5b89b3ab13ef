/*
 * Checks how VideoDevice picks and switches display modes, and checks VideoMode's text and aspect
 * helpers, using a device whose mode list is built from plain specs and whose modes count their
 * Apply calls. FindMode is expected to return the index of the nearest mode. Width weighs more
 * than height, height more than colour depth, and depth more than refresh rate. Ties go to the
 * earlier mode. SetMode is expected to apply and log the new mode, to skip the current mode unless
 * forced, and to panic on an index outside the list without changing the current mode.
 */
#include "render/VideoDevice.hpp"
#include "core/Exception.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace
{

// Each mode counts its Apply calls, which tells a real switch apart from a skipped one.
class CountingMode : public VideoMode
{
public:
    using VideoMode::VideoMode;
    void Apply() override { ++applied; }
    int applied = 0;
};

struct ModeSpec
{
    int width;
    int height;
    int bits;
    int refresh;
};

// A device with a made-up mode list; the first mode is current.
class Device : public VideoDevice
{
public:
    // Each spec becomes a CountingMode created with 1.0f as its last argument, kept in list order.
    explicit Device(const std::vector<ModeSpec>& specs)
    {
        for (const ModeSpec& spec : specs)
            modes.push_back(std::make_unique<CountingMode>(spec.width, spec.height, spec.bits,
                                                           spec.refresh, 1.0f));
    }
    // Restoring does nothing, since no real display is involved.
    void RestoreDisplayMode() override {}

    // The constructor makes every mode a CountingMode, which the static_cast relies on.
    int Applied(int index) const { return static_cast<CountingMode&>(GetMode(index)).applied; }
};

struct FindCase
{
    const char* what;
    std::vector<ModeSpec> modes;
    ModeSpec request;
    int expected;
};

TEST(VideoDevice, FindModePicksTheNearestMode)
{
    const FindCase cases[] = {
        {"1024x768 is nearer to 1000x700 than 800x600",
         {{800, 600, 32, 60}, {1024, 768, 32, 60}},
         {1000, 700, 32, 60},
         1},
        {"60 Hz beats 75 Hz for a request at 60",
         {{1024, 768, 32, 75}, {1024, 768, 32, 60}},
         {1024, 768, 32, 60},
         1},
        {"a refresh rate of 0 means 60 Hz",
         {{1024, 768, 32, 75}, {1024, 768, 32, 60}},
         {1024, 768, 32, 0},
         1},
        {"colour depth dominates refresh rate",
         {{1024, 768, 16, 60}, {1024, 768, 32, 85}},
         {1024, 768, 32, 60},
         1},
        {"height dominates colour depth",
         {{1024, 600, 32, 60}, {1024, 768, 16, 60}},
         {1024, 768, 32, 60},
         1},
        {"width dominates height",
         {{1280, 1024, 32, 60}, {1024, 768, 32, 60}},
         {1024, 1024, 32, 60},
         1},
        {"the first of equally near modes wins",
         {{640, 480, 32, 60}, {800, 600, 32, 60}, {800, 600, 32, 60}},
         {800, 600, 32, 60},
         1},
        {"no mode scores above 0: the first mode",
         {{800, 600, 32, 60}, {1024, 768, 32, 60}},
         {200000, 768, 32, 60},
         0},
        {"an empty list gives 0", {}, {800, 600, 32, 60}, 0},
    };
    // Each case gets a fresh device; the expected value is an index into that case's list, and
    // both an empty list and a request far from every mode give 0.
    for (const FindCase& c : cases)
    {
        Device device(c.modes);
        EXPECT_EQ(
            device.FindMode(c.request.width, c.request.height, c.request.bits, c.request.refresh),
            c.expected)
            << c.what;
    }
}

TEST(VideoDevice, SetModeAppliesAndReportsTheNewMode)
{
    Device device({{800, 600, 32, 60}, {1024, 768, 32, 60}});
    CaptureStderr();
    device.SetMode(1);
    // Describe pads each number to four columns, so 768 prints as " 768".
    EXPECT_EQ(GetCapturedStderr(), "Video System: Setting current display mode #1: 1024 x  768\n");
    EXPECT_EQ(device.GetCurrentModeIndex(), 1);
    EXPECT_EQ(&device.GetCurrentMode(), &device.GetMode(1));
    EXPECT_EQ(device.Applied(1), 1);
}

TEST(VideoDevice, SetModeOfTheCurrentModeDoesNothingUnlessForced)
{
    Device device({{800, 600, 32, 60}, {1024, 768, 32, 60}});
    CaptureStderr();
    // Mode 0 is current from the start, so an unforced SetMode neither logs nor applies it.
    device.SetMode(0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(device.Applied(0), 0);

    CaptureStderr();
    // Forcing reapplies and logs even the current mode.
    device.SetMode(0, true);
    EXPECT_EQ(GetCapturedStderr(), "Video System: Setting current display mode #0:  800 x  600\n");
    EXPECT_EQ(device.Applied(0), 1);
}

TEST(VideoDevice, SetModeOutsideTheListPanics)
{
    struct Case
    {
        std::vector<ModeSpec> modes;
        int index;
        const char* message;
    } cases[] = {
        {{{800, 600, 32, 60}, {1024, 768, 32, 60}},
         2,
         "Video System: vidMode 2 out of range [0,1]!"},
        {{{800, 600, 32, 60}}, -1, "Video System: vidMode -1 out of range [0,0]!"},
        {{}, 0, "Video System: vidMode 0 out of range [0,-1]!"},
    };
    // The range in each message runs from 0 to count - 1, so an empty list reads [0,-1].
    for (const Case& c : cases)
    {
        Device device(c.modes);
        CaptureStderr();
        try
        {
            device.SetMode(c.index, true);
            ADD_FAILURE() << "no panic for " << c.index;
        }
        catch (const Velk::Exception::Panic& panic)
        {
            EXPECT_NE(std::string(panic.what()).find(c.message), std::string::npos) << panic.what();
        }
        GetCapturedStderr();
        // A rejected index leaves mode 0 current.
        EXPECT_EQ(device.GetCurrentModeIndex(), 0);
    }
}

TEST(VideoDevice, AvailableResolutionsAreDistinctSortedAndAtLeast800x600)
{
    Device device({{1280, 1024, 32, 75},
                   {640, 480, 32, 60},
                   {1024, 768, 16, 60},
                   {800, 600, 32, 60},
                   {1024, 768, 32, 60},
                   {1280, 1024, 32, 60},
                   {1024, 600, 32, 60},
                   {799, 600, 32, 60},
                   {1600, 599, 32, 60}});
    // Results are sorted by width, then height, with modes that differ only in depth or refresh
    // merged; modes under 800 wide or 600 high are dropped, as 640x480, 799x600 and 1600x599 show.
    EXPECT_EQ(device.GetAvailableResolutions(),
              (std::vector<std::string>{"800x600", "1024x600", "1024x768", "1280x1024"}));
    EXPECT_TRUE(Device({{640, 480, 32, 60}}).GetAvailableResolutions().empty());
}

TEST(VideoMode, DescribeGivesFourDigitColumns)
{
    EXPECT_EQ(CountingMode(800, 600, 32, 60, 1.0f).Describe(), " 800 x  600");
    EXPECT_EQ(CountingMode(1920, 1080, 32, 60, 1.0f).Describe(), "1920 x 1080");
    // A number wider than four digits is not cut short, so 12345 keeps all five digits.
    EXPECT_EQ(CountingMode(12345, 7, 32, 60, 1.0f).Describe(), "12345 x    7");
}

TEST(VideoMode, PixelAspectIsThePhysicalAspectOverTheModeAspect)
{
    struct Case
    {
        float physical;
        int width;
        int height;
        float expected;
    } cases[] = {
        {16.0f / 9.0f, 1920, 1080, 1.0f},
        {16.0f / 9.0f, 1024, 768, 4.0f / 3.0f},
        {4.0f / 3.0f, 1280, 1024, 1.0666667f},
        {0.0f, 1024, 768, 1.0f}, // the monitor reports no size
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VideoMode::CalcPixelAspect(c.physical, c.width, c.height), c.expected)
            << c.width << "x" << c.height;
}

} // namespace
