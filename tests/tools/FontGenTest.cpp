// fontgen on real fonts: its output reads back through the engine, draws
// the same pixels as FreeType's own rendering of the string, keeps the
// font's kerning, and comes out the same every time.
#include "files/BundleSystem.hpp"
#include "platform/gl/RendererTestSupport.hpp"
#include "text/Font.hpp"
#include "text/FontSystem.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    // Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

int RunFontgen(const std::string& arguments)
{
    // FONTGEN names the tool; its output is discarded, and std::system returns a wait status that
    // is decoded below.
    const std::string command = std::string(FONTGEN) + " " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A tool ended by a signal gives -1, so it never matches the exit codes 0, 1 or 2 that the
    // tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// FreeType's rendering of `text` in white on black, pen starting at (x, y)
// at the top of the line, glyphs placed by their hinted advances and the
// font's kerning, cut to the line as the font's cells are.
Image RenderWithFreeType(const std::string& fontPath, int pixelSize, const std::u16string& text,
                         int x, int y, int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * height * 4, 0);
    // Starting at index 3 and stepping by 4 reaches only the alpha bytes, leaving an opaque black
    // image.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    FT_Library library;
    FT_Face face;
    // EXPECT rather than ASSERT, since googletest's ASSERT macros can only be used in functions
    // that return void.
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, fontPath.c_str(), 0, &face), 0);
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    // FreeType's size metrics are 26.6 fixed point, so shifting by 6 gives whole pixels; the
    // descender is negative, so an ascender of 15 and a descender of -4 give a line height of 19.
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int lineHeight = ascender - int(face->size->metrics.descender >> 6);
    int pen = x;
    unsigned previous = 0;
    for (char16_t code : text)
    {
        const unsigned index = FT_Get_Char_Index(face, code);
        // previous starts at 0, so the first glyph takes no kerning.
        if (previous)
        {
            FT_Vector kerning;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += int(kerning.x >> 6);
        }
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
        {
            const int lineRow = ascender - face->glyph->bitmap_top + int(row);
            // Rows above or below the line are dropped, the same way the font's cells cut glyphs
            // to the line.
            if (lineRow < 0 || lineRow >= lineHeight)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column)
            {
                const int px = pen + face->glyph->bitmap_left + int(column);
                const int py = y + lineRow;
                if (px < 0 || px >= width || py < 0 || py >= height)
                    continue;
                uint8_t* pixel = &image.pixels[(size_t(py) * width + px) * 4];
                // Rows are indexed by pitch, which can be larger than the bitmap's width.
                const uint8_t value = bitmap.buffer[row * bitmap.pitch + column];
                for (int channel = 0; channel < 3; ++channel)
                    pixel[channel] = std::max(pixel[channel], value);
            }
        }
        pen += int(face->glyph->advance.x >> 6);
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

struct FontCase
{
    const char* file;
    int pixelSize;
};

// googletest uses this to print a parameter in failure messages instead of its raw bytes.
void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.file << " at " << c.pixelSize << " px";
}

class FontGen : public GLRendererTest, public testing::WithParamInterface<FontCase>
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        work = fs::current_path() / "fontgen-work";
        // Removed first, so files left by an earlier run cannot satisfy the checks;
        // GetFont("made") below finds Made in the Fonts folder under this mounted directory.
        fs::remove_all(work);
        fs::create_directories(work / "Fonts");
        Velk::BundleSystem::GetInstance()->MountDirectory(work.string());
        Velk::gFontSystem = Velk::gFontSubsystem.Create();
        Velk::gFontSystem->Initialize();
    }

    void TearDown() override
    {
        delete Velk::gFontSystem;
        Velk::gFontSystem = nullptr;
        Velk::BundleSystem::GetInstance()->Unmount(work.string());
        GLRendererTest::TearDown();
    }

    fs::path work;
};

