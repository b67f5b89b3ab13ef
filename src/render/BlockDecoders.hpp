// Readers of the block-compressed pixel formats: S3TC (DXT1, DXT3, DXT5) and
// PowerVR's PVRTC (2 and 4 bits per pixel). Colours come out as 32-bit ARGB
// (0xAARRGGBB).
//
// PVRTC follows the published decompression: two low-resolution colour images
// (one colour pair per block) bilinearly upscaled, with the block centres as
// sample points and wrapping at the edges, mixed per pixel by the block's
// modulation data; blocks are stored in twiddled (Morton) order. PVRTC images
// without alpha (formats 8 and 10) read as opaque.
#pragma once

#include <cstdint>
#include <vector>

namespace Velk
{

class MemoryTexture;

// One pixel of the uncompressed formats 0 to 3 from its stored bytes.
uint32_t ReadPlainPixel(int format, const uint8_t* pixel);

// The 16 pixels of one 4 x 4 block (row by row) of format 5, 6 or 7.
void DecodeDxtBlock(int format, const uint8_t* block, uint32_t pixels[16]);

// One pixel of level 0 of a DXT image; the allocated size must be a multiple
// of 4 and the pixel inside it (panics otherwise).
uint32_t GetPixelFromDXTImage(const MemoryTexture& texture, int x, int y);

// One pixel of level 0 of a PVRTC image, inside the level's storage.
uint32_t GetPixelFromPVRTCImage(const MemoryTexture& texture, int x, int y);

// A whole PVRTC level of width x height storage pixels (powers of two, at
// least 16 x 8 for 2 bpp and 8 x 8 for 4 bpp) into out, row by row.
void DecodePvrtcLevel(const uint8_t* data, int width, int height, bool twoBitsPerPixel,
                      bool hasAlpha, uint32_t* out);

// The level's storage (GetLevelWidth x GetLevelHeight pixels, row by row) as
// 32-bit ARGB, for any format but the reserved tiled one. For device textures
// that cannot take the level's own format.
void DecodeLevelToArgb(const MemoryTexture& texture, int level, std::vector<uint32_t>& out);

} // namespace Velk
