// Conversion of decoded Y'CbCr 4:2:0 frames into 32-bit ARGB words
// (0xAARRGGBB), with ITU-R BT.601 video-range coefficients in fixed point
// scaled by 8192, and an optional alpha plane taken from the luma of a
// companion movie (values below 32 count as 0; a 2 x 2 block whose four alphas
// are all 0 is written as transparent black).
//
// ConvertYCbCrToArgb is the one used for playback (SSE2, eight pixels of two
// rows at a time); ConvertYCbCrToArgbScalar is the plain formula, kept as the
// reference the fast one must match bit for bit. Both convert whole rows in
// pairs; a frame of odd height or width is converted as far as its full
// 2 x 2 blocks go.
#pragma once

#include <cstdint>

namespace Velk
{

struct YCbCrPlane
{
    const uint8_t* data = nullptr;
    // Bytes from one row to the next.
    int stride = 0;
};

struct YCbCrFrame
{
    int width = 0;
    int height = 0;
    // Luma at full size; chroma at half size in both directions.
    YCbCrPlane y;
    YCbCrPlane cb;
    YCbCrPlane cr;
};

// `alpha` is a luma plane of the frame's size, or null for opaque pixels;
// `pitch` is in bytes.
void ConvertYCbCrToArgb(const YCbCrFrame& frame, const YCbCrPlane* alpha, uint32_t* pixels,
                        int pitch);
void ConvertYCbCrToArgbScalar(const YCbCrFrame& frame, const YCbCrPlane* alpha, uint32_t* pixels,
                              int pitch);

// One opaque pixel by the formula.
uint32_t ConvertYCbCrPixel(uint8_t y, uint8_t cb, uint8_t cr);

} // namespace Velk
