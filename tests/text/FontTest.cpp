// Fonts read from their descriptions, the layout rules on them, the font
// system's lookups, the built-in system font, "$" texts, and descriptions
// that are wrong. No renderer here: fonts have no texture, which is also how
// a font whose image is missing behaves.
#include "text/Font.hpp"
#include "app/Dictionary.hpp"
#include "files/BundleSystem.hpp"
#include "files/MemoryStream.hpp"
#include "graphics/Visual.hpp"
#include "objects/ClassRegistry.hpp"
#include "render/ReportSupport.hpp"
#include "text/FontSystem.hpp"
#include "text/Text.hpp"
#include "text/TextLocalization.hpp"
#include "text/TextPresenter.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

using Velk::Font;
using Velk::FontSystem;
using Velk::Testing::AssertionOf;
using Velk::Testing::ReportOf;

std::string TextDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/text";
}

class FontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Velk::BundleSystem::GetInstance()->MountDirectory(TextDataPath());
        Velk::gFontSystem = Velk::gFontSubsystem.Create();
        Velk::gFontSystem->Initialize();
    }

    void TearDown() override
    {
        delete Velk::gFontSystem;
        Velk::gFontSystem = nullptr;
        Velk::BundleSystem::GetInstance()->Unmount(TextDataPath());
    }

    FontSystem& Fonts() { return *Velk::gFontSystem; }
    Font& Tiny() { return *Fonts().GetFont("Tiny"); }

    // The lines FindLineBreak and NextLineStart cut a text into, joined by
    // "|".
    std::string Lines(const std::u16string& text, float width, float size = 20.0f)
    {
        std::string lines;
        int start = 0;
        for (int guard = 0; guard < 100; ++guard)
        {
            const int end = Tiny().FindLineBreak(start, width, text, size);
            for (int i = start; i < end; ++i)
                lines += static_cast<char>(text[i]);
            const int next = Tiny().NextLineStart(end, text);
            if (next == 0)
                break;
            lines += "|";
            start = next;
        }
        return lines;
    }
};

TEST_F(FontTest, CharactersBecomeTextureCoordinatesAndLineHeightUnits)
{
    const Velk::GlyphMetrics& a = Tiny().GetGlyph(u'A');
    EXPECT_EQ(a.charCode, u'A');
    EXPECT_FLOAT_EQ(a.cellSize.x, 0.5f);
    EXPECT_FLOAT_EQ(a.cellSize.y, 1.0f);
    const Velk::GlyphMetrics& space = Tiny().GetGlyph(u' ');
    EXPECT_FLOAT_EQ(space.cellSize.x, 0.0f);
    EXPECT_FLOAT_EQ(space.acWidths.y, 0.25f);
    // Without a texture there is nothing to point into.
    EXPECT_EQ(Tiny().GetTexture(), nullptr);
    EXPECT_FLOAT_EQ(a.texSize.x, 0.0f);
    // The pair's 2 pixels in V's 20-pixel cell.
    EXPECT_FLOAT_EQ(Tiny().GetKerning(u'A', u'V'), -0.1f);
    EXPECT_FLOAT_EQ(Tiny().GetKerning(u'V', u'A'), 0.0f);
    EXPECT_FLOAT_EQ(Tiny().GetKerning(u'Z', u'V'), 0.0f);
}

