/*
 * Converts 4:2:0 YCbCr frames into 32-bit ARGB words using integer lookup tables scaled by 8192,
 * built once on first use. Each 2 x 2 block of luma shares one Cb and Cr sample, so conversion
 * walks the frame two rows at a time. ConvertYCbCrToArgb does four blocks per SSE2 step and hands
 * the remaining blocks of each row pair to ConvertBlocksScalar, which applies the same formula. An
 * optional alpha plane gives each pixel's alpha byte.
 */
#include "media/YCbCrConverter.hpp"

#include <cstddef>
#include <emmintrin.h>

namespace Velk
{

namespace
{

// Each table holds (value - offset) x coefficient x 8192, truncated toward
// zero, for the 256 byte values.
struct ConversionTables
{
    int32_t y[256];
    int32_t crToRed[256];
    int32_t cbToGreen[256];
    int32_t crToGreen[256];
    int32_t cbToBlue[256];

    ConversionTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            // Example: y[16] is 0 and y[128] is 112 x 9535.988, truncated to 1068030.
            y[i] = static_cast<int32_t>((i - 16) * 9535.988);
            // Every chroma table is 0 at 128, so a neutral Cb and Cr adds nothing to luma.
            crToRed[i] = static_cast<int32_t>((i - 128) * 13074.932);
            cbToGreen[i] = static_cast<int32_t>((i - 128) * 3203.572);
            crToGreen[i] = static_cast<int32_t>((i - 128) * 6660.596);
            cbToBlue[i] = static_cast<int32_t>((i - 128) * 16531.956);
        }
    }
};

const ConversionTables& Tables()
{
    // A function-local static, built on the first call from any of the conversion functions.
    static const ConversionTables tables;
    return tables;
}

inline uint32_t Clamp(int32_t value)
{
    return value < 0 ? 0u : value > 255 ? 255u : static_cast<uint32_t>(value);
}

// The three chroma terms of one 2 x 2 block.
struct Chroma
{
    int32_t red;
    int32_t green;
    int32_t blue;
};

inline Chroma BlockChroma(const ConversionTables& t, uint8_t cb, uint8_t cr)
{
    // Green is the only channel that takes both chroma samples, and Pixel subtracts it from luma.
    return {t.crToRed[cr], t.cbToGreen[cb] + t.crToGreen[cr], t.cbToBlue[cb]};
}

inline uint32_t Pixel(const ConversionTables& t, uint8_t y, const Chroma& c, uint32_t alpha)
{
    // Example: y = 128 with Cb = Cr = 128 gives 1068030 >> 13 = 130 in each channel, the word
    // 0xFF828282. Sums below 0 clamp to 0.
    const int32_t luma = t.y[y];
    return alpha << 24 | Clamp((luma + c.red) >> 13) << 16 | Clamp((luma - c.green) >> 13) << 8 |
           Clamp((luma + c.blue) >> 13);
}

inline uint8_t AlphaOf(uint8_t luma)
{
    // Example: luma 31 gives alpha 0 and luma 32 gives 32; values above 31 pass through unchanged.
    return luma < 32 ? 0 : luma;
}

inline uint32_t* Row(uint32_t* pixels, int pitch, int row)
{
    // Pitch counts bytes, which can differ from width x 4, so the row is found by byte arithmetic.
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                       static_cast<std::ptrdiff_t>(pitch) * row);
}

// Blocks [firstBlock, lastBlock) of the row pair starting at `row`, by the
// formula.
void ConvertBlocksScalar(const ConversionTables& t, const YCbCrFrame& frame,
                         const YCbCrPlane* alpha, uint32_t* out0, uint32_t* out1, int row,
                         int firstBlock, int lastBlock)
{
    const uint8_t* y0 = frame.y.data + static_cast<std::ptrdiff_t>(frame.y.stride) * row;
    const uint8_t* y1 = y0 + frame.y.stride;
    // One chroma row serves two luma rows, hence row / 2; block n uses chroma column n for pixel
    // columns 2n and 2n + 1.
    const uint8_t* cb = frame.cb.data + static_cast<std::ptrdiff_t>(frame.cb.stride) * (row / 2);
    const uint8_t* cr = frame.cr.data + static_cast<std::ptrdiff_t>(frame.cr.stride) * (row / 2);
    const uint8_t* a0 =
        alpha ? alpha->data + static_cast<std::ptrdiff_t>(alpha->stride) * row : nullptr;
    const uint8_t* a1 = alpha ? a0 + alpha->stride : nullptr;
    for (int block = firstBlock; block < lastBlock; ++block)
    {
        const int x = block * 2;
        uint32_t alphas[4] = {255, 255, 255, 255};
        if (alpha)
        {
            alphas[0] = AlphaOf(a0[x]);
            alphas[1] = AlphaOf(a0[x + 1]);
            alphas[2] = AlphaOf(a1[x]);
            alphas[3] = AlphaOf(a1[x + 1]);
            // A block whose four alpha values are all 0 is written as four zero words and its
            // colour is skipped.
            if ((alphas[0] | alphas[1] | alphas[2] | alphas[3]) == 0)
            {
                out0[x] = out0[x + 1] = out1[x] = out1[x + 1] = 0;
                continue;
            }
        }
        const Chroma c = BlockChroma(t, cb[block], cr[block]);
        out0[x] = Pixel(t, y0[x], c, alphas[0]);
        out0[x + 1] = Pixel(t, y0[x + 1], c, alphas[1]);
        out1[x] = Pixel(t, y1[x], c, alphas[2]);
        out1[x + 1] = Pixel(t, y1[x + 1], c, alphas[3]);
    }
}

