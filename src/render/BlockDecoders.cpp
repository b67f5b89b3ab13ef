/*
 * Decodes texture pixels into 32-bit ARGB. Plain formats are read pixel by pixel and DXT by 4 x 4
 * blocks of 8 or 16 bytes. PVRTC is read by unpacking 64-bit blocks into two colours and
 * modulation bits, then blending the colours of the four nearest blocks for each pixel. The
 * single-pixel readers decode only the needed block (DXT) or the four surrounding blocks straight
 * from twiddled storage. DecodeLevelToArgb walks a whole level, and for PVRTC it unpacks every
 * block once and computes every pixel's modulation weight before blending block by block.
 */
#include "render/BlockDecoders.hpp"

#include "core/Failure.hpp"
#include "render/MemoryTexture.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

// Little-endian, whatever the host's byte order.
uint32_t ReadWord16(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}

uint32_t ReadWord32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Each component must be 0..255; a larger value would spill into the next byte.
    return a << 24 | r << 16 | g << 8 | b;
}

// ---- S3TC -----------------------------------------------------------------

// The four colours of a colour block; DXT3 and DXT5 always use four colours.
void DecodeColourBlock(const uint8_t* block, bool allowThreeColours, uint32_t pixels[16])
{
    // Layout: two RGB565 endpoints in bytes 0-3, then sixteen 2-bit indices.
    uint32_t c0 = ReadWord16(block);
    uint32_t c1 = ReadWord16(block + 2);
    uint32_t indices = ReadWord32(block + 4);

    int r[4], g[4], b[4];
    uint32_t a[4] = {255, 255, 255, 255};
    r[0] = int((c0 >> 11) & 31), g[0] = int((c0 >> 5) & 63), b[0] = int(c0 & 31);
    r[1] = int((c1 >> 11) & 31), g[1] = int((c1 >> 5) & 63), b[1] = int(c1 & 31);
    for (int i = 0; i < 2; ++i)
    {
        // Bit replication widens 5 and 6 bits to 8: 31 becomes 255, 16 becomes 132.
        r[i] = r[i] << 3 | r[i] >> 2;
        g[i] = g[i] << 2 | g[i] >> 4;
        b[i] = b[i] << 3 | b[i] >> 2;
    }
    // The raw 16-bit endpoints are compared; in DXT1, c0 <= c1 (equal endpoints included) selects
    // the midpoint plus transparent black.
    if (c0 > c1 || !allowThreeColours)
    {
        // Integer division truncates: endpoints 255 and 0 give 170 and 85.
        r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
    }
    else
    {
        r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
        r[3] = g[3] = b[3] = 0;
        a[3] = 0;
    }
    for (int i = 0; i < 16; ++i)
    {
        // Pixel i uses bits 2i and 2i+1, so pixel 0 is top-left and row y starts at i = 4y.
        int c = int(indices >> (2 * i)) & 3;
        pixels[i] = MakeArgb(a[c], uint32_t(r[c]), uint32_t(g[c]), uint32_t(b[c]));
    }
}

// ---- PVRTC ----------------------------------------------------------------

// A block's colour at 5 bits per colour channel and 4 bits of alpha.
struct PvrtcColour
{
    int r, g, b, a;
};

PvrtcColour UnpackColourA(uint32_t data)
{
    // Blue has 4 stored bits (1-4), and its top bit is repeated as the fifth; bit 0 belongs to the
    // mode flag.
    if (data & 0x8000) // opaque, RGB 5-5-4
        return {int(data >> 10) & 31, int(data >> 5) & 31,
                int((data & 0x1E) | ((data & 0x1E) >> 4)), 15};
    // translucent, ARGB 3-4-4-3
    int r = int(data >> 8) & 15, g = int(data >> 4) & 15, b = int(data >> 1) & 7;
    // Blue widens from 3 bits to 5 and red and green from 4 to 5; alpha's 3 bits (12-14) become an
    // even 4-bit value, 14 at most.
    return {r << 1 | r >> 3, g << 1 | g >> 3, b << 2 | b >> 1, int(data >> 11) & 14};
}

