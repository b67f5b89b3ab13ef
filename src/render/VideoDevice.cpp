/*
 * Picks, applies and lists the display modes held in the device's list. FindMode scores each mode
 * against a request, and SetMode records the chosen index before the mode's own Apply switches the
 * display. GetAvailableResolutions reduces the list to distinct sizes.
 */
#include "render/VideoDevice.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

VideoMode& VideoDevice::GetMode(int index) const
{
    VELK_ASSERT(index >= 0 && index < GetModeCount());
    return *modes[index];
}

int VideoDevice::FindMode(int width, int height, int bitsPerPixel, int refreshRate) const
{
    if (refreshRate == 0)
        refreshRate = 60;
    // Starting at index 0 with a best score of 0 means a mode must score above 0 to be chosen, and
    // the strict comparison keeps the first of equal scores.
    int bestIndex = 0;
    int32_t bestScore = 0;
    for (int i = 0; i < GetModeCount(); ++i)
    {
        const VideoMode& mode = *modes[i];
        // The score is defined in 32-bit arithmetic: computed wider, then
        // wrapped to 32 bits as that arithmetic would.
        int64_t score =
            (int64_t(100000 - std::abs(width - mode.width)) * 10 - std::abs(height - mode.height)) *
                1000 -
            (bitsPerPixel != mode.bitsPerPixel ? 500 : 0) -
            std::abs(refreshRate - mode.refreshRate);
        // Each pixel of width off costs 10000, each of height 1000, a colour depth mismatch 500
        // and each hertz 1: a request of 1024 x 768 scores 1000000000 for an exact mode and
        // 997592000 for 800 x 600.
        if (static_cast<int32_t>(score) > bestScore)
        {
            bestScore = static_cast<int32_t>(score);
            bestIndex = i;
        }
    }
    return bestIndex;
}

void VideoDevice::SetMode(int index, bool force)
{
    if (index < 0 || index >= GetModeCount())
        VELK_PANIC(Velk::Sprintf("Video System: vidMode %d out of range [0,%d]!", index,
                                 GetModeCount() - 1));
    if (!force && index == currentModeIndex)
        return;
    Velk::DebugPrint(Velk::Sprintf("Video System: Setting current display mode #%d: %s\n", index,
                                   modes[index]->Describe().c_str()));
    currentModeIndex = index;
    modes[index]->Apply();
}

std::vector<std::string> VideoDevice::GetAvailableResolutions() const
{
    std::vector<std::pair<int, int>> sizes;
    for (const auto& mode : modes)
    {
        if (mode->width >= 800 && mode->height >= 600)
            sizes.emplace_back(mode->width, mode->height);
    }
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());

    std::vector<std::string> texts;
    for (const auto& [width, height] : sizes)
        texts.push_back(Velk::Sprintf("%dx%d", width, height));
    return texts;
}
