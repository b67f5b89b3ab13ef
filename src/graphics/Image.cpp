/*
 * Image draws its slot's texture as one textured rectangle and hit-tests by reading the texel
 * under a point. The slot is the shared state. AcquireResources takes its texture for the frame
 * only while the image is presented, ReleaseResources always drops it, OnBasePathChanged
 * re-resolves its path, and GetDefaultSize asks it for a size before falling back to Graphic's.
 * Hit testing and drawing both pass texCoordForMins and texCoordForMaxs through MapTexCoord, so
 * they index the atlas sub-rectangle rather than the whole texture.
 */
#include "graphics/Image.hpp"

#include "render/ManagedTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Image, "Velk::Image", &Velk::Image::RegisterMembers);

namespace Velk
{

void Image::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("TexturePath", &Image::GetTexturePath, &Image::SetTexturePath);
    info.DeclareAnimatable("TexturePath", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("TexCoordForMins", &Image::GetTexCoordForMins, &Image::SetTexCoordForMins);
    info.DeclareAnimatable("TexCoordForMins", &Vector2Animator::GetStaticClassInfo());
    info.AddProperty("TexCoordForMaxs", &Image::GetTexCoordForMaxs, &Image::SetTexCoordForMaxs);
    info.DeclareAnimatable("TexCoordForMaxs", &Vector2Animator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, "
                     "*.dds)|*.*;*.png,*.dds' }\t\t"
                     "'Metadata::Vector2Property' { Name 'TexCoordForMins' Step [ 0.001 0.001 ] "
                     "}\t\t"
                     "'Metadata::Vector2Property' { Name 'TexCoordForMaxs' Step [ 0.001 0.001 ] "
                     "}\t]}");
}

Image::Image()
{
    hitTestMethod = HIT_TEST_CONTENTS;
}

void Image::AcquireResources()
{
    if (IsPresented())
        slot.Acquire();
}

void Image::ReleaseResources()
{
    // Dropped even when the image was hidden since it was acquired, so that
    // no reference outlives the frame.
    slot.Release();
}

void Image::OnBasePathChanged()
{
    slot.Resolve(*this);
}

Vector2 Image::GetDefaultSize()
{
    Vector2 size;
    if (slot.CalcDefaultSize(size))
        return size;
    return Graphic::GetDefaultSize();
}

// Only the contents method reads pixels. HitTestBoundingRect gives the point as a fraction of the
// rectangle; that fraction is interpolated between the mapped corner coordinates and scaled to
// pixels. With mins (0, 0), maxs (1, 1), an atlas mapping that leaves coordinates unchanged and a
// 128 x 128 texture, fraction (0.5, 0.25) reads pixel (64, 32).
bool Image::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (maskedByEffect)
        return false;
    if (GetHitTestMethod() != HIT_TEST_CONTENTS)
        return Graphic::HitTestInContext(context, point);
    if (!IsPresented())
        return false;
    Vector2 fraction;
    if (!HitTestBoundingRect(context, point, &fraction))
        return false;
    // Borrow is paired with ReleaseBorrowed below; the early returns before this line hold
    // nothing.
    ManagedTexture* texture = slot.Borrow();
    if (!texture)
        return false;
    const Vector2 uvMin = MapTexCoord(texCoordForMins);
    const Vector2 uvMax = MapTexCoord(texCoordForMaxs);
    const float u = uvMin.x + (uvMax.x - uvMin.x) * fraction.x;
    const float v = uvMin.y + (uvMax.y - uvMin.y) * fraction.y;
    // A texture made from an image with a hit mask answers from the mask.
    const Color texel(texture->GetPixel(static_cast<int>(u * texture->GetWidth()),
                                        static_cast<int>(v * texture->GetHeight())));
    slot.ReleaseBorrowed(texture);
    // Alpha is taken after modulation by the context colour, so a faded context makes the image
    // unhittable even where the texel is opaque.
    return (texel * context.color).a >= 4;
}

void Image::RenderInContext(const RenderContext& context)
{
    ManagedTexture* texture = slot.GetTexture();
    if (!texture || maskedByEffect || !gRenderer)
        return;
    PlatformRenderer& renderer = *gRenderer;
    renderer.PushRenderContext(context);
    renderer.DrawTexturedRect2d(
        texture, Vector2(0.0f, 0.0f), GetSize(), MapTexCoord(texCoordForMins),
        MapTexCoord(texCoordForMaxs), 0.0f, Vector2(1.0f, 1.0f), context.color * GetColor(),
        context.blendMode == BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL);
    renderer.PopRenderContext();
}

} // namespace Velk
