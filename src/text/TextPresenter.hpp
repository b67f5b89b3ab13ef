// TextPresenter: the text of a control's skin. It draws as Text does; its
// string is the control's to set (scripts call it defaultText), so it has no
// "Text" property, and its font name can be animated.
#pragma once

#include "text/TextGraphic.hpp"

namespace Velk
{

class TextPresenter : public TextGraphic<TextPresenter>
{
public:
    // The control's text, as scripts call it.
    const std::string& GetDefaultText() const { return GetText(); }
    void SetDefaultText(const std::string& value) { SetText(value); }

    static void RegisterMembers(ClassInfo& info);
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::TextPresenter);
