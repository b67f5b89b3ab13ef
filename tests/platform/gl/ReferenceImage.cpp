/*
 * Reads and writes images as PNG files through libpng's simplified API, reads single pixels as
 * ARGB words and compares a captured image with a stored reference. MatchesReference finds the
 * reference under VELK_TEST_DATA, or tests/data when that is unset, then either writes a missing
 * reference on request or compares every pixel by ColorDistance against the tolerance. On each
 * failure the actual image is saved in the working directory for inspection.
 */
#include "ReferenceImage.hpp"

#include "core/StringUtils.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <png.h>

bool ReadPng(const std::string& path, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // Set after the header is read, so finish_read converts whatever the file stores to B, G, R, A
    // bytes.
    png.format = PNG_FORMAT_BGRA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // With the format set this is width times height times 4 bytes; the stride of 0 passed below
    // means rows packed with no gaps.
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

uint32_t PixelAt(const Image& image, int x, int y)
{
    // A pixel outside the image reads as 0, fully transparent black.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0;
    const uint8_t* p = image.pixels.data() + (size_t(y) * image.width + x) * 4;
    // Bytes B, G, R, A build an 0xAARRGGBB word: 00 00 FF FF gives 0xFFFF0000, which is RED.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The largest single-channel difference: 0xFF404040 against 0xFF434040 gives 3, still within
// REFERENCE_TOLERANCE.
int ColorDistance(uint32_t a, uint32_t b)
{
    int distance = 0;
    for (int shift = 0; shift < 32; shift += 8)
        distance =
            std::max(distance, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return distance;
}

std::string FormatColor(uint32_t color)
{
    return Velk::Sprintf("0x%08X", color);
}

testing::AssertionResult MatchesReference(const Image& actual, const std::string& name,
                                          int tolerance)
{
    const char* data = std::getenv("VELK_TEST_DATA");
    const std::string referencePath =
        std::string(data ? data : "tests/data") + "/render/" + name + ".png";
    const std::string actualPath = std::filesystem::absolute(name + ".actual.png").string();

    Image reference;
    if (!ReadPng(referencePath, reference))
    {
        const char* update = std::getenv("VELK_UPDATE_REFERENCES");
        // Success only when the variable is exactly "1" and the write works; otherwise a missing
        // reference is a failure.
        if (update && std::string(update) == "1" && WritePng(referencePath, actual))
            return testing::AssertionSuccess() << "wrote the reference " << referencePath;
        WritePng(actualPath, actual);
        return testing::AssertionFailure()
               << "no reference " << referencePath << "; the actual image is " << actualPath;
    }
    if (reference.width != actual.width || reference.height != actual.height)
    {
        WritePng(actualPath, actual);
        return testing::AssertionFailure()
               << "size " << actual.width << "x" << actual.height
               << " differs from the reference's " << reference.width << "x" << reference.height
               << "; the actual image is " << actualPath;
    }
    int mismatches = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            if (ColorDistance(PixelAt(actual, x, y), PixelAt(reference, x, y)) > tolerance)
            {
                // Every differing pixel is counted, but only the first in row order is reported.
                if (mismatches++ == 0)
                {
                    firstX = x;
                    firstY = y;
                }
            }
    if (mismatches == 0)
        return testing::AssertionSuccess();
    WritePng(actualPath, actual);
    return testing::AssertionFailure()
           << mismatches << " pixels differ from " << referencePath << " by more than " << tolerance
           << "; the first at (" << firstX << ", " << firstY << ") is "
           << FormatColor(PixelAt(actual, firstX, firstY)) << ", expected "
           << FormatColor(PixelAt(reference, firstX, firstY)) << "; the actual image is "
           << actualPath;
}
