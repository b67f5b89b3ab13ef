// Uploading images into device textures: PlainTexture::Assign against the
// bare GL upload of the same bytes, measured in one run on a 1024 x 1024
// image (one megapixel, so times are per megapixel). Two baselines: the
// bytes given to glTexImage2D (or glCompressedTexImage2D) directly, and
// "split", storage made first and the bytes put into it with the
// sub-image call, which are the GL calls Assign makes (on Mesa the split
// form is the faster one). Rows:
//   - 32-bit ARGB: the image's bytes;
//   - DXT5 compressed: its blocks;
//   - DXT5 decoded on the CPU (as without S3TC): the baselines upload the
//     already decoded pixels, so the ratio is the cost of decoding on top.
// Every sample ends with glFinish, so the driver's copy counts; Assign and
// the baselines take turns, and each column is the median of its samples.
// Ratios above 1: Assign is slower.
//
//   xvfb-run -s "-screen 0 1280x1024x24" build/bin/texture_upload_bench [SAMPLES]
//
// Mesa's llvmpipe works on the CPU; run nothing else meanwhile. Absolute
// times vary between machines: compare within one run.
#include "../BenchDisplay.hpp"
#include "platform/gl/GLPlainTexture.hpp"
#include "platform/gl/GLRenderer.hpp"
#include "render/BlockDecoders.hpp"
#include "render/MemoryTexture.hpp"
#include "render/PlainTexture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <functional>
#include <random>
#include <vector>

using namespace Velk;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr int SIZE = 1024;

double Milliseconds(const std::function<void()>& work)
{
    const auto start = Clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Assign and the baselines take turns, so that all see the same state of
// the driver and the machine; the first turn warms up.
void Compare(const char* name, int samples, const std::function<void()>& assign,
             const std::function<void(bool)>& baseline)
{
    std::vector<double> assignTimes, directTimes, splitTimes;
    for (int i = -1; i < samples; ++i)
    {
        const double a = Milliseconds(assign);
        const double direct = Milliseconds([&] { baseline(false); });
        const double split = Milliseconds([&] { baseline(true); });
        if (i >= 0)
        {
            assignTimes.push_back(a);
            directTimes.push_back(direct);
            splitTimes.push_back(split);
        }
    }
    const double a = Median(assignTimes), direct = Median(directTimes), split = Median(splitTimes);
    std::printf("%-22s %9.2f %9.2f %9.2f %9.2f %9.2f\n", name, a, direct, a / direct, split,
                a / split);
}

// A fresh GL texture per sample, as Assign makes one: the image given to
// glTexImage2D directly, or (split) storage first and then the image into
// it, the calls Assign itself makes.
void UploadRaw(const void* data, bool split)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 split ? nullptr : data);
    if (split)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE, GL_BGRA, GL_UNSIGNED_BYTE, data);
    glFinish();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

void UploadCompressed(const MemoryTexture& image, bool split)
{
    const auto size = static_cast<GLsizei>(image.GetLevelSize(0));
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, SIZE, SIZE, 0, size,
                           split ? nullptr : image.GetLevelData(0));
    if (split)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, SIZE, SIZE,
                                  GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, size, image.GetLevelData(0));
    glFinish();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &name);
}

void Fill(MemoryTexture& image)
{
    std::mt19937 random(42);
    uint8_t* data = image.GetLevelData(0);
    for (uint32_t i = 0; i < image.GetLevelSize(0); ++i)
        data[i] = static_cast<uint8_t>(random());
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Bench::InstallPlatforms();
    const int samples = argc > 1 ? std::atoi(argv[1]) : 15;
    if (samples <= 0)
    {
        std::fprintf(stderr, "usage: texture_upload_bench [SAMPLES]\n");
        return 2;
    }

    Bench::OpenDisplay(64, 64, "texture_upload_bench");
    if (!GL::UseCompressedTextures())
    {
        std::fprintf(stderr, "texture_upload_bench: the GL context has no S3TC\n");
        return 1;
    }

    MemoryTexture argb(SIZE, SIZE, TEXTURE_FORMAT_ARGB8888, 1);
    MemoryTexture dxt(SIZE, SIZE, TEXTURE_FORMAT_DXT5, 1);
    Fill(argb);
    Fill(dxt);
    std::vector<uint32_t> decoded;
    DecodeLevelToArgb(dxt, 0, decoded);

    std::printf("%d x %d, median of %d samples, milliseconds per megapixel\n", SIZE, SIZE, samples);
    std::printf("%-22s %9s %9s %9s %9s %9s\n", "", "Assign", "direct", "ratio", "split", "ratio");
    {
        auto plain = PlainTexture::Create();
        Compare(
            "ARGB8888", samples, [&] { plain->Assign(argb, 0); },
            [&](bool split) { UploadRaw(argb.GetLevelData(0), split); });
        Compare(
            "DXT5 compressed", samples, [&] { plain->Assign(dxt, 0); },
            [&](bool split) { UploadCompressed(dxt, split); });
        GL::SetCompressedTexturesAllowed(false);
        Compare(
            "DXT5 decoded on CPU", samples, [&] { plain->Assign(dxt, 0); },
            [&](bool split) { UploadRaw(decoded.data(), split); });
        GL::SetCompressedTexturesAllowed(true);
    }

    Bench::CloseDisplay();
    return 0;
}
