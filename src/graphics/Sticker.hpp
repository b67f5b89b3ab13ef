// Sticker: a note on the scene, a filled rectangle in its own colour with a
// black outline and a black label (its text, or its parent's name when the
// text is empty) centred in it. Pale yellow by default.
#pragma once

#include "graphics/Graphic.hpp"

#include <string>

namespace Velk
{

class FontBase;

class Sticker : public RTTIClass<Sticker, Graphic>
{
public:
    static constexpr float labelSize = 15.0f;

    Sticker();

    // Draws the note (not its children) when shown.
    void RenderInContext(const RenderContext& context) override;
    Vector2 GetDefaultSize() override { return Graphic::GetDefaultSize(); }

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }

    // The font labels are drawn with: the font system's default font, which
    // the application sets when it starts the font system. Without one the
    // label is left out.
    static const FontBase* GetLabelFont();
    static void SetLabelFont(const FontBase* font);

    static void RegisterMembers(ClassInfo& info);

private:
    std::string text;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Sticker);
