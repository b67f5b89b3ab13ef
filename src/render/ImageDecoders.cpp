/*
 * Turns image bytes into MemoryTexture levels. A key is resolved by FindImageFile, the file is
 * read whole by LoadFromStream, and the bytes go by kind to one decoder. The DDS and PVR decoders
 * check their header and the data size with MemoryTexture::CalcDataSize before Create, so Create's
 * asserts and the level copy stay in bounds. PVR then reorders channels in place and keeps any
 * trailing bytes as a hit mask.
 */
#include "render/ImageDecoders.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "files/FileStream.hpp"
#include "files/PathUtils.hpp"
#include "render/MemoryTexture.hpp"

#include <cstring>
#include <memory>
#include <vector>

namespace Velk
{

namespace
{

uint32_t Word(const uint8_t* data, int index)
{
    // Little-endian read of the index-th 32-bit word. The caller must already have checked the
    // bytes exist, as the header length tests do.
    const uint8_t* bytes = data + index * 4;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool IsPowerOfTwo(uint32_t value)
{
    // Clearing the lowest set bit leaves zero only for a single bit: 8 & 7 is 0, 12 & 11 is 8.
    // Zero is excluded separately.
    return value != 0 && (value & (value - 1)) == 0;
}

// Creates the texture and copies its levels from data + offset; false when the
// data ends before the last level. Returns the offset after the levels.
bool CopyLevels(MemoryTexture& texture, const uint8_t* data, size_t size, size_t& offset)
{
    for (int i = 0; i < texture.GetLevelCount(); ++i)
    {
        size_t bytes = texture.GetLevelSize(i);
        // Written as a subtraction so the test cannot overflow. Offset never exceeds size, because
        // callers start it at a header length already checked against size.
        if (bytes > size - offset)
            return false;
        // Levels of a texture with a zero dimension are empty and have null data, so the copy is
        // skipped for them.
        if (bytes)
            std::memcpy(texture.GetLevelData(i), data + offset, bytes);
        offset += bytes;
    }
    return true;
}

constexpr uint32_t ddsMagic = 0x20534444; // "DDS "
constexpr uint32_t pvrMagic = 0x21525650; // "PVR!"

// PowerVR keeps the channels of its uncompressed formats in R, G, B, A order;
// the engine's formats are B, G, R, A.
void SwapRedAndBlue(uint8_t* pixels, size_t bytes, int pixelBytes)
{
    // Swaps bytes 0 and 2 of each pixel; a trailing partial pixel is left as it is.
    for (size_t i = 0; i + pixelBytes <= bytes; i += pixelBytes)
        std::swap(pixels[i], pixels[i + 2]);
}

// 16-bit words with red in the top nibble and alpha in the bottom one into
// alpha on top, then red, green and blue.
void RotateRgba4444(uint8_t* pixels, size_t bytes)
{
    for (size_t i = 0; i + 2 <= bytes; i += 2)
    {
        uint32_t word = pixels[i] | uint32_t(pixels[i + 1]) << 8;
        // Example: 0x1234 (red 1, green 2, blue 3, alpha 4) becomes 0x4123.
        word = ((word & 15) << 12) | (word >> 4);
        pixels[i] = uint8_t(word);
        pixels[i + 1] = uint8_t(word >> 8);
    }
}

} // namespace

int GetImageKind(const std::string& fileName)
{
    // Lower-casing lets "Photo.PNG" match as png. Any other extension, or none, gives
    // IMAGE_KIND_UNKNOWN, which DecodeImage rejects.
    std::string extension = ToLower(ExtractFileExtension(fileName));
    if (extension == "png")
        return IMAGE_KIND_PNG;
    if (extension == "dds")
        return IMAGE_KIND_DDS;
    if (extension == "pvr")
        return IMAGE_KIND_PVR;
    return IMAGE_KIND_UNKNOWN;
}

bool FindImageFile(const std::string& key, std::string& fileName)
{
    // The order sets the preference when several exist: a .dds beside a .png of the same key wins.
    // fileName is untouched on failure.
    static const char* const extensions[] = {".dds", ".pvr", ".png"};
    BundleSystem* bundles = BundleSystem::GetInstance();
    for (const char* extension : extensions)
    {
        std::string candidate = key + extension;
        if (bundles->PathExists(candidate, FIND_FILE))
        {
            fileName = candidate;
            return true;
        }
    }
    return false;
}

void LoadFromFile(MemoryTexture& texture, const std::string& fileName)
{
    FileStream stream(fileName, FILE_OPEN_READ);
    LoadFromStream(texture, stream, GetImageKind(fileName));
}

void LoadFromStream(MemoryTexture& texture, Stream& stream, int kind)
{
    const int size = stream.GetSize();
    // A negative size is clamped so the vector can be built before the size is rejected below.
    std::vector<uint8_t> data(size_t(size > 0 ? size : 0));
    // An empty file has nothing to read; its decoder reports it as the
    // damaged image it is.
    if (size < 0 || (size > 0 && stream.Read(data.data(), size) != size))
        VELK_PANIC("Stream read error");
    DecodeImage(texture, data.data(), data.size(), kind);
}

void DecodeImage(MemoryTexture& texture, const uint8_t* data, size_t size, int kind)
{
    switch (kind)
    {
    case IMAGE_KIND_PNG:
        DecodePng(texture, data, size);
        break;
    case IMAGE_KIND_DDS:
        DecodeDds(texture, data, size);
        break;
    case IMAGE_KIND_PVR:
        DecodePvr(texture, data, size);
        break;
    default:
        VELK_PANIC("Invalid image type");
    }
}

void DecodeDds(MemoryTexture& texture, const uint8_t* data, size_t size)
{
    constexpr size_t headerBytes = 128;
    // Word 1 is the header's own size field, which the DDS format fixes at 124. Together with the
    // magic, it rejects other files before any field is used.
    if (size < headerBytes || Word(data, 0) != ddsMagic || Word(data, 1) != 124)
        VELK_PANIC("Invalid DDS header");
    uint32_t height = Word(data, 3);
    uint32_t width = Word(data, 4);
    uint32_t mipMapCount = Word(data, 7);
    uint32_t pixelFlags = Word(data, 20);
    uint32_t fourCC = Word(data, 21);
    uint32_t bitCount = Word(data, 22);

    int format;
    // Flag 0x4 selects the four-character code. Flag 0x40 with a bit count of 32 or 16 selects
    // uncompressed pixels. Any other combination is rejected.
    if (pixelFlags & 0x4)
    {
        if (fourCC == 0x31545844) // "DXT1"
            format = TEXTURE_FORMAT_DXT1;
        else if (fourCC == 0x33545844) // "DXT3"
            format = TEXTURE_FORMAT_DXT3;
        else if (fourCC == 0x35545844) // "DXT5"
            format = TEXTURE_FORMAT_DXT5;
        else
            VELK_PANIC("Unsupported DXT format");
    }
    else if ((pixelFlags & 0x40) && bitCount == 32)
        format = TEXTURE_FORMAT_ARGB8888;
    else if ((pixelFlags & 0x40) && bitCount == 16)
        format = TEXTURE_FORMAT_ARGB4444;
    else
        VELK_PANIC("Unsupported DDS pixel format");

    // The header must describe an image the engine can hold, whose levels
    // the file holds whole.
    int levelCount = mipMapCount > 1 ? int(std::min<uint32_t>(mipMapCount, 12)) : 1;
    // A mip count of 0 or 1 means one level. Counts above 11 clamp to 12 only so that this test
    // rejects them. The limits match Create's asserts, and the 64-bit data size is compared with
    // the bytes after the header.
    if (width > 4095 || height > 4095 || levelCount > 11 ||
        MemoryTexture::CalcDataSize(int(width), int(height), format, levelCount) >
            size - headerBytes)
        VELK_PANIC("Invalid DDS header");

    texture.Create(int(width), int(height), format, levelCount);
    size_t offset = headerBytes;
    // The size test above already proved that every level fits in the data.
    CopyLevels(texture, data, size, offset);
}

void DecodePvr(MemoryTexture& texture, const uint8_t* data, size_t size)
{
    constexpr size_t headerBytes = 52;
    // Word 0 must equal the header length, and word 12, the surface count, must be nonzero. The
    // size test keeps every Word read within the 52 bytes.
    if (size < headerBytes || Word(data, 0) != headerBytes || Word(data, 11) != pvrMagic ||
        Word(data, 12) == 0)
        VELK_PANIC("Invalid PVR header");
    uint32_t height = Word(data, 1);
    uint32_t width = Word(data, 2);
    uint32_t mipMapCount = Word(data, 3);
    uint32_t flags = Word(data, 4);
    uint32_t alphaMask = Word(data, 10);
    uint32_t surfaceCount = Word(data, 12);
    uint32_t pixelType = flags & 0xFF;

    bool compressed = pixelType == 24 || pixelType == 25;
    // As the panic texts say, 0x200 marks twiddled data, allowed only for the PVRTC types 24 and
    // 25, and 0x1000 marks a cubemap.
    if ((flags & 0x200) && !compressed)
        VELK_PANIC("PVR uncompressed texture should be untwiddled.\n");
    if (flags & 0x1000)
        VELK_PANIC("Cubemaps are not supported.\n");
    if (surfaceCount != 1)
        VELK_PANIC("Multi-surface pvr files are not supported.\n");

    int format;
    switch (pixelType)
    {
    case 16:
        format = TEXTURE_FORMAT_ARGB4444;
        break;
    case 19:
        format = TEXTURE_FORMAT_RGB565;
        break;
    case 21:
        format = TEXTURE_FORMAT_RGB888;
        break;
    case 18:
        format = TEXTURE_FORMAT_ARGB8888;
        break;
    case 24:
        format = alphaMask ? TEXTURE_FORMAT_PVRTC2_ALPHA : TEXTURE_FORMAT_PVRTC2;
        break;
    case 25:
        format = alphaMask ? TEXTURE_FORMAT_PVRTC4_ALPHA : TEXTURE_FORMAT_PVRTC4;
        break;
    default:
        VELK_PANIC("Unsupported PVR pixel format");
    }

    // With flag 0x100, the file counts levels after the base, so mipMapCount 8 gives 9 levels.
    // Clamping to 11 before adding one turns large counts into 12, which the next test rejects.
    uint32_t levelCount = (flags & 0x100) ? std::min<uint32_t>(mipMapCount, 11) + 1 : 1;
    // PVRTC data must be square and a power of two, the rule Create asserts. A bad file therefore
    // panics with a message instead of failing an assertion.
    if (width > 4095 || height > 4095 || levelCount > 11 ||
        (compressed && (width != height || !IsPowerOfTwo(width))) ||
        MemoryTexture::CalcDataSize(int(width), int(height), format, int(levelCount)) >
            size - headerBytes)
        VELK_PANIC("Invalid PVR header");

    texture.Create(int(width), int(height), format, int(levelCount));
    size_t offset = headerBytes;
    CopyLevels(texture, data, size, offset);
    // Channel order is fixed level by level after the copy; 5-6-5 and PVRTC data stay as stored.
    for (int i = 0; i < texture.GetLevelCount(); ++i)
    {
        uint8_t* level = texture.GetLevelData(i);
        if (!level)
            continue;
        if (pixelType == 18)
            SwapRedAndBlue(level, texture.GetLevelSize(i), 4);
        else if (pixelType == 21)
            SwapRedAndBlue(level, texture.GetLevelSize(i), 3);
        else if (pixelType == 16)
            RotateRgba4444(level, texture.GetLevelSize(i));
    }

    // Any bytes after the last level are taken whole as the hit mask's block, sized like the base
    // level.
    if (offset < size)
        texture.SetHitMask(std::make_unique<HitMaskTexture>(
            int(width), int(height), std::vector<uint8_t>(data + offset, data + size)));
}

} // namespace Velk
