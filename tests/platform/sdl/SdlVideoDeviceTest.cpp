// The device's view of SDL's mode lists, built from made-up SDL records: no
// display is needed.
#include "platform/sdl/SdlVideoDevice.hpp"
#include "platform/sdl/SdlVideoMode.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// Only format, size and refresh are set; value-initialisation zeroes every other field, including
// the driver data pointer.
SDL_DisplayMode Record(Uint32 format, int width, int height, int refresh)
{
    SDL_DisplayMode record{};
    record.format = format;
    record.w = width;
    record.h = height;
    record.refresh_rate = refresh;
    return record;
}

// INDEX8 has 8 bits per pixel and RGB444 has 12, so both fall at the 14-bit cut. The four
// survivors keep SDL's order; RGB888 reports 24 bits and RGB555 reports 15.
TEST(SdlVideoDevice, KeepsModesOfMoreThan14BitsInSdlOrder)
{
    const std::vector<SDL_DisplayMode> records = {
        Record(SDL_PIXELFORMAT_ARGB8888, 1280, 1024, 60),
        Record(SDL_PIXELFORMAT_INDEX8, 1024, 768, 60),
        Record(SDL_PIXELFORMAT_RGB888, 1024, 768, 75),
        Record(SDL_PIXELFORMAT_RGB565, 800, 600, 60),
        Record(SDL_PIXELFORMAT_RGB444, 800, 600, 60),
        Record(SDL_PIXELFORMAT_RGB555, 640, 480, 60),
    };
    // The arguments are the display index, the name, the physical aspect (0 here), SDL's records
    // and the record SDL calls current.
    Velk::Sdl::SdlVideoDevice device(2, "HDMI-1", 0.0f, records, records[0]);

    struct Expected
    {
        int width;
        int height;
        int bits;
        int refresh;
    } expected[] = {
        {1280, 1024, 32, 60},
        {1024, 768, 24, 75},
        {800, 600, 16, 60},
        {640, 480, 15, 60},
    };
    // Six records minus the two of 14 bits or fewer leaves four.
    ASSERT_EQ(device.GetModeCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const VideoMode& mode = device.GetMode(i);
        EXPECT_EQ(mode.width, expected[i].width) << i;
        EXPECT_EQ(mode.height, expected[i].height) << i;
        EXPECT_EQ(mode.bitsPerPixel, expected[i].bits) << i;
        EXPECT_EQ(mode.refreshRate, expected[i].refresh) << i;
    }
    // Applying hands SDL's own record back, for SDL's own display.
    const auto& kept = static_cast<const Velk::Sdl::SdlVideoMode&>(device.GetMode(3));
    EXPECT_EQ(kept.GetRecord().format, Uint32(SDL_PIXELFORMAT_RGB555));
    EXPECT_EQ(kept.GetDisplayIndex(), 2);
    EXPECT_EQ(device.GetName(), "HDMI-1");
    EXPECT_EQ(device.GetDisplayIndex(), 2);
}

// After the cut, the list is 0 = 1280x1024x32, 1 = 1024x768x32, 2 = 1024x768x32 and 3 =
// 800x600x24. A current record that matches nothing gives index 0.
TEST(SdlVideoDevice, CurrentModeIsTheLastEqualInSizeDepthAndRefresh)
{
    struct Case
    {
        const char* what;
        SDL_DisplayMode current;
        int expected;
    } cases[] = {
        {"the later of two equal modes", Record(SDL_PIXELFORMAT_ARGB8888, 1024, 768, 60), 2},
        // Another format of the same depth counts as equal.
        {"depth, not format", Record(SDL_PIXELFORMAT_BGR888, 800, 600, 60), 3},
        {"refresh rate differs", Record(SDL_PIXELFORMAT_ARGB8888, 1024, 768, 50), 0},
        {"depth differs", Record(SDL_PIXELFORMAT_RGB565, 1024, 768, 60), 0},
        {"a mode that was not kept", Record(SDL_PIXELFORMAT_INDEX8, 640, 480, 60), 0},
    };
    // ARGB8888 and ABGR8888 differ only in format, so modes 1 and 2 compare equal; INDEX8 is
    // dropped.
    const std::vector<SDL_DisplayMode> records = {
        Record(SDL_PIXELFORMAT_ARGB8888, 1280, 1024, 60),
        Record(SDL_PIXELFORMAT_ARGB8888, 1024, 768, 60),
        Record(SDL_PIXELFORMAT_ABGR8888, 1024, 768, 60),
        Record(SDL_PIXELFORMAT_RGB888, 800, 600, 60),
        Record(SDL_PIXELFORMAT_INDEX8, 640, 480, 60),
    };
    for (const Case& c : cases)
    {
        // Each case builds its own device, because the current record is matched when the device
        // is constructed.
        Velk::Sdl::SdlVideoDevice device(0, "", 0.0f, records, c.current);
        EXPECT_EQ(device.GetCurrentModeIndex(), c.expected) << c.what;
    }
}

// Pixel aspect is the physical aspect divided by width / height: (16/9) / (1920/1080) = 1 and
// (16/9) / (1024/768) = 4/3. An aspect of 0 means unknown and gives 1.
TEST(SdlVideoDevice, ModesCarryThePixelAspectOfTheMonitor)
{
    const std::vector<SDL_DisplayMode> records = {
        Record(SDL_PIXELFORMAT_ARGB8888, 1920, 1080, 60),
        Record(SDL_PIXELFORMAT_ARGB8888, 1024, 768, 60),
    };
    Velk::Sdl::SdlVideoDevice wide(0, "", 16.0f / 9.0f, records, records[0]);
    EXPECT_FLOAT_EQ(wide.GetMode(0).pixelAspect, 1.0f);
    EXPECT_FLOAT_EQ(wide.GetMode(1).pixelAspect, 4.0f / 3.0f);

    Velk::Sdl::SdlVideoDevice unknown(0, "", 0.0f, records, records[0]);
    EXPECT_FLOAT_EQ(unknown.GetMode(1).pixelAspect, 1.0f);
}

} // namespace
