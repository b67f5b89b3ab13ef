// PNG files through libpng: every colour type expanded to 8-bit RGB or RGBA
// (palettes and transparency included, 16-bit channels stripped), rows
// written straight into the texture as B, G, R(, A). libpng's memory comes
// from the engine's allocator; its errors become the engine's panic once
// libpng has been left and torn down, its warnings go to the debug output.
#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/MemoryManager.hpp"
#include "core/StringUtils.hpp"
#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Velk
{

namespace
{

struct PngSource
{
    const uint8_t* data;
    size_t size;
    size_t position;
    char error[256];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "Read Error");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// libpng's error handler must not return; the message is kept and libpng
// jumps back to its caller, which panics after tearing libpng down.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message)
{
    char text[300];
    std::snprintf(text, sizeof text, "Encountered libpng warning: \"%s\"\n",
                  message ? message : "");
    DebugWarning(text);
}

png_voidp AllocateForPng(png_structp, png_alloc_size_t size)
{
    return MemoryManager::Allocate(size);
}

void FreeForPng(png_structp, png_voidp pointer)
{
    MemoryManager::Deallocate(pointer);
}

struct PngHeader
{
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
};

// The two stages that run inside libpng; they hold no C++ objects, so that
// libpng's jump out of them skips nothing.
bool ReadPngHeader(png_structp png, png_infop info, PngHeader& header)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_sig_bytes(png, 8);
    // Larger images do not fit a memory texture.
    png_set_user_limits(png, 4095, 4095);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.colorType = png_get_color_type(png, info);
    return true;
}

bool ReadPngRows(png_structp png, png_infop info, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, info);
    return true;
}

} // namespace

void DecodePng(MemoryTexture& texture, const uint8_t* data, size_t size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        VELK_PANIC("Invalid PNG header");

    PngSource source{data, size, 8, ""};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &source, OnPngError,
                                               OnPngWarning, nullptr, AllocateForPng, FreeForPng);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        VELK_PANIC("Failed to initialize PNG decoder");
    }
    png_set_read_fn(png, &source, ReadFromMemory);

    auto fail = [&](const char* message)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        VELK_PANIC(message);
    };
    auto libpngFailed = [&]
    {
        fail(Sprintf("Velk::Detail::PngPostDecoder(): encountered libpng error: \"%s\"",
                     source.error)
                 .c_str());
    };

    PngHeader header{};
    if (!ReadPngHeader(png, info, header))
        libpngFailed();
    int format = TEXTURE_FORMAT_ARGB8888;
    if (header.colorType == PNG_COLOR_TYPE_RGB)
        format = TEXTURE_FORMAT_RGB888;
    else if (header.colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        format = TEXTURE_FORMAT_ARGB8888;
    else
        fail("Unsupported PNG color type");

    texture.Create(int(header.width), int(header.height), format, 1);
    std::vector<png_bytep> rows(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = texture.GetLevelData(0) + size_t(y) * texture.GetRowStride();
    if (!ReadPngRows(png, info, rows.data()))
        libpngFailed();
    png_destroy_read_struct(&png, &info, nullptr);
}

} // namespace Velk
