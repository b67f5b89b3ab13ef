/*
 * Implements the wrapper's reference count and the intrusive list that links wrappers through
 * their own list, previous and next pointers. Only ManagedTextureList writes those pointers.
 * Destroying a wrapper unlinks it first, and GetSystemHandle moves it to the front.
 */
#include "render/ManagedTexture.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

namespace Velk
{

ManagedTexture::ManagedTexture(const std::string& key, std::unique_ptr<Texture> wrapped)
    : key(key), texture(std::move(wrapped))
{
    VELK_ASSERT(texture != nullptr);
    horizontalScale = texture->GetHorizontalScale();
    verticalScale = texture->GetVerticalScale();
    width = texture->GetWidth();
    height = texture->GetHeight();
    allocatedWidth = texture->GetAllocatedWidth();
    allocatedHeight = texture->GetAllocatedHeight();
    format = texture->GetFormat();
}

uint64_t ManagedTexture::unloadCount = 0;

ManagedTexture::~ManagedTexture()
{
    // Counted even for a wrapper never linked, so any destruction changes the value a user
    // compared against.
    ++unloadCount;
    if (list)
        list->Remove(this);
    DebugPrint(Sprintf("Unloaded texture '%s'\n", key.c_str()));
}

void* ManagedTexture::GetSystemHandle()
{
    if (list)
        list->MoveToFront(this);
    return texture->GetSystemHandle();
}

void ManagedTexture::ReleaseReference()
{
    // The count is decremented before the test, so releasing at zero leaves -1 and then panics.
    if (--referenceCount < 0)
        VELK_PANIC("Attempt to release not referenced texture");
}

ManagedTextureList::~ManagedTextureList()
{
    // Remove clears each wrapper's list pointer, so wrappers destroyed later do not reach back
    // into this list.
    while (front)
        Remove(front);
}

void ManagedTextureList::PushFront(ManagedTexture* texture)
{
    VELK_ASSERT(texture != nullptr);
    if (texture->list)
        VELK_PANIC("Item already present in the list");
    texture->list = this;
    texture->previous = nullptr;
    texture->next = front;
    if (front)
        front->previous = texture;
    else
        back = texture;
    front = texture;
    ++count;
}

void ManagedTextureList::Remove(ManagedTexture* texture)
{
    if (texture == nullptr || texture->list != this)
        return;
    if (texture->previous)
        texture->previous->next = texture->next;
    else
        front = texture->next;
    if (texture->next)
        texture->next->previous = texture->previous;
    else
        back = texture->previous;
    // With list cleared, PushFront accepts the wrapper again.
    texture->list = nullptr;
    texture->previous = nullptr;
    texture->next = nullptr;
    --count;
}

void ManagedTextureList::MoveToFront(ManagedTexture* texture)
{
    if (texture->list != this || front == texture)
        return;
    // Remove must come first, because PushFront panics while the list pointer is set.
    Remove(texture);
    PushFront(texture);
}

} // namespace Velk
