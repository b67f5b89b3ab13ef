// Device textures over OpenGL: an image uploaded into the top-left corner of
// a texture whose sides are powers of two, and render targets, which the
// renderer attaches to its framebuffer object. The system handle of a GL
// texture is its texture name carried in the pointer.
//
// These are the device side only; decoding images and sharing textures by
// key belong to the texture kinds above them. A GL context must be current
// while they are made and deleted.
#pragma once

#include "render/Texture.hpp"

#include <cstdint>
#include <epoxy/gl.h>

namespace Velk::GL
{

inline void* MakeSystemHandle(GLuint name)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(name));
}

inline GLuint GetTextureName(void* systemHandle)
{
    return static_cast<GLuint>(reinterpret_cast<uintptr_t>(systemHandle));
}

// The least power of two not below `value` (1 for 0).
int RoundUpToPowerOfTwo(int value);

class GLTexture : public Texture
{
public:
    // `pixels` holds width x height 32-bit ARGB words, rows top first.
    GLTexture(int width, int height, const uint32_t* pixels);
    ~GLTexture() override;

    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    void* GetSystemHandle() override { return MakeSystemHandle(name); }

protected:
    // Storage of the allocated size, contents undefined.
    GLTexture(int width, int height, int allocatedWidth, int allocatedHeight);

private:
    // Runs GL calls on this texture, bound for them.
    template <class Work>
    void Bind(Work work);

    GLuint name = 0;
};

// A texture the renderer draws into; both sides are rounded up to powers of
// two and the image fills the whole storage.
class GLRenderTargetTexture : public GLTexture
{
public:
    GLRenderTargetTexture(int width, int height);
};

} // namespace Velk::GL
