/*
 * Builds line layout on GetGlyph and GetKerning. CalcAdvance prices one glyph, MeasureText sums a
 * run, and CalcTextHeight alternates FindLineBreak and NextLineStart until the next start stops
 * moving forward.
 */
#include "render/FontBase.hpp"

namespace Velk
{

float FontBase::CalcAdvance(const GlyphMetrics& glyph, uint16_t previous, float size) const
{
    // A = 0.1, width 0.5, C = 0.1 and kerning -0.05 at size 20 give (0.1 + 0.5 + 0.1 - 0.05) * 20
    // = 13.
    return (glyph.acWidths.x + glyph.cellSize.x + glyph.acWidths.y +
            GetKerning(previous, glyph.charCode)) *
           size;
}

Vector2 FontBase::MeasureText(std::u16string_view text, float size) const
{
    float width = 0.0f;
    uint16_t previous = 0;
    for (char16_t code : text)
    {
        width += CalcAdvance(GetGlyph(code), previous, size);
        previous = code;
    }
    return Vector2(width, size);
}

int FontBase::FindLineBreak(int start, float maxWidth, std::u16string_view text, float size) const
{
    const int length = static_cast<int>(text.size());
    int i = start;
    float width = 0.0f;
    int lastBreak = 0;
    // Width is tested before the add, so the character that reaches maxWidth is still counted.
    // With advances of 10 and maxWidth 25, "abcd" leaves at i = 3 and returns 2.
    while (width < maxWidth && i < length)
    {
        const char16_t code = text[i];
        if (code == u'\n')
        {
            lastBreak = i;
            break;
        }
        if (code == u' ')
            lastBreak = i;
        const uint16_t previous = i > start ? text[i - 1] : 0;
        width += CalcAdvance(GetGlyph(code), previous, size);
        ++i;
    }
    // With advances of 10 and maxWidth 25, "ab cd" from 0 breaks at the space (2), and from 3 fits
    // whole and returns 5.
    if (i == length && width <= maxWidth)
        return length;
    if (lastBreak > 0)
        return lastBreak;
    return i - start > 1 ? i - 1 : i;
}

int FontBase::NextLineStart(int breakIndex, std::u16string_view text) const
{
    const int length = static_cast<int>(text.size());
    int i = breakIndex;
    if (i < length && text[i] == u'\n')
        ++i;
    while (i < length && text[i] == u' ')
        ++i;
    // Returning 0 at the end makes CalcTextHeight's "> start" test fail, which ends layout after
    // the last line.
    return i < length ? i : 0;
}

float FontBase::CalcTextHeight(std::u16string_view text, float maxWidth, float size,
                               float spacing) const
{
    if (text.empty())
        return 0.0f;
    float height = size;
    int start = 0;
    int next = 0;
    while ((next = NextLineStart(FindLineBreak(start, maxWidth, text, size), text)) > start)
    {
        height += size + spacing;
        start = next;
    }
    return height;
}

} // namespace Velk
