// Font: a bitmap font, a texture of glyph images and a description (a text
// archive "Velk::Font" with the collections "Characters" and "Pairs") of
// where each character's glyph lies, how wide its blanks are and which
// pairs of characters kern.
//
// Characters are converted into texture coordinates and line-height units
// as they join the font, which needs the texture's size: the texture is
// loaded before the description. A pair refers to a character listed before
// it ("Invalid character code: %d" otherwise). After reading, BuildTables
// makes the lookups: a page of 256 glyph pointers for each 256 codes that
// have a character, and per character the list of its kerning pairs.
//
// Fonts are made by the FontSystem only; the class registry refuses to make
// one by name. Textures live in the renderer's device: without a renderer a
// font has none, and then it advances but draws nothing.
#pragma once

#include "objects/Collection.hpp"
#include "render/FontBase.hpp"
#include "text/FontChar.hpp"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velk
{

class Font;
class Texture;

class FontCharCollection : public Collection<FontCharCollection, FontChar>
{
public:
    explicit FontCharCollection(Font* font) : Collection(true), font(font) {}
    void OnInsert(int index);

private:
    Font* font;
};

class FontCharPairCollection : public Collection<FontCharPairCollection, FontCharPair>
{
public:
    explicit FontCharPairCollection(Font* font) : Collection(true), font(font) {}
    void OnInsert(int index);

private:
    Font* font;
};

class Font : public AbstractRTTIClass<Font, Object>, public FontBase
{
public:
    // The texture is the first of path + ".dds", ".pvr", ".png" that exists
    // in the mounted file space; the description is path + ".fnt" when it
    // exists (else the font has no characters).
    explicit Font(const std::string& path);
    // A font from bytes in memory: an image file (null or empty for none)
    // and the description's text; `textureName` names the texture in
    // reports.
    Font(const void* image, size_t imageSize, const char* description, size_t descriptionSize,
         const std::string& textureName);
    ~Font() override;

    const GlyphMetrics& GetGlyph(uint16_t code) const override
    {
        const FontChar* const* page = pages[code >> 8].get();
        const FontChar* character = page ? page[code & 0xFF] : nullptr;
        return character ? character->GetMetrics() : defaultChar.GetMetrics();
    }
    float GetKerning(uint16_t leftCode, uint16_t rightCode) const override;
    Texture* GetTexture() const override { return texture.get(); }

    FontCharCollection& GetCharacters() { return characters; }
    FontCharPairCollection& GetPairs() { return pairs; }

    // The lookups from the collections: pages and kerning lists.
    void BuildTables();

    static void RegisterMembers(ClassInfo& info);

private:
    friend class FontCharCollection;
    friend class FontCharPairCollection;

    struct KerningEntry
    {
        char16_t rightCode;
        float delta;
    };

    void LoadTexture(const std::string& path);
    void DecodeTexture(const void* image, size_t imageSize, const std::string& name);
    // The character inserted first with this code, else null (while the
    // description is read).
    const FontChar* FindInsertedChar(char16_t code) const;

    FontCharPairCollection pairs{this};
    FontCharCollection characters{this};
    std::unique_ptr<Texture> texture;
    std::array<std::unique_ptr<const FontChar*[]>, 256> pages;
    // Each character's pairs, ended by a (0, 0) entry.
    std::vector<KerningEntry> kerningEntries;
    std::unordered_map<char16_t, const FontChar*> insertedChars;
    FontChar defaultChar;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Font);
