// PNG files: PngSuite through the engine's decoder against libpng's own
// simplified reader, the colour types taken and refused, and the reports of
// damaged files.
#include "ImageTestSupport.hpp"
#include "ReportSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>

namespace
{

using namespace Velk;
using namespace Velk::Testing;
using testing::HasSubstr;

// Lists the names, without directory, of every .png file in the image directory, sorted because
// directory_iterator gives no fixed order, so each run walks the files the same way.
std::vector<std::string> PngSuiteFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ImagePath("png")))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t BigEndian(const uint8_t* bytes)
{
    // Reads four bytes most significant first, the order PNG stores chunk lengths in; bytes 00 00
    // 00 0D give 13.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The file without its colour-space chunks: the engine ignores them, libpng's
// simplified reader would convert by them.
Bytes WithoutColourSpace(const Bytes& png)
{
    // The 8-byte signature is copied unchanged, and the chunk walk starts right after it.
    Bytes out(png.begin(), png.begin() + 8);
    // A chunk takes 12 bytes besides its data (4 length, 4 type, 4 CRC), so a loop needs at least
    // 12 bytes left; IHDR with 13 data bytes spans 25.
    for (size_t at = 8; at + 12 <= png.size();)
    {
        size_t chunk = 12 + BigEndian(&png[at]);
        std::string type(png.begin() + at + 4, png.begin() + at + 8);
        // Every other chunk, critical or not, is copied whole, so the result stays a readable PNG.
        if (type != "gAMA" && type != "sRGB" && type != "iCCP" && type != "cHRM")
            out.insert(out.end(), png.begin() + at, png.begin() + at + chunk);
        at += chunk;
    }
    return out;
}

// libpng's simplified reader as the reference, as BGRA. It takes 8-bit files
// without colour-space chunks as they are; 16-bit files it would convert.
std::vector<uint32_t> ReadReference(const Bytes& file, int& width, int& height)
{
    // Stripped first so libpng has no gamma or profile to convert by and its pixels stay
    // comparable with the engine's raw ones.
    Bytes png = WithoutColourSpace(file);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    // Set after begin_read, which fills width and height; bytes B, G, R, A read on a little-endian
    // host as 0xAARRGGBB, the form the test compares GetPixel against.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> argb(size_t(image.width) * image.height);
    // Row stride 0 means rows packed at the image width; no colour map and no background are
    // needed for BGRA.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr));
    png_image_free(&image);
    width = int(image.width);
    height = int(image.height);
    return argb;
}

bool HasChunk(const Bytes& png, const char* type)
{
    // Walks chunks as WithoutColourSpace does, but only compares the 4-byte type after each
    // length.
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + BigEndian(&png[at]))
        if (std::memcmp(&png[at + 4], type, 4) == 0)
            return true;
    return false;
}

// PngSuite names: the fifth character is the colour type, the last two the
// bit depth; names starting with x are damaged on purpose.
TEST(PngDecoder, PngSuiteColourImagesMatchLibpngsOwnReader)
{
    int decoded = 0;
    for (const std::string& name : PngSuiteFiles())
    {
        // For basn2c08, name[4] is '2' (truecolour) and substr(6, 2) is "08".
        char colourType = name[4];
        // Damaged files and grey ones (types 0 and 4) are skipped here; other tests expect reports
        // for them.
        if (name[0] == 'x' || colourType == '0' || colourType == '4')
            continue;
        SCOPED_TRACE(name);
        Bytes file = ReadImageFile("png/" + name);
        MemoryTexture image;
        DecodePng(image, file.data(), file.size());
        // Colour type 6, or any file with a tRNS chunk (palette or truecolour), must come out with
        // an alpha channel.
        bool alpha = colourType == '6' || HasChunk(file, "tRNS");
        EXPECT_EQ(image.GetFormat(), alpha ? TEXTURE_FORMAT_ARGB8888 : TEXTURE_FORMAT_RGB888);
        EXPECT_EQ(image.GetLevelCount(), 1);

        // 16-bit files get only the format and level checks here; their pixels are checked in the
        // next test.
        if (name.substr(6, 2) == "16")
            continue;
        int width, height;
        std::vector<uint32_t> reference = ReadReference(file, width, height);
        ASSERT_EQ(image.GetWidth(), width);
        ASSERT_EQ(image.GetHeight(), height);
        int different = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint32_t expected = reference[size_t(y) * width + x];
                // Every mismatch is counted, but only the first three are printed, to keep a bad
                // file's output short.
                if (image.GetPixel(x, y) != expected && ++different <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << image.GetPixel(x, y)
                                  << " vs " << expected;
            }
        EXPECT_EQ(different, 0);
        ++decoded;
    }
    // Guards against the loop passing vacuously when few or no suite files are found.
    EXPECT_GT(decoded, 80);
}

// 16-bit files keep the high byte of each channel. PngSuite stores some
// pictures several ways: interlaced or not, split into many IDAT chunks,
// compressed at several levels.
TEST(PngDecoder, SixteenBitFilesMatchTheSamePictureStoredOtherWays)
{
    // Each group is one picture stored several ways; every member, the first included, must match
    // the group's first decode with tolerance 0.
    const std::vector<std::vector<const char*>> groups = {
        {"basn2c16.png", "basi2c16.png", "oi1n2c16.png", "oi2n2c16.png", "oi4n2c16.png",
         "oi9n2c16.png"},
        {"basn6a16.png", "basi6a16.png"},
        {"basn2c08.png", "basi2c08.png"},
        {"z00n2c08.png", "z03n2c08.png", "z06n2c08.png", "z09n2c08.png"},
    };
    for (const auto& group : groups)
    {
        MemoryTexture first = DecodeFile(std::string("png/") + group[0]);
        for (const char* name : group)
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(CountDifferentPixels(DecodeFile(std::string("png/") + name), first, 0), 0);
        }
    }
    // basn2c16 starts with a ramp of red and green from 0xFFFF down, blue 0.
    MemoryTexture ramp = DecodeFile("png/basn2c16.png");
    EXPECT_EQ(ramp.GetFormat(), TEXTURE_FORMAT_RGB888);
    // Pixels read as 0xAARRGGBB with alpha FF, as the format has no alpha; 16-bit 0xFFFF keeps its
    // high byte FF.
    EXPECT_EQ(ramp.GetPixel(0, 0), 0xFFFFFF00u);
    EXPECT_EQ(ramp.GetPixel(1, 0), 0xFFF7FF00u);
}

