// A font made in the test: glyphs given as the font files give them, in
// pixels of a texture of a known size, converted into line-height units as
// fonts do when they load; kerning pairs in pixels of the right glyph's
// height. Characters it lacks are the all-zero glyph.
#pragma once

#include "render/FontBase.hpp"

#include <map>
#include <utility>

class TestFont : public Velk::FontBase
{
public:
    TestFont(int textureWidth, int textureHeight, Velk::Texture* texture = nullptr)
        : textureWidth(float(textureWidth)), textureHeight(float(textureHeight)), texture(texture)
    {
    }

    void AddGlyph(char16_t code, float x, float y, float width, float height, float a, float c)
    {
        Velk::GlyphMetrics glyph;
        glyph.charCode = code;
        glyph.texPosition = Velk::Vector2(x / textureWidth, y / textureHeight);
        glyph.texSize = Velk::Vector2(width / textureWidth, height / textureHeight);
        glyph.acWidths = Velk::Vector2(a / height, c / height);
        glyph.cellSize = Velk::Vector2(width / height, 1.0f);
        glyphs[code] = glyph;
        heights[code] = height;
    }

    void AddKerning(char16_t left, char16_t right, float pixels)
    {
        kerning[{left, right}] = pixels / heights.at(right);
    }

    const Velk::GlyphMetrics& GetGlyph(uint16_t code) const override
    {
        static const Velk::GlyphMetrics missing;
        auto found = glyphs.find(code);
        return found == glyphs.end() ? missing : found->second;
    }

    float GetKerning(uint16_t left, uint16_t right) const override
    {
        auto found = kerning.find({left, right});
        return found == kerning.end() ? 0.0f : found->second;
    }

    Velk::Texture* GetTexture() const override { return texture; }

private:
    float textureWidth;
    float textureHeight;
    Velk::Texture* texture;
    std::map<uint16_t, Velk::GlyphMetrics> glyphs;
    std::map<uint16_t, float> heights;
    std::map<std::pair<uint16_t, uint16_t>, float> kerning;
};
