/*
 * Holds one mode's values and its text, and derives how wide a pixel is on the monitor.
 */
#include "render/VideoMode.hpp"

#include "core/StringUtils.hpp"

VideoMode::VideoMode(int width, int height, int bitsPerPixel, int refreshRate, float pixelAspect)
    : width(width), height(height), bitsPerPixel(bitsPerPixel), refreshRate(refreshRate),
      pixelAspect(pixelAspect)
{
}

std::string VideoMode::Describe() const
{
    return Velk::Sprintf("%4d x %4d", width, height);
}

float VideoMode::CalcPixelAspect(float physicalAspect, int width, int height)
{
    if (physicalAspect <= 0.0f || width <= 0 || height <= 0)
        return 1.0f;
    // A 16:9 panel (1.778) showing 1280 x 1024 (1.25) gives pixels about 1.42 wide.
    return physicalAspect / (static_cast<float>(width) / static_cast<float>(height));
}
