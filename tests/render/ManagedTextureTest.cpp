/*
 * Tests a texture that takes ownership of another under a key: it copies that texture's sizes,
 * format and scale, and forwards handle and pixel reads to it. Other tests cover its reference
 * count, where releasing below zero panics, and the bits per pixel of each format. Standard error
 * is captured around each expected panic and then discarded, so the panic's report does not appear
 * in the test output.
 */
#include "render/ManagedTexture.hpp"

#include "core/Exception.hpp"

#include <gtest/gtest.h>

namespace
{

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A texture of known sizes and format; it has no device texture.
class SizedTexture : public Velk::Texture
{
public:
    // Sets the protected fields of Texture directly, so each size, the format and the scale are
    // known values that the managed texture must copy.
    SizedTexture(int imageWidth, int imageHeight, int storageWidth, int storageHeight, int kind)
    {
        width = imageWidth;
        height = imageHeight;
        allocatedWidth = storageWidth;
        allocatedHeight = storageHeight;
        format = kind;
        horizontalScale = 0.5f;
    }
    void* GetSystemHandle() override { return this; }
    // The pixel encodes its coordinates as x * 100 + y, so (3, 4) reads 304 only if the call
    // reaches the inner texture with the same arguments.
    uint32_t GetPixel(int x, int y) const override { return uint32_t(x * 100 + y); }
};

TEST(ManagedTexture, CopiesTheSizesAndFormatAndForwardsToItsTexture)
{
    auto texture = std::make_unique<SizedTexture>(300, 200, 512, 256, Velk::TEXTURE_FORMAT_RGB565);
    SizedTexture* inner = texture.get();
    Velk::ManagedTexture managed("textures/button", std::move(texture));
    EXPECT_EQ(managed.GetKey(), "textures/button");
    EXPECT_EQ(managed.GetWidth(), 300);
    EXPECT_EQ(managed.GetHeight(), 200);
    EXPECT_EQ(managed.GetAllocatedWidth(), 512);
    EXPECT_EQ(managed.GetAllocatedHeight(), 256);
    EXPECT_EQ(managed.GetFormat(), Velk::TEXTURE_FORMAT_RGB565);
    EXPECT_FLOAT_EQ(managed.GetHorizontalScale(), 0.5f);
    // The handle is the inner texture itself, which proves the call was forwarded rather than
    // answered by the wrapper.
    EXPECT_EQ(managed.GetSystemHandle(), inner);
    EXPECT_EQ(managed.GetPixel(3, 4), 304u);
    // 16 bits x 512 x 256.
    EXPECT_EQ(managed.GetMemorySize(), 262144u);
}

TEST(ManagedTexture, ReleasingMoreReferencesThanWereAddedIsAPanic)
{
    Velk::ManagedTexture managed("a", std::make_unique<SizedTexture>(1, 1, 1, 1, 0));
    managed.AddReference();
    managed.AddReference();
    managed.ReleaseReference();
    managed.ReleaseReference();
    // Two adds and two releases bring the count back to 0, and the next release must panic.
    EXPECT_EQ(managed.GetReferenceCount(), 0);
    CaptureStderr();
    try
    {
        managed.ReleaseReference();
        ADD_FAILURE() << "no panic";
    }
    catch (const Velk::Exception::Panic& panic)
    {
        EXPECT_NE(std::string(panic.what()).find("Attempt to release not referenced texture"),
                  std::string::npos);
    }
    GetCapturedStderr();
}

TEST(Texture, BitsPerPixelFollowTheFormat)
{
    // Expected bits per pixel for formats 0 to 11, in order. Format 12 lies past the last one and
    // panics.
    const int bits[] = {32, 16, 24, 16, 16, 4, 8, 8, 2, 2, 4, 4};
    for (int format = 0; format < 12; ++format)
        EXPECT_EQ(Velk::GetTextureFormatBits(format), bits[format]) << format;
    CaptureStderr();
    EXPECT_THROW(Velk::GetTextureFormatBits(12), Velk::Exception::Panic);
    GetCapturedStderr();
}

} // namespace
