/*
 * Turns system-memory images into device textures and makes render targets, while platform
 * subclasses reached through the installed factories make the device objects themselves. Assign
 * drops everything from before, keeps the copies the flags and image call for, and picks a device
 * format, power-of-two sides and a level count. It then creates the storage through
 * CreateWithRetries and fills it, either level by level or from level 0 plus generated levels.
 * Render targets create their storage lazily through the same retry loop.
 */
#include "render/PlainTexture.hpp"

#include "core/Failure.hpp"
#include "objects/FileAttributes.hpp"
#include "render/HitMaskTexture.hpp"
#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"
#include "render/TextureManager.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

// Set by InstallFactory at start-up; the Create functions assert while they are still null.
std::unique_ptr<PlainTexture> (*createPlainTexture)() = nullptr;
std::unique_ptr<RenderTargetTexture> (*createRenderTarget)(int width, int height) = nullptr;

constexpr int DEVICE_ATTEMPTS = 4;
constexpr int DRAIN_PERCENT_PER_ATTEMPT = 25;
constexpr const char* UNSUPPORTED_FORMAT =
    "Your video card doesn't support the game texture format. Please update your video card "
    "driver";

// Makes a device object, draining the texture manager between attempts when
// device memory runs out.
template <class MakeDeviceObject>
void CreateWithRetries(MakeDeviceObject make)
{
    // Attempts 1 to 3 that run out of memory drain a quarter of the texture manager, when it still
    // exists, and try again. A fourth out-of-memory result panics, so there are four creations at
    // most.
    for (int attempt = 1;; ++attempt)
    {
        switch (make())
        {
        case DeviceTextureResult::Created:
            return;
        case DeviceTextureResult::Failed:
            VELK_PANIC("Failed to create Direct3D texture: unknown error");
        case DeviceTextureResult::OutOfMemory:
            break;
        }
        if (attempt == DEVICE_ATTEMPTS)
            VELK_PANIC("Failed to create Direct3D texture: not enough memory");
        if (TextureManager::IsAlive())
            TextureManager::GetInstance()->Drain(DRAIN_PERCENT_PER_ATTEMPT);
    }
}

bool CanFallBackToArgb(int format)
{
    // 16-bit ARGB, 24-bit RGB, DXT and PVRTC all decode to 32-bit ARGB; a
    // device takes PVRTC never, DXT where it has S3TC.
    switch (format)
    {
    case TEXTURE_FORMAT_ARGB4444:
    case TEXTURE_FORMAT_RGB888:
    case TEXTURE_FORMAT_DXT1:
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
    case TEXTURE_FORMAT_PVRTC2:
    case TEXTURE_FORMAT_PVRTC2_ALPHA:
    case TEXTURE_FORMAT_PVRTC4:
    case TEXTURE_FORMAT_PVRTC4_ALPHA:
        return true;
    default:
        return false;
    }
}

int FullChainLength(int width, int height)
{
    int levels = 1;
    // Counts halvings of the longer side down to 1: 256 x 64 goes 256, 128, ..., 2, giving 9
    // levels.
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

} // namespace

int RoundUpToPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

std::unique_ptr<PlainTexture> PlainTexture::Create()
{
    VELK_ASSERT_MSG(createPlainTexture, "No platform is installed to create a texture");
    return createPlainTexture();
}

void PlainTexture::InstallFactory(std::unique_ptr<PlainTexture> (*create)())
{
    createPlainTexture = create;
}

PlainTexture::PlainTexture() = default;

PlainTexture::~PlainTexture() = default;

uint32_t PlainTexture::GetMemorySize() const
{
    uint32_t size = Texture::GetMemorySize();
    if (pixelCopy)
        size += pixelCopy->GetMemorySize();
    return size;
}

uint32_t PlainTexture::GetPixel(int x, int y) const
{
    if (hitMask)
        return hitMask->GetPixel(x, y);
    return pixelCopy ? pixelCopy->GetPixel(x, y) : Texture::GetPixel(x, y);
}

int PlainTexture::ChooseDeviceFormat(int imageFormat) const
{
    if (IsDeviceFormatSupported(imageFormat))
        return imageFormat;
    if (CanFallBackToArgb(imageFormat) && IsDeviceFormatSupported(TEXTURE_FORMAT_ARGB8888))
        return TEXTURE_FORMAT_ARGB8888;
    return -1;
}

