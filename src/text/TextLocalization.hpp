// How text actors translate a text that begins with "$": the rest is a key
// of the game's dictionary. The dictionary belongs to the application, which
// sits above the text actors, so the application installs its lookup here
// when it starts and removes it when it goes; without one every key shows
// as itself.
#pragma once

#include <string>

namespace Velk
{

class TextLocalization
{
public:
    virtual ~TextLocalization() = default;
    // The text stored for the key, or "" when there is none.
    virtual const std::string& Lookup(const std::string& key) const = 0;
    // Whether translated texts are to be shown empty.
    virtual bool HidesLocalizedTexts() const = 0;
};

// Not owned; null removes it.
void SetTextLocalization(const TextLocalization* localization);
const TextLocalization* GetTextLocalization();

// The string a text actor shows for `text`: for "$key", the key's
// translation (empty while translated texts are hidden), or the key itself
// when it has none; any other text as it is.
std::string ChooseDisplayedText(const std::string& text);

} // namespace Velk