TEST_F(FontTest, LayoutFollowsTheLineRules)
{
    // Letters 10 wide, the space 5, at size 20.
    struct Case
    {
        const char16_t* text;
        float width;
        const char* lines;
    } cases[] = {
        // "AB " fits in 30, "AB V" does not: the break is the space and the
        // next line starts with the second word.
        {u"AB VB", 30, "AB|VB"},
        // The break is the last space that fitted; the spaces after it are
        // skipped.
        {u"AB   VB", 30, "AB |VB"},
        // A word wider than the box loses the character that brought the
        // width to the box's (here the third A, which fills it exactly),
        // while the last line may fill it exactly.
        {u"AAAAA", 30, "AA|AAA"},
        // The last line may fill the width exactly.
        {u"AAA", 30, "AAA"},
        // A line holds at least one character.
        {u"AB", 5, "A|B"},
        // A line feed always ends a line; two give an empty line.
        {u"A\nB", 100, "A|B"},
        {u"A\n\nB", 100, "A||B"},
        // Characters the font lacks take no space.
        {u"A??B??A", 30, "A??B??A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

TEST_F(FontTest, MeasuresHeightsAndKerningAtAnySize)
{
    struct Case
    {
        const char16_t* text;
        float width;
        float size;
        float spacing;
        float textWidth;
        float height;
    } cases[] = {
        // Three lines at 20 with 5 between them.
        {u"A\n\nB", 100, 20, 5, 20, 70},
        {u"AB VB", 30, 20, 5, 45, 45},
        {u"", 100, 20, 5, 0, 0},
        // A-V closes up by 0.1 x size; V-A does not.
        {u"AV", 100, 20, 0, 18, 20},
        {u"VA", 100, 20, 0, 20, 20},
        {u"AV", 100, 40, 0, 36, 40},
        {u"A\u4E00\u0001B", 100, 10, 0, 10, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " width " << c.width);
        EXPECT_FLOAT_EQ(Tiny().MeasureText(c.text, c.size).x, c.textWidth);
        EXPECT_FLOAT_EQ(Tiny().CalcTextHeight(c.text, c.width, c.size, c.spacing), c.height);
    }
}

TEST_F(FontTest, TheFontSystemCachesFontsByNameWithoutCase)
{
    Font* tiny = Fonts().GetFont("Tiny");
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(Fonts().GetFont("TINY"), tiny);
    EXPECT_EQ(Fonts().GetFont("tiny"), tiny);
    EXPECT_EQ(Fonts().GetFont("Nowhere"), nullptr);
    EXPECT_EQ(Fonts().GetFont("Nowhere"), nullptr);
    // No "Default" here: the system font stands in.
    EXPECT_EQ(Fonts().GetFontOrDefault("Nowhere"), Fonts().GetSystemFont());
    EXPECT_EQ(Fonts().GetFontOrDefault(""), Fonts().GetSystemFont());
    EXPECT_EQ(Fonts().GetFontOrDefault("tiny"), tiny);
    EXPECT_FLOAT_EQ(Fonts().MeasureText(u"AV", tiny, 20).x, 18.0f);
}

TEST_F(FontTest, TheSystemFontCoversLatinGreekCyrillicAndArrows)
{
    Font* system = Fonts().GetSystemFont();
    ASSERT_NE(system, nullptr);
    for (char16_t code :
         {u' ', u'A', u'z', u'\u00E9', u'\u03A9', u'\u0416', u'\u2192', u'\u21D2', u'\u20AC'})
    {
        SCOPED_TRACE(testing::Message() << "code " << int(code));
        EXPECT_EQ(system->GetGlyph(code).charCode, code);
        EXPECT_GT(system->MeasureText(std::u16string(1, code), 20).x, 0.0f);
    }
    // Beyond the ranges it was made for.
    EXPECT_FLOAT_EQ(system->MeasureText(u"\u2200", 20).x, 0.0f);
    EXPECT_FLOAT_EQ(system->MeasureText(u"\u2150", 20).x, 0.0f);
    // DejaVu Sans kerns A and V.
    EXPECT_LT(system->GetKerning(u'A', u'V'), 0.0f);
}

TEST_F(FontTest, ALaterCharacterOfTheSameCodeWinsAndCodesKeepTheirLow16Bits)
{
    const std::string description = "\"Velk::Font\" { Characters [\n"
                                    "\"Velk::FontChar\" { CharCode 65601 TexSize [ 10 20 ] }\n"
                                    "\"Velk::FontChar\" { CharCode 65 TexSize [ 30 20 ] } ] }";
    Font font(nullptr, 0, description.data(), description.size(), "font.png");
    EXPECT_FLOAT_EQ(font.GetGlyph(u'A').cellSize.x, 1.5f);
    EXPECT_EQ(font.GetCharacters().GetItem(0)->GetCharCode(), u'A');
}

TEST_F(FontTest, BadDescriptionsEndInTheEnginesReports)
{
    EXPECT_NE(AssertionOf([&] { Fonts().GetFont("StrayPair"); }).find("Invalid character code: 90"),
              std::string::npos);
    const std::string truncated = AssertionOf([&] { Fonts().GetFont("Truncated"); });
    EXPECT_NE(truncated.find("Syntax error on line"), std::string::npos) << truncated;
    const std::string malformed = AssertionOf([&] { Fonts().GetFont("Malformed"); });
    EXPECT_NE(malformed.find("Couldn't find expected integer expression"), std::string::npos)
        << malformed;
    // Nothing was kept of them.
    EXPECT_NE(AssertionOf([&] { Fonts().GetFont("Truncated"); }), "");
    // Fonts are made by the font system only.
    EXPECT_NE(ReportOf([] { Velk::ClassRegistry::GetInstance()->CreateObject("Velk::Font"); }), "");
}

// The application's lookup, over a real dictionary.
class DictionaryLookup : public Velk::TextLocalization
{
public:
    explicit DictionaryLookup(const std::string& text)
    {
        Velk::MemoryStream stream(text.data(), int(text.size()), 0);
        dictionary.Load(stream, "Dictionary.txt");
    }
    const std::string& Lookup(const std::string& key) const override
    {
        return dictionary.Lookup(key);
    }
    bool HidesLocalizedTexts() const override { return hide; }

    Velk::Dictionary dictionary;
    bool hide = false;
};

TEST(TextLocalization, DollarTextsShowTheirTranslationOrTheirKey)
{
    DictionaryLookup lookup("[Greeting]\r\nBonjour\r\n[Empty]\r\n");
    Velk::SetTextLocalization(&lookup);
    struct Case
    {
        const char* text;
        bool hide;
        const char* shown;
    } cases[] = {
        {"$Greeting", false, "Bonjour"}, {"$Greeting", true, ""},
        {"$Missing", false, "Missing"},  {"$Missing", true, "Missing"},
        {"$Empty", false, "Empty"},      {"Greeting", false, "Greeting"},
        {"Greeting", true, "Greeting"},  {"$", false, ""},
    };
    for (const Case& c : cases)
    {
        lookup.hide = c.hide;
        EXPECT_EQ(Velk::ChooseDisplayedText(c.text), c.shown) << c.text << " hide " << c.hide;
    }
    Velk::SetTextLocalization(nullptr);
    EXPECT_EQ(Velk::ChooseDisplayedText("$Greeting"), "Greeting");
}

TEST_F(FontTest, TextsChooseTheirFontByNameAndRegisterTheirMembers)
{
    Velk::Text text;
    EXPECT_EQ(text.GetFont(), nullptr);
    EXPECT_EQ(text.GetTextColor(), Velk::Color(0xFF0000FF));
    EXPECT_FLOAT_EQ(text.GetFontSize(), 15.0f);
    text.SetFontName("TINY");
    EXPECT_EQ(text.GetFont(), &Tiny());
    text.SetFontName("Nowhere");
    EXPECT_EQ(text.GetFont(), Fonts().GetSystemFont());

    const Velk::ClassInfo& textClass = Velk::Text::GetStaticClassInfo();
    const Velk::ClassInfo& presenterClass = Velk::TextPresenter::GetStaticClassInfo();
    EXPECT_NE(textClass.FindProperty("Text"), nullptr);
    EXPECT_EQ(presenterClass.FindProperty("Text"), nullptr);
    EXPECT_NE(presenterClass.FindProperty("FontName"), nullptr);

    // A skin's visual finds its text presenter among its children.
    Velk::Visual visual;
    visual.actors.Append(new Velk::Text);
    auto* presenter = new Velk::TextPresenter;
    visual.actors.Append(presenter);
    EXPECT_EQ(visual.FindTextPresenter(), presenter);
}

} // namespace