void PlainTexture::Assign(const MemoryTexture& image, int flags)
{
    // Everything from a previous Assign is dropped first, so the same texture can be assigned
    // again.
    ReleaseDeviceTexture();
    levelCount = 0;
    pixelCopy.reset();
    hitMask.reset();
    if (flags & PLAIN_TEXTURE_PIXEL_ACCESS)
        pixelCopy = std::make_unique<MemoryTexture>(image);
    if (const HitMaskTexture* mask = image.GetHitMask())
        hitMask =
            std::make_unique<HitMaskTexture>(mask->GetWidth(), mask->GetHeight(), mask->GetBlock());

    width = image.GetWidth();
    height = image.GetHeight();
    horizontalScale = image.GetHorizontalScale();
    verticalScale = image.GetVerticalScale();
    // For example, a PVRTC4 image on a device without PVRTC gets 32-bit ARGB when the device has
    // it; otherwise the result is -1 and a panic.
    format = ChooseDeviceFormat(image.GetFormat());
    if (format < 0)
        VELK_PANIC(UNSUPPORTED_FORMAT);
    // Each side rounds up on its own: 300 x 200 allocates 512 x 256, with the image in its
    // top-left corner.
    allocatedWidth = RoundUpToPowerOfTwo(width);
    allocatedHeight = RoundUpToPowerOfTwo(height);

    const int fullChain = FullChainLength(allocatedWidth, allocatedHeight);
    // An image with 0 or 1 levels gets a generated chain, which is 10 levels for 512 x 256. One
    // with its own levels keeps at most as many as the full chain, for example 4 of 10.
    const bool generateChain = (flags & PLAIN_TEXTURE_MIP_MAPS) && image.GetLevelCount() < 2;
    if (!(flags & PLAIN_TEXTURE_MIP_MAPS))
        levelCount = 1;
    else if (generateChain)
        levelCount = fullChain;
    else
        levelCount = std::min(image.GetLevelCount(), fullChain);

    // format, allocatedWidth and allocatedHeight are already set here, because CreateDeviceTexture
    // builds its storage from them.
    CreateWithRetries([&] { return CreateDeviceTexture(levelCount); });
    if (generateChain)
    {
        LoadDeviceLevel(0, image, 0);
        // A 1 x 1 allocation has a one-level chain, so there is nothing to generate.
        if (levelCount > 1)
            GenerateDeviceMipLevels();
        return;
    }
    for (int level = 0; level < levelCount; ++level)
        LoadDeviceLevel(level, image, level);
}

std::unique_ptr<RenderTargetTexture> RenderTargetTexture::Create(int width, int height)
{
    VELK_ASSERT_MSG(createRenderTarget, "No platform is installed to create a render target");
    return createRenderTarget(width, height);
}

void RenderTargetTexture::InstallFactory(std::unique_ptr<RenderTargetTexture> (*create)(int width,
                                                                                        int height))
{
    createRenderTarget = create;
}

RenderTargetTexture::RenderTargetTexture(int imageWidth, int imageHeight)
{
    // The image size itself is rounded here, so width equals allocatedWidth: 800 x 600 becomes
    // 1024 x 1024.
    width = allocatedWidth = RoundUpToPowerOfTwo(imageWidth);
    height = allocatedHeight = RoundUpToPowerOfTwo(imageHeight);
    format = TEXTURE_FORMAT_ARGB8888;
}

void* RenderTargetTexture::GetSystemHandle()
{
    // After Discard releases the device texture, the next call makes it again.
    if (!GetDeviceHandle())
        CreateWithRetries([&] { return CreateDeviceTexture(); });
    return GetDeviceHandle();
}

void RenderTargetTexture::Discard()
{
    ReleaseDeviceTexture();
}

int GetPlainTextureFlags(const std::string& path)
{
    int flags = 0;
    if (IsFileAttributeTrue(path, "PixelAccess", false))
        flags |= PLAIN_TEXTURE_PIXEL_ACCESS;
    if (IsFileAttributeTrue(path, "MipMaps", false))
        flags |= PLAIN_TEXTURE_MIP_MAPS;
    return flags;
}

void LoadPlainTexture(PlainTexture& texture, const std::string& fileName)
{
    const int flags = GetPlainTextureFlags(fileName);
    MemoryTexture image;
    // The image is local; Assign keeps only its own copies, so the image and its hit mask can go
    // on return.
    LoadFromFile(image, fileName);
    texture.Assign(image, flags);
}

} // namespace Velk
