/*
 * NineGrid cuts its slot's texture into nine cells and lays them out over its size. CalcLayout is
 * the only place that geometry is made, and both drawing and contents hit testing walk its cells.
 * The slot is used as in Image: it is acquired for the frame only while the grid is presented,
 * always released, re-resolved on a base-path change, and asked first for the default size. The
 * layout depends on the texture's pixel size, so it is rebuilt on every draw and every hit test
 * rather than stored.
 */
#include "graphics/NineGrid.hpp"

#include "render/ManagedTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::NineGrid, "Velk::NineGrid", &Velk::NineGrid::RegisterMembers);

namespace Velk
{

void NineGrid::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("TexturePath", &NineGrid::GetTexturePath, &NineGrid::SetTexturePath);
    info.DeclareAnimatable("TexturePath", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("LeftOffset", &NineGrid::GetLeftOffset, &NineGrid::SetLeftOffset);
    info.DeclareAnimatable("LeftOffset", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("TopOffset", &NineGrid::GetTopOffset, &NineGrid::SetTopOffset);
    info.DeclareAnimatable("TopOffset", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("RightOffset", &NineGrid::GetRightOffset, &NineGrid::SetRightOffset);
    info.DeclareAnimatable("RightOffset", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("BottomOffset", &NineGrid::GetBottomOffset, &NineGrid::SetBottomOffset);
    info.DeclareAnimatable("BottomOffset", &FloatAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, "
                     "*.dds)|*.*;*.png;*.dds' }\t\t"
                     "'Metadata::FloatProperty' { Name 'LeftOffset' Step 0.001 }\t\t"
                     "'Metadata::FloatProperty' { Name 'TopOffset' Step 0.001 }\t\t"
                     "'Metadata::FloatProperty' { Name 'RightOffset' Step 0.001 }\t\t"
                     "'Metadata::FloatProperty' { Name 'BottomOffset' Step 0.001 }\t]}");
}

NineGrid::NineGrid()
{
    hitTestMethod = HIT_TEST_CONTENTS;
}

void NineGrid::AcquireResources()
{
    if (IsPresented())
        slot.Acquire();
}

void NineGrid::ReleaseResources()
{
    slot.Release();
}

void NineGrid::OnBasePathChanged()
{
    slot.Resolve(*this);
}

Vector2 NineGrid::GetDefaultSize()
{
    Vector2 size;
    if (slot.CalcDefaultSize(size))
        return size;
    return Graphic::GetDefaultSize();
}

// Offsets are fractions that become pixel widths for the borders and texture fractions for the
// cuts. Example: a 32 x 32 texture, all offsets 0.25 and size 100 x 50 give borders of 8, so x1 =
// 8, x2 = 92, y1 = 8 and y2 = 42. The centre cell then spans (8, 8)-(92, 42) with texture
// fractions (0.25, 0.25)-(0.75, 0.75).
NineGrid::Layout NineGrid::CalcLayout(int width, int height, bool mirror) const
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float l = leftOffset * w;
    float r = rightOffset * w;
    float t = topOffset * h;
    float b = bottomOffset * h;
    float uL = leftOffset;
    float uR = 1.0f - rightOffset;
    float vT = topOffset;
    float vB = 1.0f - bottomOffset;

    // The layout is built on the absolute size; the sign of each component is only remembered for
    // mirroring at the end.
    Vector2 extent = GetSize();
    const bool mirrorX = extent.x < 0.0f;
    const bool mirrorY = extent.y < 0.0f;
    if (mirrorX)
        extent.x = -extent.x;
    if (mirrorY)
        extent.y = -extent.y;
    const float sx = extent.x;
    const float sy = extent.y;

    // Narrower (or lower) than the texture: no borders on that axis.
    if (w > sx)
    {
        // The test compares the texture's pixel width with the absolute size. A 32-pixel texture
        // on a 20-wide grid gets x1 = 0 and x2 = 20, so the corner and side cells on that axis
        // have zero width and the centre column shows the whole texture.
        l = r = 0.0f;
        uL = 0.0f;
        uR = 1.0f;
    }
    if (h > sy)
    {
        t = b = 0.0f;
        vT = 0.0f;
        vB = 1.0f;
    }

    const float x1 = l;
    const float x2 = sx - r;
    const float y1 = t;
    const float y2 = sy - b;
    Layout cells = {{
        {{0.0f, 0.0f}, {x1, y1}, {0.0f, 0.0f}, {uL, vT}},
        {{x2, 0.0f}, {sx, y1}, {uR, 0.0f}, {1.0f, vT}},
        {{0.0f, y2}, {x1, sy}, {0.0f, vB}, {uL, 1.0f}},
        {{x2, y2}, {sx, sy}, {uR, vB}, {1.0f, 1.0f}},
        {{x1, y1}, {x2, y2}, {uL, vT}, {uR, vB}},
        {{x1, 0.0f}, {x2, y1}, {uL, 0.0f}, {uR, vT}},
        {{x1, y2}, {x2, sy}, {uL, vB}, {uR, 1.0f}},
        {{0.0f, y1}, {x1, y2}, {0.0f, vT}, {uL, vB}},
        {{x2, y1}, {sx, y2}, {uR, vT}, {1.0f, vB}},
    }};
    // Both corners of each cell are negated while its texture fractions keep their order, so on a
    // mirrored axis mins is greater than maxs.
    if (mirror && (mirrorX || mirrorY))
        for (Cell& cell : cells)
        {
            if (mirrorX)
            {
                cell.mins.x = -cell.mins.x;
                cell.maxs.x = -cell.maxs.x;
            }
            if (mirrorY)
            {
                cell.mins.y = -cell.mins.y;
                cell.maxs.y = -cell.maxs.y;
            }
        }
    return cells;
}

bool NineGrid::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (GetHitTestMethod() != HIT_TEST_CONTENTS)
        return Graphic::HitTestInContext(context, point);
    if (!IsPresented())
        return false;
    Vector2 local;
    if (!CalcLocalPoint(context, point, local))
        return false;
    ManagedTexture* texture = slot.Borrow();
    if (!texture)
        return false;
    // The point is mirrored as the cells are, and tested against them
    // unmirrored.
    const Vector2 extent = GetSize();
    if (extent.x < 0.0f)
        local.x = -local.x;
    if (extent.y < 0.0f)
        local.y = -local.y;
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    const AtlasRect& atlas = slot.GetAtlasRect();
    bool hit = false;
    // Cells are taken unmirrored because the point was mirrored instead. Their bounds are
    // half-open, so a zero-width cell never matches and the fraction below never divides by zero.
    for (const Cell& cell : CalcLayout(width, height, false))
    {
        if (!(local.x >= cell.mins.x && local.x < cell.maxs.x && local.y >= cell.mins.y &&
              local.y < cell.maxs.y))
            continue;
        // The point's place in the cell is interpolated into the cell's texture fractions. In the
        // centre cell of the example above, local x 50 gives 0.25 + 0.5 * (50 - 8) / (92 - 8) =
        // 0.5.
        const Vector2 fraction(
            cell.texMins.x + (cell.texMaxs.x - cell.texMins.x) * (local.x - cell.mins.x) /
                                 (cell.maxs.x - cell.mins.x),
            cell.texMins.y + (cell.texMaxs.y - cell.texMins.y) * (local.y - cell.mins.y) /
                                 (cell.maxs.y - cell.mins.y));
        const Vector2 uv = atlas.Map(fraction);
        const Color texel(
            texture->GetPixel(static_cast<int>(uv.x * width), static_cast<int>(uv.y * height)));
        // As in Image, the alpha after the context colour must reach 4. A transparent texel moves
        // on to the remaining cells, and the borrowed texture is released once, after the loop, on
        // every path.
        if ((texel * context.color).a >= 4)
        {
            hit = true;
            break;
        }
    }
    slot.ReleaseBorrowed(texture);
    return hit;
}

// Cells are drawn in CalcLayout's order with mirroring applied, each through the atlas rectangle
// and modulated by the context colour only. Silhouette blending switches every cell to the
// flat-colour combine.
void NineGrid::RenderInContext(const RenderContext& context)
{
    ManagedTexture* texture = slot.GetTexture();
    if (!texture || !gRenderer)
        return;
    PlatformRenderer& renderer = *gRenderer;
    const AtlasRect& atlas = slot.GetAtlasRect();
    const int combine = context.blendMode == BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL;
    renderer.PushRenderContext(context);
    for (const Cell& cell : CalcLayout(texture->GetWidth(), texture->GetHeight()))
        renderer.DrawTexturedRect2d(texture, cell.mins, cell.maxs, atlas.Map(cell.texMins),
                                    atlas.Map(cell.texMaxs), 0.0f, Vector2(1.0f, 1.0f),
                                    context.color, combine);
    renderer.PopRenderContext();
}

} // namespace Velk
