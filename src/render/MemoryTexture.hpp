// An image in system memory: up to twelve levels of pixel data in one of the
// engine's pixel formats, as the image decoders produce it and the device
// textures are filled from it. It is never drawn itself. An image file may
// attach a hit mask, which stays with this texture and is not copied.
//
// Storage sizes: the allocated size is the image size, padded to multiples of
// 4 for the DXT formats; PVRTC images are square powers of two. A level's
// storage is at least one 4 x 4 block for DXT, 16 x 8 pixels for PVRTC 2 bpp
// and 8 x 8 for PVRTC 4 bpp.
#pragma once

#include "render/HitMaskTexture.hpp"
#include "render/Texture.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velk
{

class MemoryTexture : public Texture
{
public:
    static constexpr int maxLevels = 12; // level data indices 0..11; level count 1..11

    // Empty: 0 x 0, one level, no data.
    MemoryTexture();
    MemoryTexture(int width, int height, int format, int levelCount);
    // Copies the levels, sizes and format; the hit mask stays behind.
    MemoryTexture(const MemoryTexture& other);
    MemoryTexture& operator=(const MemoryTexture& other);
    ~MemoryTexture() override;

    // Width and height 0..4095 and 1..11 levels, else an assertion failure;
    // PVRTC formats need a square power of two. Levels are zero-filled (and
    // only allocated when the image is not empty).
    void Create(int width, int height, int format, int levelCount);

    int GetLevelCount() const { return levelCount; }
    // Index outside 0..11 is an assertion failure; null when the level holds
    // no data.
    uint8_t* GetLevelData(int level);
    const uint8_t* GetLevelData(int level) const;
    // Bytes of the level's data (0 when it holds none).
    uint32_t GetLevelSize(int level) const;
    // Storage size of the level, minimums and block padding included.
    int GetLevelWidth(int level) const;
    int GetLevelHeight(int level) const;
    // Bytes from one row of level 0 to the next; for DXT a row of 4 x 4 blocks.
    int GetRowStride() const;

    // Bytes that levelCount levels of such an image take (0 for an empty one).
    static uint64_t CalcDataSize(int width, int height, int format, int levelCount);

    HitMaskTexture* GetHitMask() const { return hitMask.get(); }
    void SetHitMask(std::unique_ptr<HitMaskTexture> mask);

    // Panics: only device textures are drawn.
    void* GetSystemHandle() override;
    // 32-bit ARGB of any format; 0 outside the image.
    uint32_t GetPixel(int x, int y) const override;

private:
    int levelCount = 1;
    std::vector<uint8_t> levels[maxLevels];
    std::unique_ptr<HitMaskTexture> hitMask;
};

} // namespace Velk
