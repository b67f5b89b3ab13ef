/*
 * Writes 32-bit pixels to a PNG file through libpng. SavePng reorders each word into R, G, B, A
 * bytes and builds one row pointer per line into that buffer. It then opens the file and lets
 * WriteRows drive libpng, whose errors come back by longjmp with their text in `error`.
 */
#include "app/PngWriter.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace Velk
{

namespace
{

// Stores libpng's message in the string given as the error pointer, then jumps back to the setjmp
// in WriteRows.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// Warnings are ignored.
void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: this frame holds nothing that needs a
// destructor.
bool WriteRows(std::FILE* file, int width, int height, png_bytep* rows, std::string& error)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, &OnPngError, &OnPngWarning);
    if (!png)
    {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when OnPngError jumps here; the structs are then freed and false is
    // returned.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        if (error.empty())
            error = "out of memory";
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool SavePng(const std::string& path, int width, int height, const uint32_t* pixels,
             std::string& error)
{
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
    {
        const uint32_t pixel = pixels[i];
        // From 0xAARRGGBB: red comes from bits 16-23, green from 8-15, blue from 0-7 and alpha
        // from 24-31.
        bytes[i * 4 + 0] = uint8_t(pixel >> 16);
        bytes[i * 4 + 1] = uint8_t(pixel >> 8);
        bytes[i * 4 + 2] = uint8_t(pixel);
        bytes[i * 4 + 3] = uint8_t(pixel >> 24);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = bytes.data() + size_t(y) * size_t(width) * 4;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        error = std::strerror(errno);
        return false;
    }
    bool written = WriteRows(file, width, height, rows.data(), error);
    // A close failure replaces the reason only when writing had succeeded, so an earlier libpng
    // message is kept.
    if (std::fclose(file) != 0 && written)
    {
        error = std::strerror(errno);
        written = false;
    }
    // A failed write leaves no partial file behind.
    if (!written)
        std::remove(path.c_str());
    return written;
}

} // namespace Velk