PvrtcColour UnpackColourB(uint32_t data)
{
    // Colour B is the upper half-word of the colour word.
    if (data & 0x80000000) // opaque, RGB 5-5-5
        return {int(data >> 26) & 31, int(data >> 21) & 31, int(data >> 16) & 31, 15};
    // translucent, ARGB 3-4-4-4
    int r = int(data >> 24) & 15, g = int(data >> 20) & 15, b = int(data >> 16) & 15;
    // Alpha's bits 28-30 become an even value, 14 at most, as for colour A.
    return {r << 1 | r >> 3, g << 1 | g >> 3, b << 1 | b >> 3, int(data >> 27) & 14};
}

// One 64-bit block, unpacked. For 2 bpp, mode 0 is one modulation bit per
// pixel and modes 1, 2, 3 store two bits for every other pixel (checkerboard)
// and take the rest from the neighbours (both axes, horizontal, vertical).
// For 4 bpp, mode 1 is the punch-through mode.
struct PvrtcBlock
{
    PvrtcColour a, b;
    uint32_t modulation;
    int mode;
};

PvrtcBlock UnpackPvrtcBlock(const uint8_t* bytes, bool twoBitsPerPixel)
{
    // The modulation word comes first and the colour word second; bit 0 of the colour word is the
    // mode flag.
    uint32_t modulation = ReadWord32(bytes);
    uint32_t colours = ReadWord32(bytes + 4);
    PvrtcBlock block{UnpackColourA(colours), UnpackColourB(colours), modulation, int(colours & 1)};
    if (twoBitsPerPixel && block.mode)
    {
        // The first stored pixel's low bit says whether one axis only is
        // interpolated; the centre pixel's low bit (bit 20) then picks the
        // axis. Both give up their low bit, which copies their high bit.
        if (modulation & 1)
        {
            block.mode = (modulation & (1u << 20)) ? 3 : 2;
            modulation = (modulation & ~(1u << 20)) | ((modulation >> 1) & (1u << 20));
        }
        // Example: stored bits 10 at pixel 0 become 11 (weight 8), so that pixel can only take
        // weight 0 or 8.
        modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
        block.modulation = modulation;
    }
    return block;
}

// The position of block (x, y) in twiddled order: the bits of the two
// coordinates interleaved, y in the even bits and x in the odd ones, up to the
// smaller dimension; the larger dimension's remaining bits go above.
uint32_t TwiddleBlockIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    // Example: 4 x 2 blocks give one interleaved bit; block (3, 1) gets index 3 from the low bits,
    // and x's remaining bit 1 goes above, for index 7.
    uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t index = 0;
    int shift = 0;
    for (uint32_t bit = 1; bit < minimum; bit <<= 1, ++shift)
    {
        if (y & bit)
            index |= 1u << (2 * shift);
        if (x & bit)
            index |= 1u << (2 * shift + 1);
    }
    // The remaining high bits come from the coordinate of the wider dimension (y on a tie).
    uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return index | rest << (2 * shift);
}

// Reads blocks straight from the twiddled data.
struct TwiddledBlocks
{
    const uint8_t* data;
    int blocksX, blocksY;
    bool twoBitsPerPixel;

    PvrtcBlock At(int x, int y) const
    {
        uint32_t index =
            TwiddleBlockIndex(uint32_t(x), uint32_t(y), uint32_t(blocksX), uint32_t(blocksY));
        // Each block is 8 bytes.
        return UnpackPvrtcBlock(data + size_t(index) * 8, twoBitsPerPixel);
    }
};

// Blocks unpacked once, row by row, for whole levels.
struct UnpackedBlocks
{
    std::vector<PvrtcBlock> blocks;
    int blocksX, blocksY;
    bool twoBitsPerPixel;

    // Row-major, as DecodePvrtcLevel fills it.
    const PvrtcBlock& At(int x, int y) const { return blocks[size_t(y) * blocksX + x]; }
};

struct PvrtcImage
{
    int width, height;
    // 8 x 4 pixels per block at 2 bpp and 4 x 4 at 4 bpp.
    int blockWidth, blockHeight;
    bool twoBitsPerPixel;
    bool hasAlpha;
};

