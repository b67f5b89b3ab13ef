// What the renderer needs of a bitmap font to draw text: each character's
// glyph (where it lies in the font's texture and how wide it is) and the
// kerning between two characters. Metrics are in units of the font's line
// height, so any font size is a plain scale factor.
//
// The line layout that text boxes share (measuring, line breaking, block
// height) is built here on those two queries. Fonts loaded from files derive
// from this class; it does not load anything itself. Text is a sequence of
// UTF-16 code units, each drawn as the glyph of its code.
#pragma once

#include "core/Vector2.hpp"

#include <cstdint>
#include <string_view>

namespace Velk
{

class Texture;

struct GlyphMetrics
{
    uint16_t charCode = 0;
    // Top-left and size of the glyph in the texture's 0..1 image coordinates.
    Vector2 texPosition;
    Vector2 texSize;
    // (A, C): blank advance before and after the glyph.
    Vector2 acWidths;
    // (glyph width, 1): the glyph's cell.
    Vector2 cellSize;
};

class FontBase
{
public:
    virtual ~FontBase() = default;

    // A character the font lacks gives an all-zero glyph: it takes no space
    // and draws nothing visible. The glyph lives as long as the font.
    virtual const GlyphMetrics& GetGlyph(uint16_t code) const = 0;
    // Extra advance between two characters.
    virtual float GetKerning(uint16_t leftCode, uint16_t rightCode) const = 0;
    // The glyph image; a font without one advances but draws nothing.
    virtual Texture* GetTexture() const = 0;

    // The pen's advance over `glyph` after `previous` (0 at a line's start).
    float CalcAdvance(const GlyphMetrics& glyph, uint16_t previous, float size) const;
    // (sum of the advances, size).
    Vector2 MeasureText(std::u16string_view text, float size) const;
    // Where the line that starts at `start` ends when it must fit
    // `maxWidth`: at the last space or line feed seen, else before the
    // character that reached the width; a line holds at least one character
    // when there is any width at all.
    int FindLineBreak(int start, float maxWidth, std::u16string_view text, float size) const;
    // The start of the line after a break (one line feed, then spaces
    // skipped); 0 when the text ends there.
    int NextLineStart(int breakIndex, std::u16string_view text) const;
    // Height of the text wrapped at `maxWidth`: one size per line and the
    // spacing between lines; 0 for an empty text. Layout ends where a line
    // break would not move on (a box with no width).
    float CalcTextHeight(std::u16string_view text, float maxWidth, float size, float spacing) const;
};

} // namespace Velk
