/*
 * Registers the archive properties of glyph metrics and kerning pairs. It also converts a glyph's
 * pixel values into texture coordinates and line-height units once its texture size is known.
 */
#include "text/FontChar.hpp"

VELK_DEFINE_CLASS(Velk::FontChar, "Velk::FontChar", &Velk::FontChar::RegisterMembers);
VELK_DEFINE_CLASS(Velk::FontCharPair, "Velk::FontCharPair", &Velk::FontCharPair::RegisterMembers);

namespace Velk
{

void FontChar::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("CharCode", &FontChar::GetCharCode, &FontChar::SetCharCode);
    info.AddProperty("TexPosition", &FontChar::GetTexPosition, &FontChar::SetTexPosition);
    info.AddProperty("TexSize", &FontChar::GetTexSize, &FontChar::SetTexSize);
    info.AddProperty("ACWidths", &FontChar::GetACWidths, &FontChar::SetACWidths);
}

void FontChar::ConvertFromPixels(float pixelWidth, float pixelHeight)
{
    // A glyph without height (a bad description) keeps zero metrics rather
    // than dividing by zero: it takes no space.
    const float height = metrics.texSize.y;
    inverseHeight = height != 0.0f ? 1.0f / height : 0.0f;
    // cellSize is taken before texSize is rescaled, so it uses pixels: a 20 x 30 glyph gives
    // inverseHeight 1/30 and a cell of about 0.667 x 1.
    metrics.cellSize = Vector2(metrics.texSize.x * inverseHeight, height != 0.0f ? 1.0f : 0.0f);
    if (pixelWidth > 0.0f && pixelHeight > 0.0f)
    {
        // In a 256 x 256 texture, a glyph at (64, 32) moves to (0.25, 0.125).
        metrics.texPosition =
            Vector2(metrics.texPosition.x / pixelWidth, metrics.texPosition.y / pixelHeight);
        metrics.texSize = Vector2(metrics.texSize.x / pixelWidth, metrics.texSize.y / pixelHeight);
    }
    else
    {
        metrics.texPosition = Vector2(0.0f, 0.0f);
        metrics.texSize = Vector2(0.0f, 0.0f);
    }
    // The blank widths become line heights too: (3, 1.5) pixels on a 30-pixel glyph give (0.1,
    // 0.05).
    metrics.acWidths = metrics.acWidths * inverseHeight;
}

void FontCharPair::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("CharCodeL", &FontCharPair::GetCharCodeL, &FontCharPair::SetCharCodeL);
    info.AddProperty("CharCodeR", &FontCharPair::GetCharCodeR, &FontCharPair::SetCharCodeR);
    info.AddProperty("Delta", &FontCharPair::GetDelta, &FontCharPair::SetDelta);
}

} // namespace Velk
