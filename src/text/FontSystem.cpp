/*
 * Keeps the fonts by lowercased name. Initialize adds the built-in font from the program's bytes,
 * and GetFont loads a named font on first request and caches it. GetDefaultFont resolves "Default"
 * once and falls back to that built-in font, so Initialize must run before it.
 */
#include "text/FontSystem.hpp"

#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "text/Font.hpp"
#include "text/SystemFontData.hpp"

namespace Velk
{

FontSubsystem gFontSubsystem;
FontSystem* gFontSystem = nullptr;

namespace
{
const char* const kSystemFontName = "<systemfont>";
}

FontSystem* FontSubsystem::Create()
{
    return new FontSystem();
}

FontSystem::FontSystem() = default;
FontSystem::~FontSystem() = default;

void FontSystem::Initialize()
{
    auto font =
        std::make_unique<Font>(kSystemFontImage, kSystemFontImageSize, kSystemFontDescription,
                               kSystemFontDescriptionSize, std::string(kSystemFontName) + ".png");
    systemFont = font.get();
    // The key is already lowercase, so GetFont("<systemfont>") finds it.
    fonts[kSystemFontName] = std::move(font);
}

Font* FontSystem::GetFont(const std::string& name)
{
    // Only the key is lowercased; the file path below uses the name as given. A name with no
    // ".fnt" is not cached, so every such call checks the file space again.
    const std::string key = ToLower(name);
    auto found = fonts.find(key);
    if (found != fonts.end())
        return found->second.get();
    // The separator doubled here is collapsed by the file space's path
    // normalisation.
    const std::string path = fontDirectory + "/" + name;
    if (!BundleSystem::GetInstance()->PathExists(path + ".fnt", FIND_FILE))
        return nullptr;
    auto font = std::make_unique<Font>(path);
    Font* result = font.get();
    fonts[key] = std::move(font);
    return result;
}

Font* FontSystem::GetDefaultFont()
{
    if (defaultFont)
        return defaultFont;
    defaultFont = GetFont("Default");
    if (!defaultFont)
    {
        VELK_ASSERT(systemFont != nullptr);
        defaultFont = systemFont;
    }
    return defaultFont;
}

Font* FontSystem::GetFontOrDefault(const std::string& name)
{
    if (!name.empty())
        if (Font* font = GetFont(name))
            return font;
    return GetDefaultFont();
}

Vector2 FontSystem::MeasureText(std::u16string_view text, Font* font, float size)
{
    return (font ? font : GetDefaultFont())->MeasureText(text, size);
}

} // namespace Velk
