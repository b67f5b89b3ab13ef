// Image files into memory textures. Three kinds, chosen by the file's
// extension: PNG (through libpng), DDS (DXT1/3/5, 32-bit and 16-bit 4-4-4-4
// pixels, mip levels) and PVR version 2 (16/32-bit, 24-bit and 5-6-5 pixels,
// PVRTC, mip levels, an optional hit mask after the pixel data).
//
// Files are read through the bundle system. Every malformed, truncated or
// unsupported file ends in a panic naming what is wrong; a missing file is
// the caller's concern (FindImageFile first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velk
{

class MemoryTexture;
class Stream;

enum ImageKind
{
    IMAGE_KIND_UNKNOWN = 0,
    IMAGE_KIND_PNG = 1,
    IMAGE_KIND_DDS = 2,
    IMAGE_KIND_PVR = 3,
};

// From the file name's extension, compared whole and ignoring ASCII case.
int GetImageKind(const std::string& fileName);

// The first of key + ".dds", ".pvr", ".png" that is a file of the bundle
// system; false when none is.
bool FindImageFile(const std::string& key, std::string& fileName);

void LoadFromFile(MemoryTexture& texture, const std::string& fileName);
// Reads the whole stream and decodes it as an image of the given kind.
void LoadFromStream(MemoryTexture& texture, Stream& stream, int kind);

// The decoders over bytes in memory.
void DecodeImage(MemoryTexture& texture, const uint8_t* data, size_t size, int kind);
void DecodePng(MemoryTexture& texture, const uint8_t* data, size_t size);
void DecodeDds(MemoryTexture& texture, const uint8_t* data, size_t size);
void DecodePvr(MemoryTexture& texture, const uint8_t* data, size_t size);

} // namespace Velk
