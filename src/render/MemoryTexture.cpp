/*
 * Keeps mip levels as byte buffers in memory, together with their size rules. Create validates a
 * request and sizes each level from LevelWidth and LevelHeight. CalcDataSize applies the same
 * rules without allocating, so decoders can check a file before Create. GetPixel reads level 0.
 */
#include "render/MemoryTexture.hpp"

#include "core/Failure.hpp"
#include "render/BlockDecoders.hpp"

#include <algorithm>
#include <utility>

namespace Velk
{

namespace
{

bool IsDxt(int format)
{
    // Both range tests rely on DXT1 to DXT5, and PVRTC2 to PVRTC4_ALPHA, being contiguous in the
    // format enum.
    return format >= TEXTURE_FORMAT_DXT1 && format <= TEXTURE_FORMAT_DXT5;
}

bool IsPvrtc(int format)
{
    return format >= TEXTURE_FORMAT_PVRTC2 && format <= TEXTURE_FORMAT_PVRTC4_ALPHA;
}

int RoundUpTo4(int value)
{
    // Examples: 5 gives 8, 4 stays 4, 0 stays 0.
    return (value + 3) & ~3;
}

int LevelWidth(int allocatedWidth, int format, int level)
{
    // Each level halves, floored at 1, so width 64 at level 3 is 8. DXT then pads to whole 4-pixel
    // blocks, and PVRTC keeps at least 16 columns for PVRTC2 and 8 for PVRTC4.
    int w = std::max(1, allocatedWidth >> level);
    if (IsDxt(format))
        return RoundUpTo4(w);
    if (format == TEXTURE_FORMAT_PVRTC2 || format == TEXTURE_FORMAT_PVRTC2_ALPHA)
        return std::max(16, w);
    if (format == TEXTURE_FORMAT_PVRTC4 || format == TEXTURE_FORMAT_PVRTC4_ALPHA)
        return std::max(8, w);
    return w;
}

int LevelHeight(int allocatedHeight, int format, int level)
{
    int h = std::max(1, allocatedHeight >> level);
    if (IsDxt(format))
        return RoundUpTo4(h);
    // Every PVRTC format keeps at least 8 rows, so a 32x32 PVRTC2 level 3 (4x4) is stored as 16x8.
    if (IsPvrtc(format))
        return std::max(8, h);
    return h;
}

} // namespace

MemoryTexture::MemoryTexture() = default;

MemoryTexture::MemoryTexture(int width, int height, int format, int levelCount)
{
    Create(width, height, format, levelCount);
}

MemoryTexture::MemoryTexture(const MemoryTexture& other) : Texture(other)
{
    levelCount = other.levelCount;
    // Each level vector is copied, so the copy owns separate buffers.
    for (int i = 0; i < maxLevels; ++i)
        levels[i] = other.levels[i];
}

MemoryTexture& MemoryTexture::operator=(const MemoryTexture& other)
{
    if (this != &other)
    {
        Texture::operator=(other);
        levelCount = other.levelCount;
        for (int i = 0; i < maxLevels; ++i)
            levels[i] = other.levels[i];
    }
    return *this;
}

MemoryTexture::~MemoryTexture() = default;

void MemoryTexture::Create(int width, int height, int format, int levelCount)
{
    VELK_ASSERT(width >= 0 && width <= 4095);
    VELK_ASSERT(height >= 0 && height <= 4095);
    VELK_ASSERT(levelCount >= 1 && levelCount <= 11);
    GetTextureFormatBits(format); // panics on an unknown format
    if (IsPvrtc(format))
    {
        VELK_ASSERT(width == height);
        VELK_ASSERT(width > 0 && (width & (width - 1)) == 0);
    }

    // Swapping with a temporary frees each old buffer's storage rather than only clearing it, and
    // leaves the levels past the new levelCount empty.
    for (auto& level : levels)
        std::vector<uint8_t>().swap(level);
    this->width = width;
    this->height = height;
    this->format = format;
    this->levelCount = levelCount;
    // DXT sizes pad to a multiple of 4 so every level holds whole blocks: 5x3 allocates 8x4.
    allocatedWidth = IsDxt(format) ? RoundUpTo4(width) : width;
    allocatedHeight = IsDxt(format) ? RoundUpTo4(height) : height;

    // With a zero dimension every level stays empty, and GetLevelData returns null for it.
    if (width > 0 && height > 0)
    {
        for (int i = 0; i < levelCount; ++i)
        {
            int w = GetLevelWidth(i);
            int h = GetLevelHeight(i);
            // Bits round up to whole bytes: 3 pixels at 4 bits give (12 + 7) / 8 = 2 bytes.
            levels[i].assign((size_t(h) * GetTextureFormatBits(format) * w + 7) / 8, 0);
        }
    }
}

uint8_t* MemoryTexture::GetLevelData(int level)
{
    VELK_ASSERT(level >= 0 && level < maxLevels);
    // An empty level gives null, which callers such as the decoders use to skip it.
    return levels[level].empty() ? nullptr : levels[level].data();
}

const uint8_t* MemoryTexture::GetLevelData(int level) const
{
    VELK_ASSERT(level >= 0 && level < maxLevels);
    return levels[level].empty() ? nullptr : levels[level].data();
}

uint32_t MemoryTexture::GetLevelSize(int level) const
{
    VELK_ASSERT(level >= 0 && level < maxLevels);
    return uint32_t(levels[level].size());
}

int MemoryTexture::GetLevelWidth(int level) const
{
    VELK_ASSERT(level >= 0 && level < maxLevels);
    return LevelWidth(allocatedWidth, format, level);
}

int MemoryTexture::GetLevelHeight(int level) const
{
    VELK_ASSERT(level >= 0 && level < maxLevels);
    return LevelHeight(allocatedHeight, format, level);
}

uint64_t MemoryTexture::CalcDataSize(int width, int height, int format, int levelCount)
{
    // Zero or negative sizes give 0, matching the empty levels Create makes.
    if (width <= 0 || height <= 0)
        return 0;
    int bits = GetTextureFormatBits(format);
    int allocatedWidth = IsDxt(format) ? RoundUpTo4(width) : width;
    int allocatedHeight = IsDxt(format) ? RoundUpTo4(height) : height;
    uint64_t total = 0;
    // The sum is kept in 64 bits so a large header cannot overflow the total before it is
    // compared.
    for (int i = 0; i < levelCount; ++i)
        total += (uint64_t(LevelHeight(allocatedHeight, format, i)) * bits *
                      LevelWidth(allocatedWidth, format, i) +
                  7) /
                 8;
    return total;
}

int MemoryTexture::GetRowStride() const
{
    int stride = GetTextureFormatBits(format) * allocatedWidth / 8;
    // A DXT row of blocks covers 4 pixel rows, so its stride is four rows of pixels.
    return IsDxt(format) ? stride * 4 : stride;
}

void MemoryTexture::SetHitMask(std::unique_ptr<HitMaskTexture> mask)
{
    hitMask = std::move(mask);
}

void* MemoryTexture::GetSystemHandle()
{
    VELK_PANIC("Memory texture doesn't have a system handle");
}

uint32_t MemoryTexture::GetPixel(int x, int y) const
{
    if (format < 0 || format > TEXTURE_FORMAT_PVRTC4_ALPHA)
        VELK_PANIC("Unsupported texture pixel format");
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const uint8_t* data = levels[0].data();
    // Rows are allocatedWidth apart: x 3 and y 2 at allocatedWidth 64 is pixel 131, at byte index
    // * bits / 8.
    size_t index = size_t(y) * allocatedWidth + x;
    switch (format)
    {
    case TEXTURE_FORMAT_ARGB8888:
    case TEXTURE_FORMAT_ARGB4444:
    case TEXTURE_FORMAT_RGB888:
    case TEXTURE_FORMAT_RGB565:
        return ReadPlainPixel(format, data + index * GetTextureFormatBits(format) / 8);
    case TEXTURE_FORMAT_TILED16:
        return Texture::GetPixel(x, y);
    case TEXTURE_FORMAT_DXT1:
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
        return GetPixelFromDXTImage(*this, x, y);
    default:
        // Any other in-range format goes to the PVRTC reader.
        return GetPixelFromPVRTCImage(*this, x, y);
    }
}

} // namespace Velk
