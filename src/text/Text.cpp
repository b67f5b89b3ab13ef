/*
 * Registers the Text actor's archive properties with their getters and setters. Each property
 * except FontName is marked animatable with the animator that fits its type, and editor metadata
 * describes how each property is edited.
 */
#include "text/Text.hpp"

#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Text, "Velk::Text", &Velk::Text::RegisterMembers);

namespace Velk
{

void Text::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("FontName", &Text::GetFontName, &Text::SetFontName);
    info.AddProperty("FontSize", &Text::GetFontSize, &Text::SetFontSize);
    info.DeclareAnimatable("FontSize", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("LineIndent", &Text::GetLineIndent, &Text::SetLineIndent);
    info.DeclareAnimatable("LineIndent", &FloatAnimator::GetStaticClassInfo());
    // Text is animated as a whole string through SetText, and a "$key" value is still translated
    // when drawn, since Render resolves it each frame.
    info.AddProperty("Text", &Text::GetText, &Text::SetText);
    info.DeclareAnimatable("Text", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("TextColor", &Text::GetTextColor, &Text::SetTextColor);
    info.DeclareAnimatable("TextColor", &ColorAnimator::GetStaticClassInfo());
    info.AddProperty("ShadowColor", &Text::GetShadowColor, &Text::SetShadowColor);
    info.DeclareAnimatable("ShadowColor", &ColorAnimator::GetStaticClassInfo());
    info.AddProperty("HAlign", &Text::GetHAlign, &Text::SetHAlign);
    info.DeclareAnimatable("HAlign", &HAlignAnimator::GetStaticClassInfo());
    info.AddProperty("VAlign", &Text::GetVAlign, &Text::SetVAlign);
    info.DeclareAnimatable("VAlign", &VAlignAnimator::GetStaticClassInfo());
    // Unlike TextPresenter, FontName is described here as a font property and Text as multiline
    // and localizable. ShadowColor is listed and saved although Render does not draw it.
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::FontProperty' { Name 'FontName' }\t\t"
                     "'Metadata::FloatProperty' { Name 'FontSize' }\t\t"
                     "'Metadata::StringProperty' { Name 'Text' IsMultiline true Localizable true "
                     "}\t\t"
                     "'Metadata::ColorProperty' { Name 'TextColor' }\t\t"
                     "'Metadata::ColorProperty' { Name 'ShadowColor' }\t\t"
                     "'Metadata::EnumProperty' { Name 'HAlign' Values 'Left,Center,Right' }\t\t"
                     "'Metadata::EnumProperty' { Name 'VAlign' Values 'Top,Center,Bottom' }\t\t"
                     "'Metadata::FloatProperty' { Name 'LineIndent' }\t]}");
}

} // namespace Velk
