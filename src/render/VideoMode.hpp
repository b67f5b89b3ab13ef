// One display mode of a video device: size, colour depth, refresh rate and
// the aspect of its pixels on the monitor. The platform's subclass knows how
// to apply it to the display.
#pragma once

#include <string>

class VideoMode
{
public:
    VideoMode(int width, int height, int bitsPerPixel, int refreshRate, float pixelAspect);
    virtual ~VideoMode() = default;

    // "%4d x %4d" with the width and the height.
    virtual std::string Describe() const;
    // Switches the device's display to this mode.
    virtual void Apply() = 0;

    // The monitor's physical aspect (width / height, 0 when the monitor does
    // not report its size) over the aspect of a mode of width x height: how
    // wide a pixel is on the glass. 1 when the size is unknown.
    static float CalcPixelAspect(float physicalAspect, int width, int height);

    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;
    float pixelAspect;
};
