/*
 * Per-format storage bit counts, looked up by format number after a range check, and the base
 * texture's memory size and pixel fallback built on them.
 */
#include "render/Texture.hpp"

#include "core/Failure.hpp"

namespace Velk
{

int GetTextureFormatBits(int format)
{
    static constexpr int BITS[] = {32, 16, 24, 16, 16, 4, 8, 8, 2, 2, 4, 4};
    if (format < 0 || format > TEXTURE_FORMAT_PVRTC4_ALPHA)
        VELK_PANIC("Unsupported texture pixel format");
    return BITS[format];
}

uint32_t Texture::GetMemorySize() const
{
    // The bit count is converted to uint32_t before the multiplication; a 16-bit format with 64 x
    // 64 allocated storage gives 16 * 64 * 64 / 8 = 8192 bytes.
    return static_cast<uint32_t>(GetTextureFormatBits(format)) * allocatedWidth * allocatedHeight /
           8;
}

uint32_t Texture::GetPixel(int, int) const
{
    return 0xFFFFFFFF;
}

} // namespace Velk