// The weights, out of 8, of the 2-bit modulation values 0 to 3.
constexpr int storedWeights[4] = {0, 3, 5, 8};

// The modulation weight (of 8) of a pixel that holds its own value.
template <typename Blocks>
int StoredModulation(const Blocks& blocks, int x, int y)
{
    const PvrtcBlock& block = blocks.At(x / 8, y / 4);
    int localX = x & 7, localY = y & 3;
    if (block.mode == 0)
        return (block.modulation >> (localY * 8 + localX)) & 1 ? 8 : 0;
    // The other modes keep one 2-bit slot per pair of horizontal neighbours; because the block
    // width is even, only the pixel whose global x + y is even reads it.
    return storedWeights[(block.modulation >> (2 * (localY * 4 + localX / 2))) & 3];
}

// The modulation weight (of 8) of pixel (x, y); 14 stands for 4 with the
// alpha punched through.
template <typename Blocks>
int Modulation(const Blocks& blocks, const PvrtcImage& image, int x, int y)
{
    if (!image.twoBitsPerPixel)
    {
        const PvrtcBlock& block = blocks.At(x / 4, y / 4);
        // At 4 bpp each pixel has its own 2 bits at bit 2 * (localY * 4 + localX).
        int value = int(block.modulation >> (2 * ((y & 3) * 4 + (x & 3)))) & 3;
        // Value 1 weighs 4, and value 2 weighs 4 flagged as punched through.
        static constexpr int punchThroughWeights[4] = {0, 4, 14, 8};
        return block.mode ? punchThroughWeights[value] : storedWeights[value];
    }
    const PvrtcBlock& block = blocks.At(x / 8, y / 4);
    if (block.mode == 0 || ((x ^ y) & 1) == 0)
        return StoredModulation(blocks, x, y);
    // Neighbours wrap around the image; the image's sides are even, so the
    // neighbours of a pixel without a value of its own all hold theirs.
    int left = StoredModulation(blocks, (x + image.width - 1) % image.width, y);
    int right = StoredModulation(blocks, (x + 1) % image.width, y);
    int up = StoredModulation(blocks, x, (y + image.height - 1) % image.height);
    int down = StoredModulation(blocks, x, (y + 1) % image.height);
    // Example: neighbours 0, 8, 8, 8 give (24 + 2) / 4 = 6.
    if (block.mode == 1)
        return (left + right + up + down + 2) / 4;
    // Mode 2 averages left and right only, mode 3 up and down only; 0 and 8 give 4.
    if (block.mode == 2)
        return (left + right + 1) / 2;
    return (up + down + 1) / 2;
}

// The pixel at offset (dx, dy) from the centre of block p, between the centres
// of p, q (right of p), r (below p) and s, with its modulation weight.
uint32_t BlendPvrtcPixel(const PvrtcImage& image, const PvrtcBlock& p, const PvrtcBlock& q,
                         const PvrtcBlock& r, const PvrtcBlock& s, int dx, int dy, int weight)
{
    // Bilinear weights; at 4 bpp, dx = 1 and dy = 2 give 6, 2, 6, 2, which sum to 16.
    int w00 = (image.blockWidth - dx) * (image.blockHeight - dy);
    int w10 = dx * (image.blockHeight - dy);
    int w01 = (image.blockWidth - dx) * dy;
    int w11 = dx * dy;
    // The weights add up to 16 (4 bpp) or 32 (2 bpp); widening 5 and 4 bits
    // to 8 by bit replication folds into two shifts.
    int shift = image.twoBitsPerPixel ? 1 : 0;
    // At 4 bpp a 5-bit channel of 31 sums to 496: 496 >> 6 is 7 and 496 >> 1 is 248, giving 255. A
    // 4-bit alpha of 15 sums to 240 and gives 15 + 240 = 255.
    auto colour = [&](int sum) { return (sum >> (6 + shift)) + (sum >> (1 + shift)); };
    auto alpha = [&](int sum) { return (sum >> (4 + shift)) + (sum >> shift); };
    int a[4] = {alpha(p.a.a * w00 + q.a.a * w10 + r.a.a * w01 + s.a.a * w11),
                colour(p.a.r * w00 + q.a.r * w10 + r.a.r * w01 + s.a.r * w11),
                colour(p.a.g * w00 + q.a.g * w10 + r.a.g * w01 + s.a.g * w11),
                colour(p.a.b * w00 + q.a.b * w10 + r.a.b * w01 + s.a.b * w11)};
    int b[4] = {alpha(p.b.a * w00 + q.b.a * w10 + r.b.a * w01 + s.b.a * w11),
                colour(p.b.r * w00 + q.b.r * w10 + r.b.r * w01 + s.b.r * w11),
                colour(p.b.g * w00 + q.b.g * w10 + r.b.g * w01 + s.b.g * w11),
                colour(p.b.b * w00 + q.b.b * w10 + r.b.b * w01 + s.b.b * w11)};

    // Only the punch-through value 14 exceeds 10; subtracting 10 restores its weight 4.
    bool punchThrough = weight > 10;
    if (punchThrough)
        weight -= 10;
    int out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = (a[i] * (8 - weight) + b[i] * weight) / 8;
    if (punchThrough)
        out[0] = 0;
    if (!image.hasAlpha)
        out[0] = 255;
    return MakeArgb(uint32_t(out[0]), uint32_t(out[1]), uint32_t(out[2]), uint32_t(out[3]));
}

