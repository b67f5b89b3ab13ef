/*
 * Keeps each movie frame in a system-memory buffer of width x height ARGB words and copies it into
 * the frame area of a plain texture. CreateDeviceTexture must run first: LockFrame returns null
 * until the texture and the buffer exist, and UnlockFrame uploads what was written between the two
 * calls.
 */
#include "platform/gl/GLMovieTexture.hpp"

#include "platform/gl/GLTexture.hpp"
#include "render/MemoryTexture.hpp"

namespace Velk::GL
{

GLMovieTexture::~GLMovieTexture() = default;

void* GLMovieTexture::GetSystemHandle()
{
    return plain ? plain->GetSystemHandle() : nullptr;
}

uint32_t GLMovieTexture::GetMemorySize() const
{
    // Adds four bytes per frame pixel, for the copy in system memory, to the texture's own size.
    return plain ? plain->GetMemorySize() + static_cast<uint32_t>(frame.size() * 4) : 0;
}

void GLMovieTexture::CreateDeviceTexture()
{
    // A blank image of the frame size gives storage whose spare area is
    // transparent black.
    MemoryTexture blank(width, height, TEXTURE_FORMAT_ARGB8888, 1);
    plain = PlainTexture::Create();
    plain->Assign(blank, 0);
    allocatedWidth = plain->GetAllocatedWidth();
    allocatedHeight = plain->GetAllocatedHeight();
    horizontalScale = plain->GetHorizontalScale();
    verticalScale = plain->GetVerticalScale();
    // Example: a 320 x 240 movie holds 76,800 zeroed words, inside storage whose allocated size is
    // recorded above.
    frame.assign(static_cast<size_t>(width) * height, 0u);
}

uint32_t* GLMovieTexture::LockFrame(int& pitch)
{
    if (!plain || frame.empty())
        return nullptr;
    // Rows are packed at width pixels of 4 bytes each, matching the row length of 0 that the
    // upload uses.
    pitch = width * 4;
    return frame.data();
}

void GLMovieTexture::UnlockFrame()
{
    GLint previous = 0;
    // The binding of the renderer's unit is saved and put back, so the renderer's binding cache
    // stays true.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, GetTextureName(plain->GetSystemHandle()));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // BGRA with 8_8_8_8_REV reads each 32-bit ARGB word by value, whatever the machine's byte
    // order. Only the width x height corner is replaced.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    frame.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

} // namespace Velk::GL
