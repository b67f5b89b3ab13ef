// The base of every texture: the image's size, the size of the storage that
// holds it (a power of two or padded, by kind) and its pixel format. The
// renderer draws with a texture's system handle, and maps the image's 0..1
// texture coordinates into the storage by image size / allocated size.
//
// Only the part the renderer needs is here; the texture kinds that decode
// files and the texture manager build on it. The platform's device textures
// (platform/gl) derive from it.
#pragma once

#include <cstdint>

namespace Velk
{

enum TextureFormat
{
    TEXTURE_FORMAT_ARGB8888 = 0,
    TEXTURE_FORMAT_ARGB4444 = 1,
    TEXTURE_FORMAT_RGB888 = 2,
    TEXTURE_FORMAT_RGB565 = 3,
    TEXTURE_FORMAT_TILED16 = 4,
    TEXTURE_FORMAT_DXT1 = 5,
    TEXTURE_FORMAT_DXT3 = 6,
    TEXTURE_FORMAT_DXT5 = 7,
    TEXTURE_FORMAT_PVRTC2 = 8,
    TEXTURE_FORMAT_PVRTC2_ALPHA = 9,
    TEXTURE_FORMAT_PVRTC4 = 10,
    TEXTURE_FORMAT_PVRTC4_ALPHA = 11,
};

// Bits one pixel takes in storage; a format above 11 is a panic.
int GetTextureFormatBits(int format);

class Texture
{
public:
    virtual ~Texture() = default;

    // Bits per pixel x allocated width x allocated height / 8.
    virtual uint32_t GetMemorySize() const;
    // The device texture to draw with.
    virtual void* GetSystemHandle() = 0;
    // 32-bit ARGB; opaque white unless the kind can read its pixels.
    virtual uint32_t GetPixel(int x, int y) const;

    // Image size / the size the image stands for: a graphic's default size
    // from the texture is its size divided by these.
    float GetHorizontalScale() const { return horizontalScale; }
    float GetVerticalScale() const { return verticalScale; }
    void SetScale(float horizontal, float vertical)
    {
        horizontalScale = horizontal;
        verticalScale = vertical;
    }
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetAllocatedWidth() const { return allocatedWidth; }
    int GetAllocatedHeight() const { return allocatedHeight; }
    int GetFormat() const { return format; }

protected:
    Texture() = default;

    float horizontalScale = 1.0f;
    float verticalScale = 1.0f;
    int width = 0;
    int height = 0;
    int allocatedWidth = 0;
    int allocatedHeight = 0;
    int format = TEXTURE_FORMAT_ARGB8888;
};

} // namespace Velk
