/*
 * Resolves a text actor's font when its name is set, and draws its possibly translated string each
 * frame through the renderer.
 */
#include "text/TextGraphic.hpp"

#include "core/StringUtils.hpp"
#include "render/PlatformRenderer.hpp"
#include "text/Font.hpp"
#include "text/FontSystem.hpp"
#include "text/TextLocalization.hpp"

namespace Velk
{

void SetTextFontName(TextFields& fields, const std::string& name)
{
    fields.fontName = name;
    // The name is kept as given even when it falls back to the default font, so it is saved
    // unchanged.
    fields.font = CheckedService(gFontSystem).GetFontOrDefault(name);
}

void TextFields::Render(const RenderContext& context, const Vector2& size)
{
    if (!gRenderer)
        return;
    std::string displayed = ChooseDisplayedText(text);
    if (displayed != shown)
    {
        wideShown = Utf8ToWide(displayed);
        shown = std::move(displayed);
    }
    if (wideShown.empty())
        return;
    // A null font, as before any name is set, draws with the default font.
    const Font* drawnFont = font ? font : CheckedService(gFontSystem).GetDefaultFont();
    PlatformRenderer& renderer = *gRenderer;
    renderer.PushRenderContext(context);
    renderer.DrawTextBox(Aabb2(Vector2(0.0f, 0.0f), size), wideShown, textColor * context.color,
                         fontSize, *drawnFont, hAlign, vAlign, lineIndent);
    renderer.PopRenderContext();
}

} // namespace Velk
