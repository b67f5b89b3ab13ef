// A texture shared by key: it owns the texture it wraps, copies its sizes and
// format, and counts the references its users hold. The renderer holds one
// for every managed texture it keeps bound, so a bound texture always counts
// as in use.
//
// The texture manager creates these and keeps them in its cache; until it
// exists, whoever makes one owns it.
#pragma once

#include "render/Texture.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Velk
{

class ManagedTexture : public Texture
{
public:
    ManagedTexture(const std::string& key, std::unique_ptr<Texture> texture);

    uint32_t GetMemorySize() const override { return texture->GetMemorySize(); }
    void* GetSystemHandle() override { return texture->GetSystemHandle(); }
    uint32_t GetPixel(int x, int y) const override { return texture->GetPixel(x, y); }

    const std::string& GetKey() const { return key; }
    Texture& GetTexture() const { return *texture; }
    int32_t GetReferenceCount() const { return referenceCount; }

    void AddReference() { ++referenceCount; }
    // Going below zero references is a panic.
    void ReleaseReference();

private:
    std::string key;
    std::unique_ptr<Texture> texture;
    int32_t referenceCount = 0;
};

} // namespace Velk
