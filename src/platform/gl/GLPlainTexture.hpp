// Device textures over OpenGL for PlainTexture and RenderTargetTexture.
//
// Formats 0 to 3 are uploaded as they are stored (GL's packed BGRA, 4-4-4-4,
// BGR and 5-6-5 pixel types match the engine's layouts). DXT goes up
// compressed when the context has GL_EXT_texture_compression_s3tc, and is
// otherwise decoded to 32-bit ARGB on the CPU; PVRTC is always decoded on the
// CPU. Storage outside the image is transparent black, so that filtering at
// the image's edge never reads undefined texels.
#pragma once

#include "platform/gl/GLTexture.hpp"
#include "render/PlainTexture.hpp"

#include <epoxy/gl.h>
#include <memory>

namespace Velk::GL
{

// Test and benchmark switch: off, DXT is treated as if the context had no
// S3TC (decoded on the CPU). On by default; it applies to later Assigns.
void SetCompressedTexturesAllowed(bool allowed);
// Whether DXT goes to the device compressed: allowed and supported.
bool UseCompressedTextures();
// Test switch: the next `count` device textures (plain or render target)
// fail as if device memory were exhausted.
void SimulateOutOfMemory(int count);

class GLPlainTexture : public PlainTexture
{
public:
    GLPlainTexture() = default;
    ~GLPlainTexture() override;

    void* GetSystemHandle() override { return MakeSystemHandle(name); }

protected:
    bool IsDeviceFormatSupported(int format) const override;
    DeviceTextureResult CreateDeviceTexture(int levels) override;
    void LoadDeviceLevel(int level, const MemoryTexture& image, int imageLevel) override;
    void GenerateDeviceMipLevels() override;
    void ReleaseDeviceTexture() override;

private:
    GLuint name = 0;
};

class GLManagedRenderTarget : public RenderTargetTexture
{
public:
    GLManagedRenderTarget(int width, int height);

protected:
    bool IsDeviceFormatSupported(int format) const override;
    DeviceTextureResult CreateDeviceTexture() override;
    void* GetDeviceHandle() const override;
    void ReleaseDeviceTexture() override;

private:
    std::unique_ptr<GLRenderTargetTexture> device;
};

} // namespace Velk::GL
