// The device side of a movie texture over OpenGL: a plain texture of the
// movie's frame size (power-of-two storage, the frame in its top-left
// corner) whose frame area is rewritten with glTexSubImage2D from a frame
// buffer in system memory, once per frame shown.
#pragma once

#include "media/MovieTexture.hpp"
#include "render/PlainTexture.hpp"

#include <memory>
#include <vector>

namespace Velk::GL
{

class GLMovieTexture : public MovieTexture
{
public:
    GLMovieTexture() = default;
    ~GLMovieTexture() override;

    void* GetSystemHandle() override;
    uint32_t GetMemorySize() const override;

protected:
    void CreateDeviceTexture() override;
    uint32_t* LockFrame(int& pitch) override;
    void UnlockFrame() override;

private:
    std::unique_ptr<PlainTexture> plain;
    std::vector<uint32_t> frame;
};

} // namespace Velk::GL
