// fontgen: renders a TrueType or OpenType font with FreeType into the
// engine's bitmap-font format, an image OUT.png of the glyphs packed into
// rows and a description OUT.fnt, a text archive "Velk::Font" listing each
// character (its glyph rectangle in the image, its blank widths before and
// after) and the kerning pairs the font's kerning table gives.
//
// Every glyph cell is one line high (the face's ascender to descender at the
// size), so that glyphs drawn side by side share a baseline; the A width is
// the glyph's left bearing and the C width the rest of its advance, all in
// whole pixels as FreeType's hinting places them. The image is white with
// the glyph's coverage as alpha. The same input always gives the same files.
//
// Usage: fontgen FONT.ttf SIZE OUT [--chars RANGES] [--padding N]
//   SIZE     pixel size asked of FreeType (the em size)
//   RANGES   character codes, "32-126,160-255" (decimal or 0x hex); codes
//            the face lacks are left out; default 32-126
//   N        blank pixels around each glyph in the image; default 1
#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

struct Glyph
{
    unsigned code = 0;
    unsigned index = 0;
    int width = 0;
    int left = 0;
    int advance = 0;
    int top = 0;
    std::vector<unsigned char> coverage; // width x cell height
    int x = 0;
    int y = 0;
};

struct Pair
{
    unsigned left;
    unsigned right;
    double delta;
};

bool ParseNumber(const std::string& text, unsigned& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || parsed > 0xFFFF)
        return false;
    value = static_cast<unsigned>(parsed);
    return true;
}

