// What Text and TextPresenter share: a UTF-8 string drawn with a bitmap font
// at a size (the line height, in the actor's units), wrapped into the
// actor's rectangle and aligned across and down, in a colour. The two
// differ only in the members they register.
//
// Setting the font name chooses the font at once (the named one, else the
// default one), so the font system must exist by then. A string that begins
// with "$" is a dictionary key (see TextLocalization). The shadow colour is
// kept, saved and animated, and not drawn.
#pragma once

#include "core/Color.hpp"
#include "graphics/Graphic.hpp"
#include "graphics/GraphicConstants.hpp"

#include <string>

namespace Velk
{

class Font;

// The common part, below the class layers.
class TextFields
{
public:
    // Draws the string into (0, 0)-size in the context (the caller checks
    // that the graphic is shown).
    void Render(const RenderContext& context, const Vector2& size);

    Color textColor{0xFF0000FF};
    Color shadowColor{0xFF000000};
    float fontSize = 15.0f;
    std::string text;
    std::string fontName;
    Font* font = nullptr;
    // The alignments of the archives and scripts (global names).
    ::HorizontalAlignment hAlign = ::ALIGN_HORIZONTAL_LEFT;
    ::VerticalAlignment vAlign = ::ALIGN_VERTICAL_TOP;
    float lineIndent = 0.0f;

private:
    // The string last shown and its UTF-16 form, so that an unchanged text
    // is not converted every frame.
    std::string shown;
    std::u16string wideShown;
};

void SetTextFontName(TextFields& fields, const std::string& name);

template <class D>
class TextGraphic : public AnimableClass<D, Graphic>
{
public:
    void RenderInContext(const RenderContext& context) override
    {
        if (this->IsPresented())
            fields.Render(context, this->GetSize());
    }

    Color GetTextColor() const { return fields.textColor; }
    void SetTextColor(Color value) { fields.textColor = value; }
    Color GetShadowColor() const { return fields.shadowColor; }
    void SetShadowColor(Color value) { fields.shadowColor = value; }
    float GetFontSize() const { return fields.fontSize; }
    void SetFontSize(float value) { fields.fontSize = value; }
    const std::string& GetText() const { return fields.text; }
    void SetText(const std::string& value) { fields.text = value; }
    const std::string& GetFontName() const { return fields.fontName; }
    void SetFontName(const std::string& value) { SetTextFontName(fields, value); }
    Font* GetFont() const { return fields.font; }
    ::HorizontalAlignment GetHAlign() const { return fields.hAlign; }
    void SetHAlign(::HorizontalAlignment value) { fields.hAlign = value; }
    ::VerticalAlignment GetVAlign() const { return fields.vAlign; }
    void SetVAlign(::VerticalAlignment value) { fields.vAlign = value; }
    float GetLineIndent() const { return fields.lineIndent; }
    void SetLineIndent(float value) { fields.lineIndent = value; }

protected:
    TextGraphic() = default;
    TextGraphic(const TextGraphic& other) = default;
    TextGraphic& operator=(const TextGraphic& other) = default;

    TextFields fields;
};

} // namespace Velk