// Red, green and blue words of four pixels, packed into four ARGB words
// with the given alpha bytes (in the low byte of each 32-bit lane). The sums
// stay far inside 16 bits after the shift, so the two saturating packs are
// exactly the clamp to 0..255.
inline __m128i PackPixels(__m128i luma, __m128i red, __m128i green, __m128i blue, __m128i alpha)
{
    const __m128i r = _mm_srai_epi32(_mm_add_epi32(luma, red), 13);
    const __m128i g = _mm_srai_epi32(_mm_sub_epi32(luma, green), 13);
    const __m128i b = _mm_srai_epi32(_mm_add_epi32(luma, blue), 13);
    // Bytes b0 g0 r0 a0 ...: 16-bit lanes (b, g) and (r, a), then bytes.
    const __m128i bg = _mm_packs_epi32(b, g);     // b0..b3 g0..g3
    // Alpha lanes hold 0..255, so the packs carry them through unchanged.
    const __m128i ra = _mm_packs_epi32(r, alpha); // r0..r3 a0..a3
    const __m128i bgBytes = _mm_packus_epi16(bg, bg);
    const __m128i raBytes = _mm_packus_epi16(ra, ra);
    // bgBytes: b0 b1 b2 b3 g0 g1 g2 g3 (twice); interleave b with g, r with a.
    const __m128i bgPairs = _mm_unpacklo_epi8(bgBytes, _mm_srli_si128(bgBytes, 4));
    const __m128i raPairs = _mm_unpacklo_epi8(raBytes, _mm_srli_si128(raBytes, 4));
    // Interleaving 16-bit pairs gives bytes b g r a for each pixel, the little-endian word a << 24
    // | r << 16 | g << 8 | b that Pixel builds.
    return _mm_unpacklo_epi16(bgPairs, raPairs);
}

inline __m128i Set4(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // Lanes in memory order: the first argument lands in the lowest lane.
    return _mm_setr_epi32(a, b, c, d);
}

} // namespace

uint32_t ConvertYCbCrPixel(uint8_t y, uint8_t cb, uint8_t cr)
{
    const ConversionTables& t = Tables();
    // One fully opaque pixel from a single chroma sample.
    return Pixel(t, y, BlockChroma(t, cb, cr), 255);
}

void ConvertYCbCrToArgbScalar(const YCbCrFrame& frame, const YCbCrPlane* alpha, uint32_t* pixels,
                              int pitch)
{
    const ConversionTables& t = Tables();
    // An odd last column and an odd last row are not written: blocks is width / 2 and the loop
    // needs two rows. For width 7, columns 0 to 5 are filled.
    const int blocks = frame.width / 2;
    // Row pairs go through ConvertBlocksScalar with no SSE2 step.
    for (int row = 0; row + 1 < frame.height; row += 2)
        ConvertBlocksScalar(t, frame, alpha, Row(pixels, pitch, row), Row(pixels, pitch, row + 1),
                            row, 0, blocks);
}