bool ParseRanges(const std::string& text, std::vector<unsigned>& codes)
{
    size_t start = 0;
    while (start <= text.size())
    {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string range = text.substr(start, comma - start);
        const size_t dash = range.find('-');
        unsigned first = 0;
        unsigned last = 0;
        if (dash == std::string::npos)
        {
            if (!ParseNumber(range, first))
                return false;
            last = first;
        }
        else if (!ParseNumber(range.substr(0, dash), first) ||
                 !ParseNumber(range.substr(dash + 1), last) || last < first)
            return false;
        for (unsigned code = first; code <= last; ++code)
            codes.push_back(code);
        start = comma + 1;
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return true;
}

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgba[size_t(y) * width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

std::string FormatNumber(double value)
{
    char text[64];
    if (value == static_cast<long>(value))
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    else
        std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

int Usage()
{
    std::fprintf(stderr, "usage: fontgen FONT.ttf SIZE OUT [--chars RANGES] [--padding N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    const std::string fontPath = argv[1];
    const int size = std::atoi(argv[2]);
    const std::string out = argv[3];
    std::string ranges = "32-126";
    int padding = 1;
    for (int i = 4; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--chars" && i + 1 < argc)
            ranges = argv[++i];
        else if (option == "--padding" && i + 1 < argc)
            padding = std::atoi(argv[++i]);
        else
            return Usage();
    }
    std::vector<unsigned> codes;
    if (size <= 0 || size > 512 || padding < 0 || padding > 64 || !ParseRanges(ranges, codes))
        return Usage();

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::fprintf(stderr, "fontgen: cannot start FreeType\n");
        return 1;
    }
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
    {
        std::fprintf(stderr, "fontgen: cannot read the font %s\n", fontPath.c_str());
        return 1;
    }
    if (FT_Set_Pixel_Sizes(face, 0, size) != 0)
    {
        std::fprintf(stderr, "fontgen: the font has no size %d\n", size);
        return 1;
    }
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(face->size->metrics.descender >> 6);
    const int cellHeight = ascender - descender;

    std::vector<Glyph> glyphs;
    for (unsigned code : codes)
    {
        const unsigned index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph glyph;
        glyph.code = code;
        glyph.index = index;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.left = slot->bitmap_left;
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        glyph.top = slot->bitmap_top;
        glyph.coverage.assign(size_t(glyph.width) * cellHeight, 0);
        // The bitmap's rows into the cell, by their height over the
        // baseline; rows outside the line are cut.
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            const int y = ascender - glyph.top + static_cast<int>(row);
            if (y < 0 || y >= cellHeight)
                continue;
            for (int x = 0; x < glyph.width; ++x)
            {
                unsigned char value = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                    value = bitmap.buffer[row * bitmap.pitch + x];
                else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    value =
                        (bitmap.buffer[row * bitmap.pitch + x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
                glyph.coverage[size_t(y) * glyph.width + x] = value;
            }
        }
        glyphs.push_back(std::move(glyph));
    }
    if (glyphs.empty())
    {
        std::fprintf(stderr, "fontgen: the font has none of the characters asked for\n");
        return 1;
    }

    // Rows of cells in code order, in the narrowest power-of-two width
    // whose rows are no taller than it is wide.
    int imageWidth = 64;
    int imageHeight = 0;
    for (;; imageWidth *= 2)
    {
        int x = 0;
        int y = 0;
        const int rowHeight = cellHeight + 2 * padding;
        for (Glyph& glyph : glyphs)
        {
            const int cellWidth = glyph.width + 2 * padding;
            if (x + cellWidth > imageWidth)
            {
                x = 0;
                y += rowHeight;
            }
            glyph.x = x + padding;
            glyph.y = y + padding;
            x += cellWidth;
        }
        imageHeight = y + rowHeight;
        if (imageHeight <= imageWidth || imageWidth >= 4096)
            break;
    }
    if (imageHeight > 4096)
    {
        std::fprintf(stderr, "fontgen: the glyphs do not fit in a 4096 x 4096 image\n");
        return 1;
    }
    std::vector<unsigned char> rgba(size_t(imageWidth) * imageHeight * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (const Glyph& glyph : glyphs)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < glyph.width; ++x)
                rgba[(size_t(glyph.y + y) * imageWidth + glyph.x + x) * 4 + 3] =
                    glyph.coverage[size_t(y) * glyph.width + x];

    std::vector<Pair> pairs;
    if (FT_HAS_KERNING(face))
        for (const Glyph& left : glyphs)
            for (const Glyph& right : glyphs)
            {
                FT_Vector kerning;
                if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_DEFAULT, &kerning) ==
                        0 &&
                    kerning.x != 0)
                    pairs.push_back({left.code, right.code, kerning.x / 64.0});
            }

    const std::string imagePath = out + ".png";
    if (!WritePng(imagePath, imageWidth, imageHeight, rgba))
    {
        std::fprintf(stderr, "fontgen: cannot write %s\n", imagePath.c_str());
        return 1;
    }
    const std::string descriptionPath = out + ".fnt";
    FILE* file = std::fopen(descriptionPath.c_str(), "wb");
    if (!file)
    {
        std::fprintf(stderr, "fontgen: cannot write %s\n", descriptionPath.c_str());
        return 1;
    }
    std::fprintf(file, "\"Velk::Font\" {\r\n\tCharacters [\r\n");
    for (const Glyph& glyph : glyphs)
    {
        std::fprintf(file, "\t\t\"Velk::FontChar\" {\r\n");
        std::fprintf(file, "\t\t\tCharCode %u\r\n", glyph.code);
        std::fprintf(file, "\t\t\tTexPosition [ %d %d ]\r\n", glyph.x, glyph.y);
        std::fprintf(file, "\t\t\tTexSize [ %d %d ]\r\n", glyph.width, cellHeight);
        std::fprintf(file, "\t\t\tACWidths [ %d %d ]\r\n", glyph.left,
                     glyph.advance - glyph.left - glyph.width);
        std::fprintf(file, "\t\t}\r\n");
    }
    std::fprintf(file, "\t]\r\n");
    if (!pairs.empty())
    {
        std::fprintf(file, "\tPairs [\r\n");
        for (const Pair& pair : pairs)
            std::fprintf(file,
                         "\t\t\"Velk::FontCharPair\" {\r\n\t\t\tCharCodeL %u\r\n\t\t\tCharCodeR "
                         "%u\r\n\t\t\tDelta %s\r\n\t\t}\r\n",
                         pair.left, pair.right, FormatNumber(pair.delta).c_str());
        std::fprintf(file, "\t]\r\n");
    }
    std::fprintf(file, "}\r\n");
    const bool written = std::fclose(file) == 0;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!written)
    {
        std::fprintf(stderr, "fontgen: cannot write %s\n", descriptionPath.c_str());
        return 1;
    }
    std::printf("fontgen: %zu characters, %zu kerning pairs, %d x %d image\n", glyphs.size(),
                pairs.size(), imageWidth, imageHeight);
    return 0;
}
