// One character of a bitmap font and one kerning pair.
//
// A font description lists its characters with their glyph rectangles and
// blank widths in pixels of the font's texture; when a character joins its
// font (FontCharCollection::OnInsert) they are turned into texture
// coordinates and line-height units, so that drawing at any size is a plain
// multiplication. A pair's delta, in pixels of its right character's glyph,
// is turned into the same units.
#pragma once

#include "objects/RTTIClass.hpp"
#include "render/FontBase.hpp"

namespace Velk
{

class FontChar : public RTTIClass<FontChar, Object>
{
public:
    char16_t GetCharCode() const { return metrics.charCode; }
    void SetCharCode(char16_t value) { metrics.charCode = value; }
    Vector2 GetTexPosition() const { return metrics.texPosition; }
    void SetTexPosition(Vector2 value) { metrics.texPosition = value; }
    Vector2 GetTexSize() const { return metrics.texSize; }
    void SetTexSize(Vector2 value) { metrics.texSize = value; }
    Vector2 GetACWidths() const { return metrics.acWidths; }
    void SetACWidths(Vector2 value) { metrics.acWidths = value; }
    Vector2 GetCellSize() const { return metrics.cellSize; }
    float GetInverseHeight() const { return inverseHeight; }

    const GlyphMetrics& GetMetrics() const { return metrics; }

    // From pixels of a texture of `pixelWidth` x `pixelHeight` (0 when the
    // font has no texture) into texture coordinates and line-height units.
    void ConvertFromPixels(float pixelWidth, float pixelHeight);

    // Where the character's kerning entries start in its font's list, -1
    // when it has none (set by the font when it builds its tables).
    int GetKerningStart() const { return kerningStart; }
    void SetKerningStart(int value) { kerningStart = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    GlyphMetrics metrics;
    float inverseHeight = 0.0f;
    int kerningStart = -1;
};

class FontCharPair : public RTTIClass<FontCharPair, Object>
{
public:
    char16_t GetCharCodeL() const { return charCodeL; }
    void SetCharCodeL(char16_t value) { charCodeL = value; }
    char16_t GetCharCodeR() const { return charCodeR; }
    void SetCharCodeR(char16_t value) { charCodeR = value; }
    float GetDelta() const { return delta; }
    void SetDelta(float value) { delta = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    char16_t charCodeL = 0;
    char16_t charCodeR = 0;
    float delta = 0.0f;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::FontChar);
VELK_DECLARE_CLASS(Velk::FontCharPair);
