/*
 * Holds the one installed dictionary lookup and uses it to pick the string a text actor shows.
 */
#include "text/TextLocalization.hpp"

namespace Velk
{

namespace
{
const TextLocalization* installed = nullptr;
}

void SetTextLocalization(const TextLocalization* localization)
{
    installed = localization;
}

const TextLocalization* GetTextLocalization()
{
    return installed;
}

std::string ChooseDisplayedText(const std::string& text)
{
    if (text.empty() || text[0] != '$')
        return text;
    // For "$title" the key is "title"; a lone "$" gives an empty key.
    std::string key = text.substr(1);
    if (!installed)
        return key;
    const std::string& translation = installed->Lookup(key);
    if (translation.empty())
        return key;
    return installed->HidesLocalizedTexts() ? std::string() : translation;
}

} // namespace Velk
