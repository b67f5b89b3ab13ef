#include "render/ManagedTexture.hpp"

#include "core/Failure.hpp"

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

void ManagedTexture::ReleaseReference()
{
    if (--referenceCount < 0)
        VELK_PANIC("Attempt to release not referenced texture");
}

} // namespace Velk
