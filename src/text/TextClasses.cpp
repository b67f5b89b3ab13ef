// Scene files and fonts name these classes; no code needs to. Programs that
// link the library are linked with this symbol marked undefined, which keeps
// every class (and so its registration) in them.
#include "text/Font.hpp"
#include "text/Text.hpp"
#include "text/TextPresenter.hpp"

extern "C" Velk::ClassInfo* const velk_text_classes[] = {
    &Velk::FontChar::GetStaticClassInfo(),      &Velk::FontCharPair::GetStaticClassInfo(),
    &Velk::Font::GetStaticClassInfo(),          &Velk::Text::GetStaticClassInfo(),
    &Velk::TextPresenter::GetStaticClassInfo(),
};
