/*
 * Creates, fills and frees the GL texture behind a plain texture, and the device texture of a
 * managed render target. CreateDeviceTexture allocates every mip level at the allocated size.
 * LoadDeviceLevel then copies image levels into the top-left of each level, or
 * GenerateDeviceMipLevels derives them, and ReleaseDeviceTexture tells the renderer before
 * deleting. Each step runs with its texture bound through WithTexture, and switches shared by the
 * whole file can forbid S3TC formats or make the next creations report running out of memory.
 */
#include "platform/gl/GLPlainTexture.hpp"

#include "core/Failure.hpp"
#include "platform/gl/GLRenderer.hpp"
#include "render/BlockDecoders.hpp"
#include "render/MemoryTexture.hpp"

#include <algorithm>
#include <vector>

namespace Velk::GL
{

namespace
{

bool compressedTexturesAllowed = true;
// The number of creations still to fail, set by SimulateOutOfMemory.
int simulatedOutOfMemory = 0;

bool TakeSimulatedOutOfMemory()
{
    // Example: after SimulateOutOfMemory(2), the next two creations report OutOfMemory without
    // touching GL, and the third goes ahead.
    if (simulatedOutOfMemory <= 0)
        return false;
    --simulatedOutOfMemory;
    return true;
}

struct UploadFormat
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

// Formats 0 to 3 as GL takes them from memory, byte for byte.
UploadFormat GetUploadFormat(int format)
{
    switch (format)
    {
    case TEXTURE_FORMAT_ARGB8888:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TEXTURE_FORMAT_ARGB4444:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case TEXTURE_FORMAT_RGB888:
        return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
    case TEXTURE_FORMAT_RGB565:
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    default:
        VELK_PANIC("GetGLFormat(): Invalid texture format");
    }
}

bool IsCompressed(int format)
{
    // Relies on the DXT formats being consecutive values from DXT1 to DXT5.
    return format >= TEXTURE_FORMAT_DXT1 && format <= TEXTURE_FORMAT_DXT5;
}

GLenum GetCompressedFormat(int format)
{
    switch (format)
    {
    case TEXTURE_FORMAT_DXT1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case TEXTURE_FORMAT_DXT3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
        // Any other value, DXT5 included, maps to DXT5, so callers should check IsCompressed
        // first.
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

// Bytes of a width x height region of a DXT format: whole 4 x 4 blocks.
size_t CompressedSize(int format, int width, int height)
{
    const size_t blockBytes = format == TEXTURE_FORMAT_DXT1 ? 8 : 16;
    // Example: a 10 x 6 DXT1 region rounds up to 3 x 2 blocks of 8 bytes, 48 bytes; a 1 x 1 region
    // still takes one block.
    return size_t((width + 3) / 4) * size_t((height + 3) / 4) * blockBytes;
}

void ClearErrors()
{
    // Drains errors left by earlier calls, so the glGetError after a step reports only that step.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Runs GL calls on the texture, bound to unit 0, whose binding belongs to
// the renderer and is put back as it was.
template <class Work>
void WithTexture(GLuint name, Work work)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    work();
    // Alignment 4 and row length 0 are GL's defaults. The work may change them, so they are reset
    // here.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

} // namespace

void SetCompressedTexturesAllowed(bool allowed)
{
    compressedTexturesAllowed = allowed;
}

void SimulateOutOfMemory(int count)
{
    simulatedOutOfMemory = count;
}

bool UseCompressedTextures()
{
    // Needs both the switch and the driver's S3TC extension.
    return compressedTexturesAllowed && epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
}

GLPlainTexture::~GLPlainTexture()
{
    ReleaseDeviceTexture();
}

bool GLPlainTexture::IsDeviceFormatSupported(int kind) const
{
    if (kind >= TEXTURE_FORMAT_ARGB8888 && kind <= TEXTURE_FORMAT_RGB565)
        return true;
    return IsCompressed(kind) && UseCompressedTextures();
}

DeviceTextureResult GLPlainTexture::CreateDeviceTexture(int levels)
{
    ReleaseDeviceTexture();
    // The simulated failure comes before any GL call, so no texture name is made.
    if (TakeSimulatedOutOfMemory())
        return DeviceTextureResult::OutOfMemory;
    ClearErrors();
    glGenTextures(1, &name);
    // Storage the image does not cover starts transparent black.
    const bool covered = width == allocatedWidth && height == allocatedHeight;
    std::vector<uint8_t> zeros;
    // Sized for level 0; each smaller level reads a prefix of the same zeros.
    if (!covered)
        zeros.resize(IsCompressed(format) ? CompressedSize(format, allocatedWidth, allocatedHeight)
                                          : size_t(allocatedWidth) * allocatedHeight * 4);
    const void* initial = covered ? nullptr : zeros.data();
    WithTexture(name,
                [&]
                {
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
                    // Limiting the level range to the levels created keeps the texture complete
                    // for the mipmapped sampler.
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
                    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                    for (int level = 0; level < levels; ++level)
                    {
                        // Example: 256 x 64 with 8 levels ends at level 7 with 2 x 1, since 64 >>
                        // 7 is 0 and is raised to 1.
                        const int w = std::max(1, allocatedWidth >> level);
                        const int h = std::max(1, allocatedHeight >> level);
                        if (IsCompressed(format))
                        {
                            glCompressedTexImage2D(
                                GL_TEXTURE_2D, level, GetCompressedFormat(format), w, h, 0,
                                static_cast<GLsizei>(CompressedSize(format, w, h)), initial);
                        }
                        else
                        {
                            const UploadFormat upload = GetUploadFormat(format);
                            glTexImage2D(GL_TEXTURE_2D, level, upload.internalFormat, w, h, 0,
                                         upload.format, upload.type, initial);
                        }
                    }
                });
    // A failure anywhere in the loop shows here because ClearErrors ran first. The half-made
    // texture is deleted, and GL_OUT_OF_MEMORY is told apart from other errors.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return DeviceTextureResult::Created;
    ReleaseDeviceTexture();
    return error == GL_OUT_OF_MEMORY ? DeviceTextureResult::OutOfMemory
                                     : DeviceTextureResult::Failed;
}

void GLPlainTexture::LoadDeviceLevel(int level, const MemoryTexture& image, int imageLevel)
{
    const uint8_t* data = image.GetLevelData(imageLevel);
    if (data == nullptr)
        return;
    const int imageWidth = image.GetLevelWidth(imageLevel);
    const int imageHeight = image.GetLevelHeight(imageLevel);
    // Copies the smaller of the image level and the allocated level, so a larger image is cut off
    // and a smaller one fills only the top-left.
    const int w = std::min(imageWidth, std::max(1, allocatedWidth >> level));
    const int h = std::min(imageHeight, std::max(1, allocatedHeight >> level));

    std::vector<uint32_t> decoded;
    // When the device format differs from the image's, the image data is replaced by the 32-bit
    // ARGB decoding of the same level.
    if (format != image.GetFormat())
    {
        // The device lacks the image's format: 32-bit ARGB decoded here.
        DecodeLevelToArgb(image, imageLevel, decoded);
        data = reinterpret_cast<const uint8_t*>(decoded.data());
    }
    ClearErrors();
    WithTexture(
        name,
        [&]
        {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            if (IsCompressed(format))
            {
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                glCompressedTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h,
                                          GetCompressedFormat(format),
                                          static_cast<GLsizei>(CompressedSize(format, w, h)), data);
                return;
            }
            const UploadFormat upload = GetUploadFormat(format);
            // Row length is the full image width in pixels, so when w is smaller each row still
            // starts a whole image row further on.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, imageWidth);
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, w, h, upload.format, upload.type, data);
        });
    VELK_ASSERT_MSG(glGetError() == GL_NO_ERROR, "Failed to load direct3D texture");
}

void GLPlainTexture::GenerateDeviceMipLevels()
{
    ClearErrors();
    WithTexture(name, [] { glGenerateMipmap(GL_TEXTURE_2D); });
    VELK_ASSERT_MSG(glGetError() == GL_NO_ERROR, "Failed to generate mip levels");
}

void GLPlainTexture::ReleaseDeviceTexture()
{
    // A zero name means there is nothing to free, so the destructor and CreateDeviceTexture can
    // call this again and again.
    if (name == 0)
        return;
    // The renderer is told first, while the name still refers to this texture.
    GLRenderer::OnDeviceTextureDeleted(name);
    glDeleteTextures(1, &name);
    name = 0;
}

GLManagedRenderTarget::GLManagedRenderTarget(int imageWidth, int imageHeight)
    : RenderTargetTexture(imageWidth, imageHeight)
{
    if (!IsDeviceFormatSupported(TEXTURE_FORMAT_ARGB8888))
        VELK_PANIC("Your video card doesn't support the game texture format. Please update your "
                   "video card driver");
}

bool GLManagedRenderTarget::IsDeviceFormatSupported(int kind) const
{
    return kind == TEXTURE_FORMAT_ARGB8888;
}

DeviceTextureResult GLManagedRenderTarget::CreateDeviceTexture()
{
    if (TakeSimulatedOutOfMemory())
        return DeviceTextureResult::OutOfMemory;
    ClearErrors();
    // The render target texture is made here, and errors from its construction are read right
    // after.
    device = std::make_unique<GLRenderTargetTexture>(width, height);
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return DeviceTextureResult::Created;
    device.reset();
    return error == GL_OUT_OF_MEMORY ? DeviceTextureResult::OutOfMemory
                                     : DeviceTextureResult::Failed;
}

void* GLManagedRenderTarget::GetDeviceHandle() const
{
    return device ? device->GetSystemHandle() : nullptr;
}

void GLManagedRenderTarget::ReleaseDeviceTexture()
{
    // After the reset, GetDeviceHandle returns null until the next creation.
    device.reset();
}

} // namespace Velk::GL