TEST_P(FontGen, TheFontReadsBackKernsAndDrawsAsFreeTypeDoes)
{
    const std::string fontPath = std::string("/usr/share/fonts/truetype/dejavu/") + GetParam().file;
    const std::string size = std::to_string(GetParam().pixelSize);
    const fs::path out = work / "Fonts" / "Made";
    // Printable ASCII plus 913 to 969, which covers the Omega (937) checked below.
    ASSERT_EQ(RunFontgen(fontPath + " " + size + " " + out.string() + " --chars 32-126,913-969"),
              0);
    // The second output sits outside Fonts and serves only for the byte-for-byte comparison.
    ASSERT_EQ(RunFontgen(fontPath + " " + size + " " + (work / "Again").string() +
                         " --chars 32-126,913-969"),
              0);
    // The same input gives the same bytes.
    EXPECT_EQ(ReadFile(out.string() + ".fnt"), ReadFile((work / "Again.fnt").string()));
    EXPECT_EQ(ReadFile(out.string() + ".png"), ReadFile((work / "Again.png").string()));
    const std::string description = ReadFile(out.string() + ".fnt");
    // A kerning pair for A (65) and V (86), written in the layout the tool uses, with CRLF line
    // ends and tab indents.
    EXPECT_NE(description.find("CharCodeL 65\r\n\t\t\tCharCodeR 86\r\n"), std::string::npos);

    // The lower-case name still finds Made, since the font system looks fonts up without regard to
    // case.
    Velk::Font* font = Velk::gFontSystem->GetFont("made");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_LT(font->GetKerning(u'A', u'V'), 0.0f);
    EXPECT_EQ(font->GetGlyph(u'\u03A9').charCode, u'\u03A9');

    // Drawn at the font's own line height, glyph pixels land on screen
    // pixels one to one.
    const float lineHeight = font->GetGlyph(u'A').texSize.y * font->GetTexture()->GetHeight();
    const std::u16string text = u"AVJy\u03A9";
    const Image drawn = RenderFrame(
        BLACK,
        [&] { gRenderer->DrawText(Vector2(2, 4), text, *font, Color(WHITE), lineHeight, 0.0f); });
    const Image expected =
        RenderWithFreeType(fontPath, GetParam().pixelSize, text, 2, 4, WIDTH, HEIGHT);
    int worst = 0;
    int lit = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
        {
            worst = std::max(worst, ColorDistance(PixelAt(drawn, x, y), PixelAt(expected, x, y)));
            // The reference is white on black, so every channel is equal and checking the low byte
            // suffices; more than 40 bright pixels shows that text was actually drawn.
            lit += (PixelAt(expected, x, y) & 0xFF) > 128;
        }
    EXPECT_GT(lit, 40);
    EXPECT_LE(worst, 8) << "written as fontgen-" << GetParam().file << ".actual.png";
    // Both images are written only on failure, so a passing run leaves no files behind.
    if (worst > 8)
    {
        WritePng(std::string("fontgen-") + GetParam().file + ".actual.png", drawn);
        WritePng(std::string("fontgen-") + GetParam().file + ".expected.png", expected);
    }
}

// Named by font, so the test names stay the same from build to build.
INSTANTIATE_TEST_SUITE_P(Fonts, FontGen,
                         testing::Values(FontCase{"DejaVuSans.ttf", 16},
                                         FontCase{"DejaVuSerif.ttf", 16}),
                         [](const testing::TestParamInfo<FontCase>& info) {
                             // Gives names such as DejaVuSans16.
                             std::string name = fs::path(info.param.file).stem().string();
                             return name + std::to_string(info.param.pixelSize);
                         });

TEST(FontGenArguments, BadArgumentsAndMissingFontsFailWithoutOutput)
{
    const fs::path work = fs::current_path() / "fontgen-bad";
    fs::remove_all(work);
    fs::create_directories(work);
    // With no arguments, a size of 0 and a reversed range of 9-3, the tool must exit with 2; with
    // a missing font file it must exit with 1.
    EXPECT_EQ(RunFontgen(""), 2);
    EXPECT_EQ(
        RunFontgen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 0 " + (work / "x").string()),
        2);
    EXPECT_EQ(RunFontgen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 " +
                         (work / "x").string() + " --chars 9-3"),
              2);
    EXPECT_EQ(RunFontgen((work / "missing.ttf").string() + " 12 " + (work / "x").string()), 1);
    // None of these runs may leave output behind.
    EXPECT_FALSE(fs::exists(work / "x.fnt"));
}

} // namespace
