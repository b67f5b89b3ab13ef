// A monitor and the display modes it offers. The engine asks it for the mode
// nearest to a wanted resolution, switches to it for full screen and restores
// the desktop's mode afterwards; the platform's subclass fills the mode list
// and knows the desktop mode.
#pragma once

#include "render/VideoMode.hpp"

#include <memory>
#include <string>
#include <vector>

class VideoDevice
{
public:
    virtual ~VideoDevice() = default;

    // Switches the display back to the mode the desktop uses and makes that
    // the current mode.
    virtual void RestoreDisplayMode() = 0;

    int GetModeCount() const { return static_cast<int>(modes.size()); }
    // Modes in the order the platform listed them. An index outside the list
    // is an assertion failure.
    VideoMode& GetMode(int index) const;
    int GetCurrentModeIndex() const { return currentModeIndex; }
    VideoMode& GetCurrentMode() const { return GetMode(currentModeIndex); }

    // The index of the mode nearest to the request; a refresh rate of 0 means
    // 60 Hz. Width matters most, then height, then colour depth, then refresh
    // rate; the first of equally near modes wins, and 0 when none scores
    // above 0.
    int FindMode(int width, int height, int bitsPerPixel, int refreshRate) const;
    // Makes the mode current and applies it; unless forced, the current mode
    // is not applied again. An index outside the list is a panic.
    void SetMode(int index, bool force = false);

    // The distinct sizes of at least 800 x 600, ordered by width and then
    // height, as "%dx%d".
    std::vector<std::string> GetAvailableResolutions() const;

protected:
    VideoDevice() = default;

    // Modes are owned by the device.
    std::vector<std::unique_ptr<VideoMode>> modes;
    int currentModeIndex = 0;
};
