// What Image and NineGrid share about their texture: the path as set (with
// an optional atlas suffix), the texture-manager key it resolves to, the
// atlas sub-rectangle, and the reference held from the texture manager for
// the current frame.
//
// Atlas suffix: "?" followed by 12 lowercase hexadecimal digits at the end of
// the path, four groups of three (minU, minV, maxU, maxV), each worth
// value / 2048 of the texture; "ui/button.png?000000200100" is the rectangle
// (0, 0)-(0.25, 0.125) of ui/button.png.
#pragma once

#include "core/Vector2.hpp"

#include <cstdint>
#include <string>

namespace Velk
{

class Actor;
class ManagedTexture;

struct AtlasRect
{
    float minU = 0.0f;
    float minV = 0.0f;
    float maxU = 1.0f;
    float maxV = 1.0f;

    // An image coordinate (0..1) in the texture.
    Vector2 Map(const Vector2& coord) const
    {
        return Vector2(minU + (maxU - minU) * coord.x, minV + (maxV - minV) * coord.y);
    }
};

// Splits the atlas suffix off `path`; without one the rectangle is the whole
// texture and the path stays as it is.
AtlasRect ParseAtlasSuffix(const std::string& path, std::string& pathWithoutSuffix);

class TextureSlot
{
public:
    TextureSlot() = default;
    TextureSlot(const TextureSlot&) = delete;
    TextureSlot& operator=(const TextureSlot&) = delete;
    // Drops a reference still held.
    ~TextureSlot();

    // False (nothing done) when the value is the one already set; otherwise
    // stores it, takes the atlas rectangle from it and resolves it for the
    // owner.
    bool SetPath(const std::string& value, const Actor& owner);
    // The key again, from the stored path and the owner's current base path:
    // "" stays "", "#..." is used as it is, the rest is joined to the base
    // path; then made a texture-manager key.
    void Resolve(const Actor& owner);

    // Takes a reference to the texture of the key (dropping one still held).
    void Acquire();
    // Drops the reference; nothing when none is held.
    void Release();

    // The held texture, or null.
    ManagedTexture* GetTexture() const { return texture; }
    // The held texture, or a reference taken from the texture manager for a
    // single query (release it with ReleaseBorrowed).
    ManagedTexture* Borrow() const;
    void ReleaseBorrowed(ManagedTexture* borrowed) const;

    // The texture's size in pixels over its scale, or false when no texture
    // can be had (an unknown path gives the texture manager's stub).
    bool CalcDefaultSize(Vector2& size) const;

    const std::string& GetPath() const { return path; }
    const std::string& GetResolvedPath() const { return resolvedPath; }
    const AtlasRect& GetAtlasRect() const { return atlasRect; }

private:
    // The key's texture with one more reference, from the texture manager.
    // Drawn every frame, a slot asks for the same texture again and again:
    // the one found last is taken again without a lookup for as long as no
    // texture has been unloaded since.
    ManagedTexture* TakeTexture() const;

    std::string path;
    std::string pathWithoutSuffix;
    std::string resolvedPath;
    AtlasRect atlasRect;
    ManagedTexture* texture = nullptr;
    // The texture the key found last (never the stub that stands for a
    // missing image, which may appear later), and the unload count then.
    mutable ManagedTexture* found = nullptr;
    mutable uint64_t foundUnloadCount = 0;
};

} // namespace Velk