template <typename Blocks>
uint32_t DecodePvrtcPixel(const Blocks& blocks, const PvrtcImage& image, int x, int y)
{
    // The four blocks whose centres surround the pixel.
    int shiftedX = (x - image.blockWidth / 2 + image.width) % image.width;
    int shiftedY = (y - image.blockHeight / 2 + image.height) % image.height;
    int x0 = shiftedX / image.blockWidth, y0 = shiftedY / image.blockHeight;
    int x1 = (x0 + 1) % blocks.blocksX, y1 = (y0 + 1) % blocks.blocksY;
    return BlendPvrtcPixel(image, blocks.At(x0, y0), blocks.At(x1, y0), blocks.At(x0, y1),
                           blocks.At(x1, y1), shiftedX % image.blockWidth,
                           shiftedY % image.blockHeight, Modulation(blocks, image, x, y));
}

PvrtcImage MakePvrtcImage(int width, int height, bool twoBitsPerPixel, bool hasAlpha)
{
    return {width, height, twoBitsPerPixel ? 8 : 4, 4, twoBitsPerPixel, hasAlpha};
}

bool IsTwoBitPvrtc(int format)
{
    return format == TEXTURE_FORMAT_PVRTC2 || format == TEXTURE_FORMAT_PVRTC2_ALPHA;
}

bool IsPvrtcWithAlpha(int format)
{
    return format == TEXTURE_FORMAT_PVRTC2_ALPHA || format == TEXTURE_FORMAT_PVRTC4_ALPHA;
}

} // namespace

uint32_t ReadPlainPixel(int format, const uint8_t* pixel)
{
    switch (format)
    {
    case TEXTURE_FORMAT_ARGB8888:
        return ReadWord32(pixel);
    case TEXTURE_FORMAT_ARGB4444:
    {
        uint32_t word = ReadWord16(pixel);
        // Multiplying by 17 widens 4 bits to 8 exactly: 15 becomes 255 and 8 becomes 136.
        return MakeArgb(((word >> 12) & 15) * 17, ((word >> 8) & 15) * 17, ((word >> 4) & 15) * 17,
                        (word & 15) * 17);
    }
    case TEXTURE_FORMAT_RGB888:
        // Stored as bytes B, G, R.
        return MakeArgb(255, pixel[2], pixel[1], pixel[0]);
    case TEXTURE_FORMAT_RGB565:
    {
        uint32_t word = ReadWord16(pixel);
        // 5 bits times 33 >> 2 and 6 bits times 65 >> 4 reach 255 at 31 and 63, the same as bit
        // replication.
        return MakeArgb(255, (((word >> 11) & 31) * 33) >> 2, (((word >> 5) & 63) * 65) >> 4,
                        ((word & 31) * 33) >> 2);
    }
    default:
        VELK_PANIC("Unsupported texture pixel format");
    }
}

