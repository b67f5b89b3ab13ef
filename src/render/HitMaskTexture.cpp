#include "render/HitMaskTexture.hpp"

#include "core/Failure.hpp"

#include <utility>

namespace Velk
{

HitMaskTexture::HitMaskTexture(int width, int height, std::vector<uint8_t> block)
    : block(std::move(block))
{
    this->width = width;
    this->height = height;
    allocatedWidth = width;
    allocatedHeight = height;
}

void* HitMaskTexture::GetSystemHandle()
{
    VELK_PANIC("Hit Mask texture doesn't have a system handle");
}

uint32_t HitMaskTexture::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    size_t entry = size_t(y) * 4;
    if (entry + 4 > block.size())
        return 0;
    size_t offset = size_t(block[entry]) | size_t(block[entry + 1]) << 8 |
                    size_t(block[entry + 2]) << 16 | size_t(block[entry + 3]) << 24;
    // The runs alternate outside and inside; the pixel lies in the run that
    // takes x below zero, so the number of runs passed before it decides.
    int completed = 0;
    for (size_t i = offset; i < block.size(); ++i)
    {
        x -= block[i];
        if (x < 0)
            return (completed & 1) ? 0xFFFFFFFF : 0;
        ++completed;
    }
    return 0;
}

} // namespace Velk
