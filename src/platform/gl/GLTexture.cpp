/*
 * Creates OpenGL textures whose storage sides are powers of two, with the image in the top-left
 * corner. The storage-size constructor makes the texture name and allocates its one level, and the
 * pixel constructor then fills that storage. Bind wraps each GL call on the texture so that the
 * caller's 2-D binding survives, and deletion tells the renderer before the name is freed.
 */
#include "platform/gl/GLTexture.hpp"

#include "core/Failure.hpp"
#include "platform/gl/GLRenderer.hpp"

#include <algorithm>
#include <vector>

namespace Velk::GL
{

int RoundUpToPowerOfTwo(int value)
{
    // Doubles from 1: 100 gives 128, 64 stays 64, and 0 or any negative value gives 1.
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

GLTexture::GLTexture(int imageWidth, int imageHeight, const uint32_t* pixels)
    : GLTexture(imageWidth, imageHeight, RoundUpToPowerOfTwo(imageWidth),
                RoundUpToPowerOfTwo(imageHeight))
{
    // The image in the top-left corner, the rest transparent black, so that
    // filtering at the image's edge never reads undefined texels.
    std::vector<uint32_t> storage(size_t(allocatedWidth) * allocatedHeight, 0);
    // Width and height are already set by the delegated constructor. For a 100x60 image in 128x64
    // storage, row y is read from offset y*100 and written at y*128.
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + size_t(y) * width, width, storage.data() + size_t(y) * allocatedWidth);
    Bind(
        [&]
        {
            // On a little-endian machine an ARGB word lies in memory as B, G, R, A, which is the
            // order GL_BGRA with unsigned bytes reads.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, allocatedWidth, allocatedHeight, GL_BGRA,
                            GL_UNSIGNED_BYTE, storage.data());
        });
}

GLTexture::GLTexture(int imageWidth, int imageHeight, int storageWidth, int storageHeight)
{
    VELK_ASSERT(imageWidth > 0 && imageHeight > 0 && imageWidth <= storageWidth &&
                imageHeight <= storageHeight);
    width = imageWidth;
    height = imageHeight;
    allocatedWidth = storageWidth;
    allocatedHeight = storageHeight;
    format = TEXTURE_FORMAT_ARGB8888;
    glGenTextures(1, &name);
    Bind(
        [&]
        {
            // One level: complete under the renderer's mip-level filter.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, allocatedWidth, allocatedHeight, 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, nullptr);
        });
}

template <class Work>
void GLTexture::Bind(Work work)
{
    // Unit 0's binding is the renderer's: it is put back as it was.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    // These are set on every call, so the upload does not depend on unpack state left by other GL
    // calls.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    work();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

GLTexture::~GLTexture()
{
    // The renderer hears of the name before GL frees it, while the name still stands for this
    // texture.
    GLRenderer::OnDeviceTextureDeleted(name);
    glDeleteTextures(1, &name);
}

GLRenderTargetTexture::GLRenderTargetTexture(int imageWidth, int imageHeight)
    : GLTexture(RoundUpToPowerOfTwo(imageWidth), RoundUpToPowerOfTwo(imageHeight),
                RoundUpToPowerOfTwo(imageWidth), RoundUpToPowerOfTwo(imageHeight))
{
}

} // namespace Velk::GL
