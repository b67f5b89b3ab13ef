/*
 * Draws a sticker note: a filled and outlined box from the origin to the sticker's size, with a
 * centred label. Every sticker draws its label in one font, held in a single file-level pointer
 * that SetLabelFont replaces.
 */
#include "graphics/Sticker.hpp"

#include "core/StringUtils.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/TextAlignment.hpp"

VELK_DEFINE_CLASS(Velk::Sticker, "Velk::Sticker", &Velk::Sticker::RegisterMembers);

namespace Velk
{

namespace
{
const FontBase* labelFont = nullptr;
}

void Sticker::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Text", &Sticker::GetText, &Sticker::SetText);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'Text' IsMultiline true Localizable true "
                     "}\t]}");
}

Sticker::Sticker()
{
    color = Color(0xFFFFFFC0);
    hitTestMethod = HIT_TEST_BOUNDING_RECT;
}

const FontBase* Sticker::GetLabelFont()
{
    return labelFont;
}

void Sticker::SetLabelFont(const FontBase* font)
{
    labelFont = font;
}

void Sticker::RenderInContext(const RenderContext& context)
{
    if (!IsPresented() || !gRenderer)
        return;
    PlatformRenderer& renderer = *gRenderer;
    RenderContext noteContext = context;
    // Alpha blending is forced whatever the parent's mode, so the fill's alpha lets what lies
    // under the note show through; the pushed context is popped at the end.
    noteContext.blendMode = BLEND_ALPHA;
    renderer.PushRenderContext(noteContext);
    const Vector2 corner(0.0f, 0.0f);
    const Vector2 extent = GetSize();
    renderer.DrawAabb2d(corner, extent, GetColor(), true);
    // The outline is drawn after the fill, so it sits on top of it.
    renderer.DrawAabb2d(corner, extent, Color(0xFF000000), false);
    if (labelFont)
    {
        // A sticker without a parent always shows its own text, even when that text is empty.
        const std::string& label = !text.empty() || !GetParent() ? text : GetParent()->GetName();
        renderer.DrawTextBox(Aabb2(corner, extent), Utf8ToWide(label), Color(0xFF000000), labelSize,
                             *labelFont, ALIGN_HORIZONTAL_CENTER, ALIGN_VERTICAL_CENTER, 0.0f);
    }
    renderer.PopRenderContext();
}

} // namespace Velk
