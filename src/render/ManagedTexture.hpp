// A texture shared by key: it owns the texture it wraps, copies its sizes and
// format, and counts the references its users hold. The renderer holds one
// for every managed texture it keeps bound, so a bound texture always counts
// as in use.
//
// The texture manager keeps its wrappers in one recently-used list
// (ManagedTextureList): drawing a texture (asking for its system handle)
// moves it to the front, so the back holds the textures unused the longest.
// Until a manager owns one, whoever makes a wrapper owns it.
#pragma once

#include "render/Texture.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Velk
{

class ManagedTextureList;

class ManagedTexture : public Texture
{
public:
    ManagedTexture(const std::string& key, std::unique_ptr<Texture> texture);
    // Leaves its list and writes "Unloaded texture '<key>'" to the debug
    // output.
    ~ManagedTexture() override;

    ManagedTexture(const ManagedTexture&) = delete;
    ManagedTexture& operator=(const ManagedTexture&) = delete;

    uint32_t GetMemorySize() const override { return texture->GetMemorySize(); }
    // Moves the wrapper to the front of its list first.
    void* GetSystemHandle() override;
    uint32_t GetPixel(int x, int y) const override { return texture->GetPixel(x, y); }

    const std::string& GetKey() const { return key; }
    Texture& GetTexture() const { return *texture; }
    int32_t GetReferenceCount() const { return referenceCount; }
    ManagedTextureList* GetList() const { return list; }
    ManagedTexture* GetPrevious() const { return previous; }
    ManagedTexture* GetNext() const { return next; }

    void AddReference() { ++referenceCount; }
    // Going below zero references is a panic.
    void ReleaseReference();

    // Wrappers destroyed in the process so far. A wrapper found by key stays
    // the one for that key until it is destroyed, so a user may keep the
    // pointer it found, with this count, instead of looking it up again.
    static uint64_t GetUnloadCount() { return unloadCount; }

private:
    friend class ManagedTextureList;

    std::string key;
    std::unique_ptr<Texture> texture;
    ManagedTextureList* list = nullptr;
    ManagedTexture* previous = nullptr;
    ManagedTexture* next = nullptr;
    int32_t referenceCount = 0;

    static uint64_t unloadCount;
};

// The doubly linked recently-used list, front = most recently used. It links
// wrappers but does not own them.
class ManagedTextureList
{
public:
    ManagedTextureList() = default;
    ManagedTextureList(const ManagedTextureList&) = delete;
    ManagedTextureList& operator=(const ManagedTextureList&) = delete;
    // Unlinks whatever is still in it.
    ~ManagedTextureList();

    // A texture already in a list is a panic ("Item already present in the
    // list").
    void PushFront(ManagedTexture* texture);
    // Nothing when the texture is not in this list.
    void Remove(ManagedTexture* texture);
    void MoveToFront(ManagedTexture* texture);

    ManagedTexture* GetFront() const { return front; }
    ManagedTexture* GetBack() const { return back; }
    int GetCount() const { return count; }

private:
    ManagedTexture* front = nullptr;
    ManagedTexture* back = nullptr;
    int count = 0;
};

} // namespace Velk
