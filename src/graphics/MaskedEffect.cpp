#include "graphics/MaskedEffect.hpp"

#include "graphics/Graphic.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "scene/TypedAnimator.hpp"

#include <cmath>

VELK_DEFINE_CLASS(Velk::MaskedEffect, "Velk::MaskedEffect", &Velk::MaskedEffect::RegisterMembers);

namespace Velk
{

namespace
{

// A quad clipped by four edges has at most eight corners.
constexpr size_t maxClippedPoints = 8;

// Which side of the edge e0 -> e1 the point is on; near-zero counts as on it.
float SideOf(const Vector2& p, const Vector2& e0, const Vector2& e1)
{
    const float side = (p.y - e0.y) * (e1.x - e0.x) - (p.x - e0.x) * (e1.y - e0.y);
    return std::fabs(side) < 0.00001f ? 0.0f : side;
}

// Keeps the part of the polygon on the inner side of the edge.
std::vector<Vector2> ClipByEdge(const std::vector<Vector2>& polygon, const Vector2& e0,
                                const Vector2& e1)
{
    std::vector<Vector2> result;
    const size_t count = polygon.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Vector2& p = polygon[i];
        const Vector2& next = polygon[(i + 1) % count];
        const float side = SideOf(p, e0, e1);
        const float nextSide = SideOf(next, e0, e1);
        if (side >= 0.0f)
            result.push_back(p);
        if ((side > 0.0f && nextSide < 0.0f) || (side < 0.0f && nextSide > 0.0f))
        {
            const float d = (next.x - p.x) * (e1.y - e0.y) - (next.y - p.y) * (e1.x - e0.x);
            result.push_back(p + (next - p) * (side / d));
        }
    }
    if (result.size() < 3 || result.size() > maxClippedPoints)
        result.clear();
    return result;
}

// The unit square onto the graphic's rectangle, in its parent's coordinates.
Matrix32 UnitToParent(Graphic& graphic)
{
    const Vector2 size = graphic.GetSize();
    Matrix32 local;
    graphic.CalcTransformMatrix(local);
    return Matrix32(size.x, 0.0f, 0.0f, size.y, 0.0f, 0.0f) * local;
}

bool IsSingular(const Matrix32& m)
{
    return m._11 * m._22 - m._12 * m._21 == 0.0f;
}

// A point of a graphic's unit square as a coordinate in the allocated
// texture, through the graphic's atlas rectangle.
Vector2 TextureCoordOf(Graphic& graphic, const Texture& texture, const Vector2& unit)
{
    const Vector2 image = graphic.MapTexCoord(unit);
    return Vector2(image.x * texture.GetWidth() / texture.GetAllocatedWidth(),
                   image.y * texture.GetHeight() / texture.GetAllocatedHeight());
}

} // namespace

void MaskedEffect::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Enabled", &MaskedEffect::GetEnabled, &MaskedEffect::SetEnabled);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::BoolProperty' { Name 'Enabled' }\t]}");
}

bool MaskedEffect::FindSiblings(Graphic*& content, Graphic*& mask)
{
    Actor* parent = GetParent();
    if (!parent)
        return false;
    const int index = parent->actors.IndexOf(this);
    if (index < 0 || index + 2 >= parent->actors.GetCount())
        return false;
    content = dynamic_cast<Graphic*>(parent->actors.GetItem(index + 1));
    mask = dynamic_cast<Graphic*>(parent->actors.GetItem(index + 2));
    return content && mask;
}

void MaskedEffect::Update(int timeDelta)
{
    Actor::Update(timeDelta);
    Graphic* content = nullptr;
    Graphic* mask = nullptr;
    // The parent updates its children last to first: both siblings have
    // had their update (which clears the flag) by now, so the flag holds
    // until their next one.
    if (enabled && FindSiblings(content, mask))
    {
        content->SetMaskedByEffect(true);
        mask->SetMaskedByEffect(true);
    }
}

std::vector<Vector2> MaskedEffect::ClipQuad(const Vector2 content[4], const Vector2 mask[4])
{
    // The clip keeps what lies on the non-negative side of each edge: a
    // mask whose corners turn the other way is walked backwards.
    const bool reversed = (mask[2].x - mask[1].x) * (mask[1].y - mask[0].y) >
                          (mask[1].x - mask[0].x) * (mask[2].y - mask[1].y);
    std::vector<Vector2> polygon(content, content + 4);
    for (int k = 0; k < 4 && !polygon.empty(); ++k)
    {
        const Vector2& a = mask[k];
        const Vector2& b = mask[(k + 1) % 4];
        polygon = reversed ? ClipByEdge(polygon, b, a) : ClipByEdge(polygon, a, b);
    }
    return polygon;
}

void MaskedEffect::RenderInContext(const RenderContext& context)
{
    Graphic* content = nullptr;
    Graphic* mask = nullptr;
    if (!enabled || !gRenderer || !FindSiblings(content, mask))
        return;
    ManagedTexture* contentTexture = content->GetTexture();
    ManagedTexture* maskTexture = mask->GetTexture();
    if (!contentTexture || !maskTexture)
        return;
    const Matrix32 contentMatrix = UnitToParent(*content);
    const Matrix32 maskMatrix = UnitToParent(*mask);
    // A graphic of no area covers nothing (and has no inverse).
    if (IsSingular(contentMatrix) || IsSingular(maskMatrix))
        return;

    PlatformRenderer& renderer = *gRenderer;
    renderer.PushTransform(TRANSFORM_WORLD);
    renderer.MultiplyTransform(context.transform);

    const Vector2 unit[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    Vector2 contentQuad[4];
    Vector2 maskQuad[4];
    for (int i = 0; i < 4; ++i)
    {
        contentQuad[i] = contentMatrix.TransformVector(unit[i]);
        maskQuad[i] = maskMatrix.TransformVector(unit[i]);
    }
    const std::vector<Vector2> polygon = ClipQuad(contentQuad, maskQuad);
    if (polygon.size() >= 3)
    {
        const Matrix32 toContent = contentMatrix.CalcInversed();
        const Matrix32 toMask = maskMatrix.CalcInversed();
        Vector2 contentCoords[maxClippedPoints];
        Vector2 maskCoords[maxClippedPoints];
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            contentCoords[i] =
                TextureCoordOf(*content, *contentTexture, toContent.TransformVector(polygon[i]));
            maskCoords[i] = TextureCoordOf(*mask, *maskTexture, toMask.TransformVector(polygon[i]));
        }
        const Color color = content->GetColor() * mask->GetColor() * context.color;
        renderer.DrawMaskedTriangleFans2d(contentTexture, maskTexture, polygon.data(),
                                          contentCoords, maskCoords,
                                          static_cast<int>(polygon.size()), color);
    }
    renderer.PopTransform(TRANSFORM_WORLD);
}

} // namespace Velk
