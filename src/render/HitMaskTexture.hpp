// A run-length bit mask of an image, used only for hit tests: a point is
// inside or outside the image's visible shape. Image files may carry one
// after their pixel data; it travels with the decoded image.
//
// The block holds, for every row, a 32-bit little-endian offset (from the
// start of the block) of that row's runs, then the runs: bytes giving run
// lengths in pixels, alternating outside and inside, starting with outside.
// A block whose offsets or runs point past its end reads as outside there.
#pragma once

#include "render/Texture.hpp"

#include <cstdint>
#include <vector>

namespace Velk
{

class HitMaskTexture : public Texture
{
public:
    HitMaskTexture(int width, int height, std::vector<uint8_t> block);

    // Panics: a hit mask is never drawn.
    void* GetSystemHandle() override;
    // 0xFFFFFFFF inside the shape, 0 outside it and outside the image.
    uint32_t GetPixel(int x, int y) const override;

    const std::vector<uint8_t>& GetBlock() const { return block; }

private:
    std::vector<uint8_t> block;
};

} // namespace Velk