void ConvertYCbCrToArgb(const YCbCrFrame& frame, const YCbCrPlane* alpha, uint32_t* pixels,
                        int pitch)
{
    const ConversionTables& t = Tables();
    const int blocks = frame.width / 2;
    // Four blocks (eight pixels of two rows) per step.
    const int vectorBlocks = blocks & ~3;
    const __m128i opaque = _mm_set1_epi32(255);
    // A saturating subtract of 31 gives 0 exactly for bytes 0..31, the same cut as AlphaOf.
    const __m128i below32 = _mm_set1_epi8(31);
    const __m128i zero = _mm_setzero_si128();
    for (int row = 0; row + 1 < frame.height; row += 2)
    {
        uint32_t* out0 = Row(pixels, pitch, row);
        uint32_t* out1 = Row(pixels, pitch, row + 1);
        const uint8_t* y0 = frame.y.data + static_cast<std::ptrdiff_t>(frame.y.stride) * row;
        const uint8_t* y1 = y0 + frame.y.stride;
        const uint8_t* cb =
            frame.cb.data + static_cast<std::ptrdiff_t>(frame.cb.stride) * (row / 2);
        const uint8_t* cr =
            frame.cr.data + static_cast<std::ptrdiff_t>(frame.cr.stride) * (row / 2);
        const uint8_t* a0 =
            alpha ? alpha->data + static_cast<std::ptrdiff_t>(alpha->stride) * row : nullptr;
        const uint8_t* a1 = alpha ? a0 + alpha->stride : nullptr;
        for (int block = 0; block < vectorBlocks; block += 4)
        {
            const int x = block * 2;
            const Chroma c0 = BlockChroma(t, cb[block], cr[block]);
            const Chroma c1 = BlockChroma(t, cb[block + 1], cr[block + 1]);
            const Chroma c2 = BlockChroma(t, cb[block + 2], cr[block + 2]);
            const Chroma c3 = BlockChroma(t, cb[block + 3], cr[block + 3]);
            // Pixels 0-3 take blocks 0 and 1, pixels 4-7 blocks 2 and 3.
            const __m128i redLo = Set4(c0.red, c0.red, c1.red, c1.red);
            const __m128i redHi = Set4(c2.red, c2.red, c3.red, c3.red);
            const __m128i greenLo = Set4(c0.green, c0.green, c1.green, c1.green);
            const __m128i greenHi = Set4(c2.green, c2.green, c3.green, c3.green);
            const __m128i blueLo = Set4(c0.blue, c0.blue, c1.blue, c1.blue);
            const __m128i blueHi = Set4(c2.blue, c2.blue, c3.blue, c3.blue);

            __m128i alpha0Lo = opaque, alpha0Hi = opaque, alpha1Lo = opaque, alpha1Hi = opaque;
            __m128i clearLo = zero, clearHi = zero;
            if (alpha)
            {
                // Eight alpha bytes of each row; below 32 becomes 0.
                __m128i r0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a0 + x));
                __m128i r1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a1 + x));
                // Bytes equal to 0 after the subtract give an all-ones compare mask, and andnot
                // then clears those alpha bytes.
                r0 = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(r0, below32), zero), r0);
                r1 = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_subs_epu8(r1, below32), zero), r1);
                // A block is the 16-bit lane of its two columns, both rows ORed.
                const __m128i blockClear = _mm_cmpeq_epi16(_mm_or_si128(r0, r1), zero);
                // Doubling each 16-bit block mask gives one 32-bit mask per block; the next two
                // unpacks give one per pixel, two pixels per block.
                const __m128i perBlock = _mm_unpacklo_epi16(blockClear, blockClear);
                clearLo = _mm_unpacklo_epi32(perBlock, perBlock);
                clearHi = _mm_unpackhi_epi32(perBlock, perBlock);
                // Zero-extending bytes to 16 and then 32 bits puts each alpha value in the low
                // byte of its lane, as PackPixels expects.
                const __m128i w0 = _mm_unpacklo_epi8(r0, zero);
                const __m128i w1 = _mm_unpacklo_epi8(r1, zero);
                alpha0Lo = _mm_unpacklo_epi16(w0, zero);
                alpha0Hi = _mm_unpackhi_epi16(w0, zero);
                alpha1Lo = _mm_unpacklo_epi16(w1, zero);
                alpha1Hi = _mm_unpackhi_epi16(w1, zero);
            }
            const __m128i luma0Lo =
                Set4(t.y[y0[x]], t.y[y0[x + 1]], t.y[y0[x + 2]], t.y[y0[x + 3]]);
            const __m128i luma0Hi =
                Set4(t.y[y0[x + 4]], t.y[y0[x + 5]], t.y[y0[x + 6]], t.y[y0[x + 7]]);
            const __m128i luma1Lo =
                Set4(t.y[y1[x]], t.y[y1[x + 1]], t.y[y1[x + 2]], t.y[y1[x + 3]]);
            const __m128i luma1Hi =
                Set4(t.y[y1[x + 4]], t.y[y1[x + 5]], t.y[y1[x + 6]], t.y[y1[x + 7]]);
            const __m128i p0Lo = PackPixels(luma0Lo, redLo, greenLo, blueLo, alpha0Lo);
            const __m128i p0Hi = PackPixels(luma0Hi, redHi, greenHi, blueHi, alpha0Hi);
            const __m128i p1Lo = PackPixels(luma1Lo, redLo, greenLo, blueLo, alpha1Lo);
            const __m128i p1Hi = PackPixels(luma1Hi, redHi, greenHi, blueHi, alpha1Hi);
            // Pixels of fully transparent blocks become 0, as in the scalar path.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out0 + x), _mm_andnot_si128(clearLo, p0Lo));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out0 + x + 4),
                             _mm_andnot_si128(clearHi, p0Hi));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + x), _mm_andnot_si128(clearLo, p1Lo));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out1 + x + 4),
                             _mm_andnot_si128(clearHi, p1Hi));
        }
        // Blocks from vectorBlocks to blocks, at most three, are finished one at a time.
        ConvertBlocksScalar(t, frame, alpha, out0, out1, row, vectorBlocks, blocks);
    }
}

} // namespace Velk
