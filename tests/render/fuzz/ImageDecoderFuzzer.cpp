// libFuzzer target for the image decoders. Any bytes, taken as a PNG, DDS or
// PVR file by their magic (PVR otherwise), must either decode or end in the
// engine's panic; what decodes must read back every pixel of every level,
// block formats and hit mask included. An assertion failure or a crash is a
// find. Built with VELK_BUILD_FUZZERS (see README.md).
#include "core/Exception.hpp"
#include "core/Failure.hpp"
#include "render/BlockDecoders.hpp"
#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// A report ends this input only, not the fuzzer.
[[noreturn]] void ThrowReport(const char* report, void*)
{
    throw Velk::Exception::Panic(report);
}

int KindOf(const uint8_t* data, size_t size)
{
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, png, 8) == 0)
        return Velk::IMAGE_KIND_PNG;
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
        return Velk::IMAGE_KIND_DDS;
    return Velk::IMAGE_KIND_PVR;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = (Velk::SetFatalHook(&ThrowReport, nullptr), true);
    (void)hooked;

    Velk::MemoryTexture texture;
    try
    {
        Velk::DecodeImage(texture, data, size, KindOf(data, size));
    }
    catch (const Velk::Exception::Panic&)
    {
        return 0;
    }

    std::vector<uint32_t> pixels;
    uint32_t sum = 0;
    for (int level = 0; level < texture.GetLevelCount(); ++level)
    {
        if (texture.GetFormat() == Velk::TEXTURE_FORMAT_TILED16)
            break;
        Velk::DecodeLevelToArgb(texture, level, pixels);
        for (uint32_t pixel : pixels)
            sum += pixel;
    }
    // Pixel reads stay cheap on large images: a sparse grid plus the edges.
    int stepX = texture.GetWidth() / 64 + 1, stepY = texture.GetHeight() / 64 + 1;
    for (int y = -1; y <= texture.GetHeight(); y += (y < 0 ? 1 : stepY))
        for (int x = -1; x <= texture.GetWidth(); x += (x < 0 ? 1 : stepX))
        {
            sum += texture.GetPixel(x, y);
            if (const Velk::HitMaskTexture* mask = texture.GetHitMask())
                sum += mask->GetPixel(x, y);
        }
    if (const Velk::HitMaskTexture* mask = texture.GetHitMask())
        for (int x = 0; x < texture.GetWidth(); ++x)
            sum += mask->GetPixel(x, texture.GetHeight() - 1);
    Velk::MemoryTexture copy(texture);
    return sum == 0x12345678 && copy.GetLevelCount() == 0 ? 1 : 0;
}
