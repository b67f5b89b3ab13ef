// Text layout on glyph metrics: advances with kerning, line breaking and the
// height of wrapped text.
#include "render/TestFont.hpp"

#include <gtest/gtest.h>

namespace
{

// Letters a to f one unit wide (a 10-pixel cell), the space half a unit;
// no A and C widths unless a test adds them.
TestFont LetterFont()
{
    TestFont font(256, 16);
    for (char16_t c = u'a'; c <= u'f'; ++c)
        font.AddGlyph(c, (c - u'a') * 10.0f, 0, 10, 10, 0, 0);
    font.AddGlyph(u' ', 100, 0, 5, 10, 0, 0);
    return font;
}

TEST(FontBase, AnAdvanceIsTheGlyphWithItsBlanksAndKerningTimesTheSize)
{
    TestFont font(64, 64);
    font.AddGlyph(u'A', 0, 0, 12, 20, 2, 4);
    font.AddGlyph(u'V', 12, 0, 10, 20, 0, 0);
    font.AddKerning(u'A', u'V', -2);
    // A: (2 + 12 + 4) / 20 units; V after A: (10 - 2) / 20 units.
    EXPECT_FLOAT_EQ(font.MeasureText(u"A", 10).x, 9.0f);
    EXPECT_FLOAT_EQ(font.MeasureText(u"V", 10).x, 5.0f);
    // The pair reduces the advance by 2/20 = 0.1 x size.
    EXPECT_FLOAT_EQ(font.MeasureText(u"AV", 10).x, 13.0f);
    EXPECT_FLOAT_EQ(font.MeasureText(u"VA", 10).x, 14.0f);
    EXPECT_FLOAT_EQ(font.MeasureText(u"AV", 10).y, 10.0f);
}

TEST(FontBase, CharactersNotInTheFontTakeNoSpace)
{
    const TestFont font = LetterFont();
    EXPECT_FLOAT_EQ(font.MeasureText(u"a?b", 10).x, font.MeasureText(u"ab", 10).x);
    EXPECT_FLOAT_EQ(font.MeasureText(u"xyz", 10).x, 0.0f);
}

TEST(FontBase, LinesBreakAtTheLastSpaceOrBeforeTheCharacterThatReachesTheWidth)
{
    const TestFont font = LetterFont();
    struct Case
    {
        const char16_t* text;
        int start;
        float width;
        int end;
        int next;
    } cases[] = {
        // "ab " fits, "cd" does not: the break is the space, the next line
        // starts with the second word.
        {u"ab cd", 0, 30, 2, 3},
        {u"ab   cd", 0, 30, 3, 5},
        // One word wider than the box loses the character that reached it.
        {u"abcdef", 0, 40, 3, 3},
        // The last line may fill the width exactly.
        {u"abcd", 0, 40, 4, 0},
        {u"ab cd", 3, 20, 5, 0},
        // A line holds at least one character.
        {u"abc", 0, 5, 1, 1},
        // A line feed always ends the line; a second one gives an empty line.
        {u"ab\ncd", 0, 100, 2, 3},
        {u"a\n\nb", 2, 100, 2, 3},
        // Everything fits.
        {u"ab cd", 0, 100, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " width " << c.width);
        const int end = font.FindLineBreak(c.start, c.width, c.text, 10);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(font.NextLineStart(end, c.text), c.next);
    }
}

TEST(FontBase, TheHeightOfWrappedTextCountsEveryLine)
{
    const TestFont font = LetterFont();
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"", 100, 20, 5), 0.0f);
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"ab", 100, 20, 5), 20.0f);
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"a\nb\nc", 1000, 20, 5), 70.0f);
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"a\n\nb", 1000, 20, 5), 70.0f);
    // "ab " and "cd" at size 20 in a width of 60.
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"ab cd", 60, 20, 5), 45.0f);
}

TEST(FontBase, LayoutInABoxWithNoWidthEnds)
{
    const TestFont font = LetterFont();
    // A line that takes nothing after leading blanks would come back forever.
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u" ab", 0, 10, 0), 20.0f);
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"abc", 0, 10, 0), 10.0f);
    EXPECT_FLOAT_EQ(font.CalcTextHeight(u"ab\n  cd", -5, 10, 0), 10.0f);
}

} // namespace
