// FontSystem: the fonts of a game, loaded by name from the "Fonts/" folder
// of the mounted file space and kept until the font system goes, and the
// built-in system font, which is part of the program (rendered from DejaVu
// Sans when the program is built), so that a game with no fonts of its own
// can always draw text.
//
// The application creates the font system once its renderer exists (font
// textures live in the renderer's device) and destroys it before the
// renderer. Asking for it at any other time is an assertion failure.
#pragma once

#include "core/CoreUtils.hpp"
#include "core/Vector2.hpp"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Velk
{

class Font;

class FontSystem
{
public:
    FontSystem();
    ~FontSystem();
    FontSystem(const FontSystem&) = delete;
    FontSystem& operator=(const FontSystem&) = delete;

    // Builds the system font from the program's byte blocks and keeps it
    // under "<systemfont>".
    void Initialize();

    // The cached font of this name (compared without ASCII case), else the
    // one made from fontDirectory/name when the file space has its ".fnt";
    // null (and nothing kept) otherwise.
    Font* GetFont(const std::string& name);
    // "Default" when the game has it, else the system font; kept once found.
    Font* GetDefaultFont();
    // GetFont(name) when name is not empty and the font exists, else the
    // default font.
    Font* GetFontOrDefault(const std::string& name);
    Font* GetSystemFont() const { return systemFont; }
    // Measured with the default font when font is null.
    Vector2 MeasureText(std::u16string_view text, Font* font, float size);

    const std::string& GetFontDirectory() const { return fontDirectory; }

private:
    std::string fontDirectory = "Fonts/";
    std::map<std::string, std::unique_ptr<Font>> fonts;
    Font* defaultFont = nullptr;
    Font* systemFont = nullptr;
};

// Creates the font system.
class FontSubsystem : public SubsystemBase<FontSystem>
{
public:
    FontSystem* Create() override;
};

extern FontSubsystem gFontSubsystem;
// The font system the application created; null before Startup and after
// teardown. Reach it with CheckedService.
extern FontSystem* gFontSystem;

} // namespace Velk
