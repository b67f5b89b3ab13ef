/*
 * Registers TextPresenter's archive properties, each of them animatable, with editor metadata. It
 * registers no Text property, so its string is not among its archived or animated properties.
 */
#include "text/TextPresenter.hpp"

#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::TextPresenter, "Velk::TextPresenter",
                  &Velk::TextPresenter::RegisterMembers);

namespace Velk
{

void TextPresenter::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("FontName", &TextPresenter::GetFontName, &TextPresenter::SetFontName);
    // An animated FontName goes through SetFontName on each change. That looks the font up in the
    // font system and may load it from the file space, so the font system must exist while the
    // animation runs.
    info.DeclareAnimatable("FontName", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("TextColor", &TextPresenter::GetTextColor, &TextPresenter::SetTextColor);
    info.DeclareAnimatable("TextColor", &ColorAnimator::GetStaticClassInfo());
    info.AddProperty("ShadowColor", &TextPresenter::GetShadowColor, &TextPresenter::SetShadowColor);
    info.DeclareAnimatable("ShadowColor", &ColorAnimator::GetStaticClassInfo());
    info.AddProperty("FontSize", &TextPresenter::GetFontSize, &TextPresenter::SetFontSize);
    info.DeclareAnimatable("FontSize", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("HAlign", &TextPresenter::GetHAlign, &TextPresenter::SetHAlign);
    info.DeclareAnimatable("HAlign", &HAlignAnimator::GetStaticClassInfo());
    info.AddProperty("VAlign", &TextPresenter::GetVAlign, &TextPresenter::SetVAlign);
    info.DeclareAnimatable("VAlign", &VAlignAnimator::GetStaticClassInfo());
    info.AddProperty("LineIndent", &TextPresenter::GetLineIndent, &TextPresenter::SetLineIndent);
    info.DeclareAnimatable("LineIndent", &FloatAnimator::GetStaticClassInfo());
    // FontName is described here as a plain string property rather than a font property, and no
    // property is marked localizable.
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::ColorProperty' { Name 'TextColor' }\t\t"
                     "'Metadata::ColorProperty' { Name 'ShadowColor' }\t\t"
                     "'Metadata::FloatProperty' { Name 'FontSize' }\t\t"
                     "'Metadata::StringProperty' { Name 'FontName' }\t\t"
                     "'Metadata::EnumProperty' { Name 'HAlign' Values 'Left,Center,Right' }\t\t"
                     "'Metadata::EnumProperty' { Name 'VAlign' Values 'Top,Center,Bottom' }\t\t"
                     "'Metadata::FloatProperty' { Name 'LineIndent' }\t]}");
}

} // namespace Velk
