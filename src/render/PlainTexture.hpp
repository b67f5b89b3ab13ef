// Device textures made from images in system memory, and render targets.
//
// A PlainTexture takes a MemoryTexture (Assign): the device texture has
// power-of-two sides with the image in its top-left corner, one level or a
// mip chain (the image's own levels or a generated chain), and optionally a
// copy of the image kept for pixel reads. Formats the device cannot take
// fall back to 32-bit ARGB, decoded on the CPU.
//
// An image's hit mask travels on to the device texture (a copy, whatever the
// flags) and then answers GetPixel in place of the pixels: GetPixel serves
// hit tests, and the mask is the shape they are meant to see.
//
// A RenderTargetTexture is a square-or-not power-of-two texture the renderer
// draws into; its device texture is made on first use and dropped when the
// device's resources are discarded.
//
// The algorithms (sizes, levels, fallbacks, retries after draining the
// texture manager) live here; the platform (platform/gl) makes, fills and
// releases the device objects through the protected operations and provides
// the Create factories.
#pragma once

#include "render/DiscardableResource.hpp"
#include "render/Texture.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Velk
{

class HitMaskTexture;
class MemoryTexture;

// Assign flags.
enum PlainTextureFlags
{
    // Build mip levels: the image's own, or a generated chain when it has
    // fewer than two.
    PLAIN_TEXTURE_MIP_MAPS = 1,
    // Keep a copy of the image for GetPixel.
    PLAIN_TEXTURE_PIXEL_ACCESS = 2,
};

// What making a device object came to.
enum class DeviceTextureResult
{
    Created,
    OutOfMemory,
    Failed,
};

class PlainTexture : public Texture
{
public:
    // An empty texture of the platform; Assign gives it an image. Needs the
    // renderer's device (a current GL context).
    static std::unique_ptr<PlainTexture> Create();
    // The platform's class, installed at start-up by the renderer's platform.
    static void InstallFactory(std::unique_ptr<PlainTexture> (*create)());

    ~PlainTexture() override;

    // Bits per pixel x allocated size / 8, plus the kept copy.
    uint32_t GetMemorySize() const override;
    // With a hit mask, the mask's answer (opaque white inside the shape,
    // transparent outside); else the kept copy's pixel; else opaque white.
    uint32_t GetPixel(int x, int y) const override;

    virtual bool HasPixelAccess() const { return pixelCopy != nullptr; }
    // Replaces the device texture, copy and hit mask with the image's; flags are
    // PlainTextureFlags. Panics when the device takes neither the image's
    // format nor its fallback, or when device memory stays exhausted after
    // four attempts with the texture manager drained by 25 % between them.
    virtual void Assign(const MemoryTexture& memoryTexture, int flags);

    // Levels of the device texture.
    int GetLevelCount() const { return levelCount; }
    // The copy of the image's hit mask, or null when the image had none.
    const HitMaskTexture* GetHitMask() const { return hitMask.get(); }

    // The device format for an image format: the format itself, or 32-bit
    // ARGB for one the device lacks that can be decoded; -1 when neither.
    int ChooseDeviceFormat(int imageFormat) const;

protected:
    PlainTexture();

    virtual bool IsDeviceFormatSupported(int format) const = 0;
    // Storage of allocatedWidth x allocatedHeight with `levels` levels in
    // `format` (a device format), replacing any previous one.
    virtual DeviceTextureResult CreateDeviceTexture(int levels) = 0;
    // Level `level` of the image into the device level's top-left corner,
    // converted to the device format.
    virtual void LoadDeviceLevel(int level, const MemoryTexture& image, int imageLevel) = 0;
    // Levels 1.. filtered from level 0.
    virtual void GenerateDeviceMipLevels() = 0;
    virtual void ReleaseDeviceTexture() = 0;

    int levelCount = 0;

private:
    std::unique_ptr<MemoryTexture> pixelCopy;
    std::unique_ptr<HitMaskTexture> hitMask;
};

class RenderTargetTexture : public Texture, public DiscardableResource
{
public:
    // Sides rounded up to powers of two, 32-bit ARGB; a device without that
    // format is a panic.
    static std::unique_ptr<RenderTargetTexture> Create(int width, int height);
    static void InstallFactory(std::unique_ptr<RenderTargetTexture> (*create)(int width,
                                                                              int height));

    // Makes the device texture when there is none (four attempts, the
    // texture manager drained by 25 % between them).
    void* GetSystemHandle() override;
    void Discard() override;
    bool HasDeviceTexture() const { return GetDeviceHandle() != nullptr; }

protected:
    RenderTargetTexture(int width, int height);

    virtual bool IsDeviceFormatSupported(int format) const = 0;
    virtual DeviceTextureResult CreateDeviceTexture() = 0;
    // Null while there is no device texture.
    virtual void* GetDeviceHandle() const = 0;
    virtual void ReleaseDeviceTexture() = 0;
};

// The least power of two not below `value` (1 for 0 and below).
int RoundUpToPowerOfTwo(int value);

// Decodes the image file into a PlainTexture with the flags its file
// attributes give: "PixelAccess" keeps a copy, "MipMaps" builds levels. The
// name is the file's as found, extension included.
void LoadPlainTexture(PlainTexture& texture, const std::string& fileName);
// The Assign flags of the file attributes of a path or key.
int GetPlainTextureFlags(const std::string& path);

} // namespace Velk