void DecodeDxtBlock(int format, const uint8_t* block, uint32_t pixels[16])
{
    // DXT1 is 8 bytes of colour alone; transparency comes only from its three-colour mode.
    if (format == TEXTURE_FORMAT_DXT1)
    {
        DecodeColourBlock(block, true, pixels);
        return;
    }
    // DXT3 and DXT5 put 8 bytes of alpha before the colour block.
    DecodeColourBlock(block + 8, false, pixels);
    uint32_t alpha[16];
    if (format == TEXTURE_FORMAT_DXT3)
    {
        // Two 4-bit alphas per byte, low nibble first.
        for (int i = 0; i < 16; ++i)
            alpha[i] = ((block[i / 2] >> (4 * (i & 1))) & 15) * 17;
    }
    else
    {
        uint32_t a[8];
        a[0] = block[0];
        a[1] = block[1];
        // Example: a0 = 255 and a1 = 0 give a[2] = (1530 + 3) / 7 = 219; when a0 <= a1, four steps
        // are interpolated and 0 and 255 are fixed.
        if (a[0] > a[1])
        {
            for (uint32_t i = 1; i < 7; ++i)
                a[i + 1] = ((7 - i) * a[0] + i * a[1] + 3) / 7;
        }
        else
        {
            for (uint32_t i = 1; i < 5; ++i)
                a[i + 1] = ((5 - i) * a[0] + i * a[1] + 2) / 5;
            a[6] = 0;
            a[7] = 255;
        }
        uint64_t indices = 0;
        // Sixteen 3-bit indices in bytes 2-7, read little-endian.
        for (int i = 0; i < 6; ++i)
            indices |= uint64_t(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            alpha[i] = a[(indices >> (3 * i)) & 7];
    }
    for (int i = 0; i < 16; ++i)
        pixels[i] = (pixels[i] & 0x00FFFFFF) | alpha[i] << 24;
}

uint32_t GetPixelFromDXTImage(const MemoryTexture& texture, int x, int y)
{
    int width = texture.GetAllocatedWidth();
    int height = texture.GetAllocatedHeight();
    if (width % 4 != 0 || height % 4 != 0)
        VELK_PANIC(
            "GetPixelFromDXTImageHelper(): DXT image width and height must be divisible by 4");
    if (x < 0 || y < 0 || x >= width || y >= height)
        VELK_PANIC("GetPixelFromDXTImageHelper(): Pixel coordinate out of image bounds");
    int blockBytes = texture.GetFormat() == TEXTURE_FORMAT_DXT1 ? 8 : 16;
    // Blocks are row-major, width / 4 per row: at width 16, pixel (5, 9) is in block 9 at position
    // 5.
    size_t block = size_t(width / 4) * (y / 4) + x / 4;
    uint32_t pixels[16];
    DecodeDxtBlock(texture.GetFormat(), texture.GetLevelData(0) + block * blockBytes, pixels);
    return pixels[(y % 4) * 4 + x % 4];
}

uint32_t GetPixelFromPVRTCImage(const MemoryTexture& texture, int x, int y)
{
    int format = texture.GetFormat();
    PvrtcImage image = MakePvrtcImage(texture.GetLevelWidth(0), texture.GetLevelHeight(0),
                                      IsTwoBitPvrtc(format), IsPvrtcWithAlpha(format));
    VELK_ASSERT(x >= 0 && y >= 0 && x < image.width && y < image.height);
    // Level 0 is read in place, without unpacking the other blocks.
    TwiddledBlocks blocks{texture.GetLevelData(0), image.width / image.blockWidth,
                          image.height / image.blockHeight, image.twoBitsPerPixel};
    return DecodePvrtcPixel(blocks, image, x, y);
}

void DecodePvrtcLevel(const uint8_t* data, int width, int height, bool twoBitsPerPixel,
                      bool hasAlpha, uint32_t* out)
{
    PvrtcImage image = MakePvrtcImage(width, height, twoBitsPerPixel, hasAlpha);
    TwiddledBlocks twiddled{data, width / image.blockWidth, height / image.blockHeight,
                            twoBitsPerPixel};
    UnpackedBlocks blocks{{}, twiddled.blocksX, twiddled.blocksY, twoBitsPerPixel};
    // Each block's twiddled position is worked out once, and the result is stored row by row to
    // match UnpackedBlocks::At.
    blocks.blocks.reserve(size_t(blocks.blocksX) * blocks.blocksY);
    for (int y = 0; y < blocks.blocksY; ++y)
        for (int x = 0; x < blocks.blocksX; ++x)
            blocks.blocks.push_back(twiddled.At(x, y));

    // int8_t is enough, since the largest weight is 14.
    std::vector<int8_t> weights(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            weights[size_t(y) * width + x] = int8_t(Modulation(blocks, image, x, y));

    // Block by block: the pixels between the centres of four blocks share
    // their colours.
    for (int y0 = 0; y0 < blocks.blocksY; ++y0)
        for (int x0 = 0; x0 < blocks.blocksX; ++x0)
        {
            // Wrapping pairs the last block column and row with the first.
            int x1 = (x0 + 1) % blocks.blocksX, y1 = (y0 + 1) % blocks.blocksY;
            const PvrtcBlock& p = blocks.At(x0, y0);
            const PvrtcBlock& q = blocks.At(x1, y0);
            const PvrtcBlock& r = blocks.At(x0, y1);
            const PvrtcBlock& s = blocks.At(x1, y1);
            for (int dy = 0; dy < image.blockHeight; ++dy)
            {
                // Rows start at the block centre and wrap: with height 8, y0 = 1 and dy = 2 and 3
                // give rows 0 and 1, so the shifted blocks cover each pixel once.
                int y = (y0 * image.blockHeight + image.blockHeight / 2 + dy) % height;
                for (int dx = 0; dx < image.blockWidth; ++dx)
                {
                    int x = (x0 * image.blockWidth + image.blockWidth / 2 + dx) % width;
                    size_t at = size_t(y) * width + x;
                    out[at] = BlendPvrtcPixel(image, p, q, r, s, dx, dy, weights[at]);
                }
            }
        }
}

void DecodeLevelToArgb(const MemoryTexture& texture, int level, std::vector<uint32_t>& out)
{
    int width = texture.GetLevelWidth(level);
    int height = texture.GetLevelHeight(level);
    const uint8_t* data = texture.GetLevelData(level);
    // The output is sized to the level's storage, or emptied when the level has no data.
    out.assign(data ? size_t(width) * height : 0, 0);
    if (!data)
        return;
    int format = texture.GetFormat();
    switch (format)
    {
    case TEXTURE_FORMAT_DXT1:
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
    {
        int blockBytes = format == TEXTURE_FORMAT_DXT1 ? 8 : 16;
        uint32_t pixels[16];
        // Blocks are stored row-major and contiguous; pixels past the last whole block stay 0.
        for (int by = 0; by < height / 4; ++by)
            for (int bx = 0; bx < width / 4; ++bx)
            {
                DecodeDxtBlock(format, data, pixels);
                data += blockBytes;
                for (int i = 0; i < 16; ++i)
                    out[size_t(by * 4 + i / 4) * width + bx * 4 + i % 4] = pixels[i];
            }
        return;
    }
    case TEXTURE_FORMAT_PVRTC2:
    case TEXTURE_FORMAT_PVRTC2_ALPHA:
    case TEXTURE_FORMAT_PVRTC4:
    case TEXTURE_FORMAT_PVRTC4_ALPHA:
        DecodePvrtcLevel(data, width, height, IsTwoBitPvrtc(format), IsPvrtcWithAlpha(format),
                         out.data());
        return;
    default:
    {
        // Plain pixels sit back to back, with the byte count from the format's bit count.
        int bytes = GetTextureFormatBits(format) / 8;
        if (format == TEXTURE_FORMAT_TILED16)
            VELK_PANIC("Unsupported texture pixel format");
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = ReadPlainPixel(format, data + i * bytes);
    }
    }
}

} // namespace Velk