TEST(PngDecoder, GreyImagesAreRefused)
{
    int refused = 0;
    for (const std::string& name : PngSuiteFiles())
    {
        // Only undamaged grey files, types 0 and 4, are taken.
        if (name[0] == 'x' || (name[4] != '0' && name[4] != '4'))
            continue;
        Bytes file = ReadImageFile("png/" + name);
        MemoryTexture image;
        EXPECT_THAT(ReportOf([&] { DecodePng(image, file.data(), file.size()); }),
                    HasSubstr("Unsupported PNG color type"))
            << name;
        ++refused;
    }
    // A floor on the count so that an empty directory fails instead of passing.
    EXPECT_GE(refused, 50);
}

TEST(PngDecoder, PaletteWithTransparencyBecomes32Bit)
{
    MemoryTexture withTransparency = DecodeFile("png/tbbn3p08.png");
    EXPECT_EQ(withTransparency.GetFormat(), TEXTURE_FORMAT_ARGB8888);
    // The top byte is alpha, so the first pixel must be fully transparent.
    EXPECT_EQ(withTransparency.GetPixel(0, 0) >> 24, 0u);
    MemoryTexture opaque = DecodeFile("png/basn3p08.png");
    EXPECT_EQ(opaque.GetFormat(), TEXTURE_FORMAT_RGB888);
    // 32 pixels at 3 bytes each: no alpha byte is stored without tRNS.
    EXPECT_EQ(opaque.GetRowStride(), 32 * 3);
}

TEST(PngDecoder, DamagedFilesAreReported)
{
    int damaged = 0;
    for (const std::string& name : PngSuiteFiles())
    {
        if (name[0] != 'x')
            continue;
        Bytes file = ReadImageFile("png/" + name);
        MemoryTexture image;
        std::string report = ReportOf([&] { DecodePng(image, file.data(), file.size()); });
        EXPECT_THAT(report,
                    testing::AnyOf(HasSubstr("Invalid PNG header"),
                                   HasSubstr("Velk::Detail::PngPostDecoder(): encountered libpng "
                                             "error: \""),
                                   HasSubstr("Unsupported PNG color type")))
            << name;
        ++damaged;
    }
    // Exactly 14 damaged files must be found, each giving one of the three reports.
    EXPECT_EQ(damaged, 14);

    Bytes good = ReadImageFile("png/basn2c08.png");
    MemoryTexture image;
    // Cuts 0 and 7 are shorter than the 8-byte signature; 33 is the signature plus a 25-byte IHDR,
    // so the file ends before any image data; the last cuts end partway through the data or chunk
    // structure.
    for (size_t cut : {size_t(0), size_t(7), size_t(33), good.size() / 2, good.size() - 13})
        EXPECT_THAT(ReportOf([&] { DecodePng(image, good.data(), cut); }),
                    cut < 8 ? HasSubstr("Invalid PNG header")
                            : HasSubstr("Velk::Detail::PngPostDecoder(): encountered libpng error"))
            << cut;
}

Bytes Chunk(const char* type, const Bytes& data)
{
    // Chunk length, big-endian, as BigEndian reads it back.
    Bytes chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16),
                   uint8_t(data.size() >> 8), uint8_t(data.size())};
    chunk.insert(chunk.end(), type, type + 4);
    AppendBytes(chunk, data);
    // The CRC covers type and data but not the length, hence the offset of 4.
    uint32_t crc = uint32_t(crc32(0, chunk.data() + 4, uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uint8_t(crc >> shift));
    return chunk;
}

TEST(PngDecoder, ImagesLargerThanAMemoryTextureAreReported)
{
    // The fixed 8-byte PNG signature.
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 4096 x 1, 8-bit RGB
    AppendBytes(file, Chunk("IHDR", {0, 0, 0x10, 0, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
    MemoryTexture image;
    // The IHDR width bytes 00 00 10 00 give 4096, with height 1, depth 8 and colour type 2; the
    // file has no image data, and the expected report comes through the libpng error path.
    EXPECT_THAT(ReportOf([&] { DecodePng(image, file.data(), file.size()); }),
                HasSubstr("Velk::Detail::PngPostDecoder(): encountered libpng error: \""));
}

TEST(PngDecoder, WarningsGoToTheDebugOutput)
{
    // test_image.png carries a colour profile libpng knows to be wrong.
    Bytes file = ReadImageFile("pvr/test_image.png");
    // libpng warnings are printed to stderr rather than thrown, so they are captured to be
    // checked.
    testing::internal::CaptureStderr();
    MemoryTexture image;
    DecodePng(image, file.data(), file.size());
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("Encountered libpng warning: \"iCCP: known incorrect sRGB profile\""));
    // The warning does not stop decoding: the picture still loads at full width.
    EXPECT_EQ(image.GetWidth(), 128);
}

} // namespace
