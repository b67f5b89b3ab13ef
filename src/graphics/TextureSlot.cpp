/*
 * Keeps one texture reference for an image path. SetPath splits off the atlas suffix, Resolve
 * builds the manager key, and Acquire and Release handle the held reference, while Borrow hands
 * callers a temporary one. TakeTexture is the only place that asks the manager for a texture, and
 * it caches the last one found until the key changes or a texture is unloaded.
 */
#include "graphics/TextureSlot.hpp"

#include "render/ManagedTexture.hpp"
#include "render/TextureManager.hpp"
#include "scene/Actor.hpp"

namespace Velk
{

namespace
{

// "a".."f" count 10..15; anything below "a" counts from "0".
int HexDigit(char c)
{
    return c >= 'a' ? c - 'a' + 10 : c - '0';
}

float AtlasValue(const char* digits)
{
    // Three digits are read as one base-16 number: "200" is 2 x 256 = 512, which is 0.25 of 2048.
    const int value = HexDigit(digits[0]) * 256 + HexDigit(digits[1]) * 16 + HexDigit(digits[2]);
    return static_cast<float>(value) / 2048.0f;
}

} // namespace

AtlasRect ParseAtlasSuffix(const std::string& path, std::string& pathWithoutSuffix)
{
    AtlasRect rect;
    const size_t length = path.size();
    // A suffix is exactly 13 characters, the "?" and twelve digits; the digits themselves are not
    // checked.
    if (length < 13 || path[length - 13] != '?')
    {
        pathWithoutSuffix = path;
        return rect;
    }
    const char* digits = path.c_str() + length - 12;
    rect.minU = AtlasValue(digits);
    rect.minV = AtlasValue(digits + 3);
    rect.maxU = AtlasValue(digits + 6);
    rect.maxV = AtlasValue(digits + 9);
    pathWithoutSuffix = path.substr(0, length - 13);
    return rect;
}

TextureSlot::~TextureSlot()
{
    Release();
}

bool TextureSlot::SetPath(const std::string& value, const Actor& owner)
{
    if (value == path)
        return false;
    path = value;
    atlasRect = ParseAtlasSuffix(path, pathWithoutSuffix);
    Resolve(owner);
    return true;
}

void TextureSlot::Resolve(const Actor& owner)
{
    resolvedPath = MakeTextureKey(owner.GetCompletePath(pathWithoutSuffix));
    found = nullptr;
}

ManagedTexture* TextureSlot::TakeTexture() const
{
    TextureManager* manager = TextureManager::GetInstance();
    if (found && foundUnloadCount == ManagedTexture::GetUnloadCount())
    {
        manager->AddTextureReference(found);
        return found;
    }
    ManagedTexture* taken = manager->GetTexture(resolvedPath);
    // Read after the lookup, which may have unloaded others to make room.
    foundUnloadCount = ManagedTexture::GetUnloadCount();
    // A texture whose key differs from the one asked for is not cached, so a later lookup can
    // still find the real texture once it appears.
    found = taken && taken->GetKey() == resolvedPath ? taken : nullptr;
    return taken;
}

void TextureSlot::Acquire()
{
    ManagedTexture* previous = texture;
    // The new reference is taken before the old one is dropped, so a texture that stays the same
    // never has its count fall to zero in between.
    texture = TakeTexture();
    if (previous)
        TextureManager::GetInstance()->ReleaseTexture(previous);
}

void TextureSlot::Release()
{
    if (!texture)
        return;
    ManagedTexture* held = texture;
    texture = nullptr;
    // The manager may already be gone at exit; its destructor reports
    // textures still referenced then.
    if (TextureManager::IsAlive())
        TextureManager::GetInstance()->ReleaseTexture(held);
}

ManagedTexture* TextureSlot::Borrow() const
{
    if (texture)
    {
        // A held texture still gets an extra reference, so every Borrow is paired with one
        // ReleaseBorrowed, whichever branch served it.
        TextureManager::GetInstance()->AddTextureReference(texture);
        return texture;
    }
    return TakeTexture();
}

void TextureSlot::ReleaseBorrowed(ManagedTexture* borrowed) const
{
    if (borrowed)
        TextureManager::GetInstance()->ReleaseTexture(borrowed);
}

bool TextureSlot::CalcDefaultSize(Vector2& size) const
{
    ManagedTexture* borrowed = Borrow();
    if (!borrowed)
        return false;
    // For example, 256 pixels at a horizontal scale of 2 gives a width of 128.
    size = Vector2(borrowed->GetWidth() / borrowed->GetHorizontalScale(),
                   borrowed->GetHeight() / borrowed->GetVerticalScale());
    ReleaseBorrowed(borrowed);
    return true;
}

} // namespace Velk
