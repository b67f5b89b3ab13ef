// Helpers for the image decoder tests: fixture files, images built in memory
// with the fields the decoders read, and pixel comparisons.
#pragma once

#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Velk::Testing
{

using Bytes = std::vector<uint8_t>;

// A file of the image fixtures (tests/data/images).
inline std::string ImagePath(const std::string& relative)
{
    // The VELK_TEST_DATA environment variable replaces the root when it is set. Otherwise the
    // relative "tests/data" is used, so ImagePath("png/a.png") gives
    // "tests/data/images/png/a.png".
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/images/" + relative;
}

inline Bytes ReadImageFile(const std::string& relative)
{
    // Binary mode keeps the bytes unchanged. A missing file fails the expectation and yields an
    // empty Bytes.
    std::ifstream in(ImagePath(relative), std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline MemoryTexture DecodeFile(const std::string& relative)
{
    Bytes bytes = ReadImageFile(relative);
    MemoryTexture texture;
    // The decoder kind follows the extension of the relative path.
    DecodeImage(texture, bytes.data(), bytes.size(), GetImageKind(relative));
    return texture;
}

// Writes a little-endian 32-bit word at word index, not byte index: PutWord(b, 1, 124) puts 124,
// 0, 0, 0 in bytes 4 to 7. The vector must already hold index * 4 + 4 bytes, because nothing here
// grows it.
inline void PutWord(Bytes& bytes, size_t index, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[index * 4 + i] = uint8_t(value >> (8 * i));
}

inline void AppendBytes(Bytes& bytes, const Bytes& more)
{
    size_t size = bytes.size();
    bytes.resize(size + more.size());
    // The copy is skipped for an empty addition, where more.data() may be null.
    if (!more.empty())
        std::memcpy(bytes.data() + size, more.data(), more.size());
}

// Defaults for a 4 x 4 image with a zero mip map count and bit count. A test sets only the fields
// it varies.
struct DdsFields
{
    uint32_t width = 4, height = 4, mipMapCount = 0;
    uint32_t pixelFlags = 0x4, fourCC = 0x31545844, bitCount = 0;
};

// A DDS file: the 128-byte header, then payload.
inline Bytes MakeDds(const DdsFields& fields, const Bytes& payload)
{
    // The words not written here stay zero, and the payload starts at byte 128.
    Bytes bytes(128, 0);
    PutWord(bytes, 0, 0x20534444);
    PutWord(bytes, 1, 124);
    PutWord(bytes, 3, fields.height);
    PutWord(bytes, 4, fields.width);
    PutWord(bytes, 7, fields.mipMapCount);
    PutWord(bytes, 19, 32);
    PutWord(bytes, 20, fields.pixelFlags);
    PutWord(bytes, 21, fields.fourCC);
    PutWord(bytes, 22, fields.bitCount);
    AppendBytes(bytes, payload);
    return bytes;
}

// Defaults for a 2 x 2 image with one surface and a 52-byte header. Header size and magic are
// fields of their own so that a test can break them.
struct PvrFields
{
    uint32_t width = 2, height = 2, mipMapCount = 0, flags = 18;
    uint32_t alphaMask = 0xFF, surfaces = 1, headerSize = 52, magic = 0x21525650;
};

// A version 2 PVR file: the 52-byte header, then payload.
inline Bytes MakePvr(const PvrFields& fields, const Bytes& payload)
{
    Bytes bytes(52, 0);
    PutWord(bytes, 0, fields.headerSize);
    PutWord(bytes, 1, fields.height);
    PutWord(bytes, 2, fields.width);
    PutWord(bytes, 3, fields.mipMapCount);
    PutWord(bytes, 4, fields.flags);
    // Word 5 is always the payload's real length, so it matches the bytes appended after the
    // header.
    PutWord(bytes, 5, uint32_t(payload.size()));
    PutWord(bytes, 10, fields.alphaMask);
    PutWord(bytes, 11, fields.magic);
    PutWord(bytes, 12, fields.surfaces);
    AppendBytes(bytes, payload);
    return bytes;
}

// Pixels that differ from the reference's (both read through GetPixel), the
// first few named in the failure message. Alpha may have a tolerance of its
// own.
inline int CountDifferentPixels(const Texture& image, const Texture& reference, int tolerance,
                                int alphaTolerance = -1)
{
    // A size mismatch is only recorded. The loops use the reference's size, and GetPixel on the
    // image answers for any coordinates.
    EXPECT_EQ(image.GetWidth(), reference.GetWidth());
    EXPECT_EQ(image.GetHeight(), reference.GetHeight());
    int different = 0;
    for (int y = 0; y < reference.GetHeight(); ++y)
        for (int x = 0; x < reference.GetWidth(); ++x)
        {
            uint32_t a = image.GetPixel(x, y), b = reference.GetPixel(x, y);
            // Channels run from alpha (shift 24) down to blue (shift 0). Alpha uses alphaTolerance
            // when it is 0 or more, and the shared tolerance otherwise. With tolerance 0 and
            // alphaTolerance 2, 0x80FF0000 against 0x82FF0000 passes.
            for (int shift = 24; shift >= 0; shift -= 8)
                if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) >
                    (shift == 24 && alphaTolerance >= 0 ? alphaTolerance : tolerance))
                {
                    // Only the first five differing pixels are named. The break counts a pixel
                    // once, however many of its channels differ.
                    if (++different <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << a
                                      << " vs reference " << b;
                    break;
                }
        }
    return different;
}

} // namespace Velk::Testing
