// Image decoding, per megapixel, against copying the decoded image's bytes
// (memcpy of width x height x 4 bytes, measured in the same run).
//
// 1. PNG: a 1024 x 1024 RGBA picture (gradients with noise), decoded whole
//    into a memory texture with libpng.
// 2. DDS: 1024 x 1024 DXT1 and DXT5 files loaded (header and copy), then
//    their top level decoded on the CPU to 32-bit ARGB, as a device without
//    S3TC support needs.
// 3. PVR: 1024 x 1024 PVRTC at 4 and 2 bits per pixel, loaded and decoded on
//    the CPU to 32-bit ARGB (PVRTC is always decoded on the CPU).
//
// Block contents are pseudo-random, which exercises every block mode.
// Usage: image_decode_bench [REPEATS]
#include "platform/posix/PosixPlatform.hpp"
#include "render/BlockDecoders.hpp"
#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"

#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

using namespace Velk;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int kSize = 1024;
constexpr double kMegapixels = kSize * kSize / 1e6;

uint32_t NextRandom(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state;
}

// The best of `repeats` runs, in milliseconds.
double Measure(int repeats, const std::function<void()>& run)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i)
    {
        Clock::time_point start = Clock::now();
        run();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

Bytes MakePng()
{
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    uint32_t state = 1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            uint32_t noise = NextRandom(state) >> 28;
            p[0] = uint8_t(x / 4 + noise);
            p[1] = uint8_t(y / 4 + noise);
            p[2] = uint8_t((x + y) / 8);
            p[3] = uint8_t(255 - (x ^ y) / 8);
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSize;
    image.height = kSize;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
    {
        std::fprintf(stderr, "image_decode_bench: cannot encode the PNG\n");
        std::exit(1);
    }
    png.resize(size);
    return png;
}

void PutWord(Bytes& bytes, size_t index, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[index * 4 + i] = uint8_t(value >> (8 * i));
}

Bytes RandomBytes(size_t count, uint32_t seed)
{
    Bytes bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(NextRandom(seed) >> 24);
    return bytes;
}

Bytes MakeDds(uint32_t fourCC, size_t payload)
{
    Bytes file(128, 0);
    PutWord(file, 0, 0x20534444);
    PutWord(file, 1, 124);
    PutWord(file, 3, kSize);
    PutWord(file, 4, kSize);
    PutWord(file, 20, 0x4);
    PutWord(file, 21, fourCC);
    Bytes data = RandomBytes(payload, fourCC);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes MakePvr(uint32_t pixelType, size_t payload)
{
    Bytes file(52, 0);
    PutWord(file, 0, 52);
    PutWord(file, 1, kSize);
    PutWord(file, 2, kSize);
    PutWord(file, 4, pixelType | 0x200);
    PutWord(file, 10, 1);
    PutWord(file, 11, 0x21525650);
    PutWord(file, 12, 1);
    Bytes data = RandomBytes(payload, pixelType);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Posix::InstallPlatform();
    int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    Bytes source(size_t(kSize) * kSize * 4, 7), target(source.size());
    double baseline = Measure(repeats * 4,
                              [&]
                              {
                                  std::memcpy(target.data(), source.data(), source.size());
                                  asm volatile("" : : "r"(target.data()) : "memory");
                              });

    struct Case
    {
        const char* name;
        Bytes file;
        int kind;
        bool cpuDecode;
    };
    Case cases[] = {
        {"PNG RGBA", MakePng(), IMAGE_KIND_PNG, false},
        {"DDS DXT1", MakeDds(0x31545844, kSize * kSize / 2), IMAGE_KIND_DDS, true},
        {"DDS DXT5", MakeDds(0x35545844, kSize * kSize), IMAGE_KIND_DDS, true},
        {"PVR PVRTC 4 bpp", MakePvr(25, kSize * kSize / 2), IMAGE_KIND_PVR, true},
        {"PVR PVRTC 2 bpp", MakePvr(24, kSize * kSize / 4), IMAGE_KIND_PVR, true},
    };

    std::printf("image_decode_bench: %d x %d, best of %d runs\n", kSize, kSize, repeats);
    std::printf("baseline memcpy of the 32-bit image: %.3f ms per megapixel\n\n",
                baseline / kMegapixels);
    std::printf("%-18s %10s %9s %14s %9s\n", "", "load ms/MP", "x memcpy", "CPU decode ms/MP",
                "x memcpy");
    for (Case& c : cases)
    {
        MemoryTexture texture;
        double load =
            Measure(repeats, [&] { DecodeImage(texture, c.file.data(), c.file.size(), c.kind); });
        std::printf("%-18s %10.3f %9.1f", c.name, load / kMegapixels, load / baseline);
        if (c.cpuDecode)
        {
            std::vector<uint32_t> argb;
            double decode = Measure(repeats, [&] { DecodeLevelToArgb(texture, 0, argb); });
            std::printf(" %16.3f %9.1f", decode / kMegapixels, decode / baseline);
        }
        std::printf("\n");
    }
    return 0;
}
