/*
 * Builds a bitmap font in a fixed order. The texture is loaded or decoded first. Then the
 * description's characters and pairs are read through the collections' OnInsert hooks, which
 * convert pixel values using the texture's size and record each code's first character. Finally
 * BuildTables turns the collections into page lookups and zero-ended kerning lists, which GetGlyph
 * and GetKerning read. The tables match the collections only as of the last BuildTables call.
 */
#include "text/Font.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileConstants.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/ITextFileArchive.hpp"
#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"
#include "render/PlainTexture.hpp"
#include "render/PlatformRenderer.hpp"

VELK_DEFINE_CLASS(Velk::Font, "Velk::Font", &Velk::Font::RegisterMembers);

namespace Velk
{

void FontCharCollection::OnInsert(int index)
{
    FontChar* character = GetItem(index);
    if (!character)
        return;
    // With no texture the size passed is 0 x 0, which zeroes the character's texture coordinates.
    const Texture* texture = font->GetTexture();
    character->ConvertFromPixels(texture ? float(texture->GetWidth()) : 0.0f,
                                 texture ? float(texture->GetHeight()) : 0.0f);
    // emplace leaves an existing entry alone, so with duplicate codes the pairs resolve against
    // the first character of that code.
    font->insertedChars.emplace(character->GetCharCode(), character);
}

void FontCharPairCollection::OnInsert(int index)
{
    FontCharPair* pair = GetItem(index);
    if (!pair)
        return;
    const FontChar* right = font->FindInsertedChar(pair->GetCharCodeR());
    if (!right)
        ReportAssertion(__FILE__, __LINE__,
                        Sprintf("Invalid character code: %d", int(pair->GetCharCodeR())));
    // Turns the delta from pixels of the right glyph into line heights: a delta of -3 with a right
    // glyph 30 pixels high becomes -0.1.
    pair->SetDelta(pair->GetDelta() * right->GetInverseHeight());
}

void Font::RegisterMembers(ClassInfo& info)
{
    // Characters first: a pair needs its characters to have been read.
    info.AddCollection("Characters", &Font::characters);
    info.AddCollection("Pairs", &Font::pairs);
}

Font::Font(const std::string& path)
{
    LoadTexture(path);
    const std::string description = path + ".fnt";
    if (BundleSystem::GetInstance()->PathExists(description, FIND_FILE))
    {
        ITextFileArchive archive(description);
        ReadFromArchive(archive);
    }
    // BuildTables runs even without a description; every page then stays empty, so GetGlyph
    // answers with defaultChar.
    BuildTables();
}

Font::Font(const void* image, size_t imageSize, const char* description, size_t descriptionSize,
           const std::string& textureName)
{
    DecodeTexture(image, imageSize, textureName);
    MemoryStream stream(description, static_cast<int>(descriptionSize), 0);
    ITextArchive archive(stream, "");
    ReadFromArchive(archive);
    BuildTables();
}

Font::~Font()
{
    // The collections' items must not see a half-destroyed font.
    pairs.Clear();
    characters.Clear();
}

void Font::LoadTexture(const std::string& path)
{
    if (!gRenderer)
        return;
    // The first extension found wins; if none exists, texture stays null.
    for (const char* extension : {".dds", ".pvr", ".png"})
    {
        const std::string file = path + extension;
        if (!BundleSystem::GetInstance()->PathExists(file, FIND_FILE))
            continue;
        MemoryTexture image;
        LoadFromFile(image, file);
        std::unique_ptr<PlainTexture> plain = PlainTexture::Create();
        plain->Assign(image, 0);
        texture = std::move(plain);
        return;
    }
}

void Font::DecodeTexture(const void* image, size_t imageSize, const std::string& name)
{
    if (!gRenderer || !image || imageSize == 0)
        return;
    MemoryTexture decoded;
    // The image kind passed to the decoder is derived from the texture name.
    DecodeImage(decoded, static_cast<const uint8_t*>(image), imageSize, GetImageKind(name));
    std::unique_ptr<PlainTexture> plain = PlainTexture::Create();
    plain->Assign(decoded, 0);
    texture = std::move(plain);
}

const FontChar* Font::FindInsertedChar(char16_t code) const
{
    auto found = insertedChars.find(code);
    return found == insertedChars.end() ? nullptr : found->second;
}

void Font::BuildTables()
{
    // Everything is cleared first so the tables can be rebuilt after the collections change;
    // insertedChars is cleared too, so FindInsertedChar finds nothing afterwards.
    for (auto& page : pages)
        page.reset();
    kerningEntries.clear();
    insertedChars.clear();

    for (int i = 0; i < characters.GetCount(); ++i)
    {
        FontChar* character = characters.GetItem(i);
        if (!character)
            continue;
        const char16_t code = character->GetCharCode();
        // A char16_t code splits into page code >> 8 (0 to 255, matching the 256 pages) and slot
        // code & 0xFF: 0x00E9 lands in page 0, slot 0xE9. A later character with the same code
        // overwrites the slot.
        std::unique_ptr<const FontChar*[]>& page = pages[code >> 8];
        if (!page)
            page.reset(new const FontChar* [256] {});
        page[code & 0xFF] = character;
    }

    // Pairs grouped by their left code, in pair order.
    std::unordered_map<char16_t, std::vector<const FontCharPair*>> pairsByLeft;
    for (int i = 0; i < pairs.GetCount(); ++i)
        if (const FontCharPair* pair = pairs.GetItem(i))
            pairsByLeft[pair->GetCharCodeL()].push_back(pair);
    for (int i = 0; i < characters.GetCount(); ++i)
    {
        FontChar* character = characters.GetItem(i);
        if (!character)
            continue;
        auto found = pairsByLeft.find(character->GetCharCode());
        if (found == pairsByLeft.end())
        {
            character->SetKerningStart(-1);
            continue;
        }
        // Example: pairs (A, V, -0.1) and (A, W, -0.05) give A the start index of the entries V
        // -0.1, W -0.05 and the (0, 0) terminator. Characters without pairs get -1.
        character->SetKerningStart(static_cast<int>(kerningEntries.size()));
        for (const FontCharPair* pair : found->second)
            kerningEntries.push_back({pair->GetCharCodeR(), pair->GetDelta()});
        kerningEntries.push_back({0, 0.0f});
    }
}

float Font::GetKerning(uint16_t leftCode, uint16_t rightCode) const
{
    // Same page and slot split as GetGlyph; a code with no character, or one without pairs, kerns
    // by 0.
    const FontChar* const* page = pages[leftCode >> 8].get();
    const FontChar* left = page ? page[leftCode & 0xFF] : nullptr;
    if (!left || left->GetKerningStart() < 0)
        return 0.0f;
    // Scans the left character's list up to the (0, 0) terminator; the first entry with the right
    // code wins, and an unlisted pair returns 0.
    for (const KerningEntry* entry = &kerningEntries[left->GetKerningStart()];
         entry->rightCode != 0 || entry->delta != 0.0f; ++entry)
        if (entry->rightCode == rightCode)
            return entry->delta;
    return 0.0f;
}

} // namespace Velk
