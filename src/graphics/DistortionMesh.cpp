/*
 * Keeps a grid of MeshPoint children in step with numRows and numCols and draws the slot's texture
 * as one quad per cell. The row and column setters go through RepairPoints, which asks
 * CheckChildren whether the child count fits and otherwise calls RebuildChildren. ReadFromArchive
 * raises the reading flag so these repairs wait while Graphic's reading runs. Resource, path and
 * size requests go to the TextureSlot. Rendering pushes the context once, walks the cells row by
 * row and pops it.
 */
#include "graphics/DistortionMesh.hpp"

#include "core/StringUtils.hpp"
#include "graphics/PointObject.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::DistortionMesh, "Velk::DistortionMesh",
                  &Velk::DistortionMesh::RegisterMembers);

namespace Velk
{

void DistortionMesh::RegisterMembers(ClassInfo& info)
{
    // NumRows and NumCols set through these properties go through SetNumRows and SetNumCols, and
    // so through RepairPoints.
    info.AddProperty("TexturePath", &DistortionMesh::GetTexturePath,
                     &DistortionMesh::SetTexturePath);
    info.DeclareAnimatable("TexturePath", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("NumRows", &DistortionMesh::GetNumRows, &DistortionMesh::SetNumRows);
    info.AddProperty("NumCols", &DistortionMesh::GetNumCols, &DistortionMesh::SetNumCols);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::PathProperty' { Name 'TexturePath' Wildcard 'Image files (*.png, "
                     "*.dds)|*.*;*.png;*.dds' }\t\t"
                     "'Metadata::IntProperty' { Name 'NumRows' }\t\t"
                     "'Metadata::IntProperty' { Name 'NumCols' }\t]}");
}

DistortionMesh::DistortionMesh()
{
    SetCompound(true);
    // With the default numbers this appends 3 x 3 = 9 points.
    BuildPoints();
}

void DistortionMesh::BuildPoints()
{
    // Corners run 0..numRows and 0..numCols inclusive and are appended row by row, so each point
    // lands at index r * (numCols + 1) + c. With numCols 2, point (1, 2) is the sixth child (index
    // 5) and gets fraction (1.0, 0.5). A negative number runs no loop and builds nothing.
    for (int r = 0; r <= numRows; ++r)
        for (int c = 0; c <= numCols; ++c)
        {
            auto* point = new MeshPoint;
            // Point (1, 2) is named "1;2".
            point->SetName(Sprintf("%d;%d", r, c));
            // A grid without rows or columns has no cells; its points stay
            // at the origin rather than at 0 / 0.
            const Vector2 fraction(numCols > 0 ? static_cast<float>(c) / numCols : 0.0f,
                                   numRows > 0 ? static_cast<float>(r) / numRows : 0.0f);
            point->SetAnchor(fraction);
            // The UV equals the anchor, so an unmoved grid maps the texture evenly over the mesh.
            point->SetUV(fraction);
            actors.Append(point);
        }
}

void DistortionMesh::ReadFromArchive(IArchive& archive)
{
    // The stored points come in before or after the grid's numbers; only
    // the whole decides whether they fit (Actor's reading checks at its end).
    reading = true;
    try
    {
        Graphic::ReadFromArchive(archive);
    }
    catch (...)
    {
        // The flag is cleared before rethrowing so that later setter calls still repair the grid.
        reading = false;
        throw;
    }
    reading = false;
}

bool DistortionMesh::CheckChildren()
{
    // A negative number makes no grid, and no points are built for it.
    const long long expected =
        numCols < 0 || numRows < 0 ? 0 : static_cast<long long>(numCols + 1LL) * (numRows + 1LL);
    return actors.GetCount() == expected;
}

void DistortionMesh::RebuildChildren()
{
    // Appending a full set to points that do not fit would leave the grid
    // reading the wrong children: the old ones go.
    actors.Clear();
    BuildPoints();
}

void DistortionMesh::RepairPoints()
{
    // While reading, a mismatch is left for the whole read to settle.
    if (!reading && !CheckChildren())
        RebuildChildren();
}

void DistortionMesh::SetNumRows(int value)
{
    // Setting the same number returns here, so points that were moved or edited are not replaced.
    if (value == numRows)
        return;
    numRows = value;
    RepairPoints();
}

void DistortionMesh::SetNumCols(int value)
{
    if (value == numCols)
        return;
    numCols = value;
    RepairPoints();
}

MeshPoint* DistortionMesh::GetPoint(int row, int column) const
{
    // Corners run up to numRows and numCols inclusive, so row == numRows is valid.
    if (row < 0 || column < 0 || row > numRows || column > numCols)
        return nullptr;
    // With numCols 2, corner (2, 1) is index 2 * 3 + 1 = 7.
    const long long index = static_cast<long long>(row) * (numCols + 1LL) + column;
    // Fewer children than the grid needs (for example a read that did not fit) gives null here
    // rather than an out-of-range item.
    if (index >= actors.GetCount())
        return nullptr;
    return dynamic_cast<MeshPoint*>(actors.GetItem(static_cast<int>(index)));
}

void DistortionMesh::AcquireResources()
{
    if (IsPresented())
        slot.Acquire();
}

void DistortionMesh::ReleaseResources()
{
    // Released whether or not the mesh is shown, so a texture taken while it was shown is still
    // dropped.
    slot.Release();
}

void DistortionMesh::OnBasePathChanged()
{
    slot.Resolve(*this);
}

Vector2 DistortionMesh::GetDefaultSize()
{
    Vector2 size;
    // The slot's size is used when it can compute one; otherwise Graphic's default applies.
    if (slot.CalcDefaultSize(size))
        return size;
    return Graphic::GetDefaultSize();
}

void DistortionMesh::RenderInContext(const RenderContext& context)
{
    ManagedTexture* texture = slot.GetTexture();
    // Without a texture or a renderer nothing is drawn and no context is pushed.
    if (!texture || !gRenderer)
        return;
    PlatformRenderer& renderer = *gRenderer;
    const AtlasRect& atlas = slot.GetAtlasRect();
    // The silhouette blend mode draws the quads in flat colour.
    const int combine = context.blendMode == BLEND_SILHOUETTE ? COMBINE_FLAT_COLOR : COMBINE_NORMAL;
    renderer.PushRenderContext(context);
    for (int r = 0; r < numRows; ++r)
        for (int c = 0; c < numCols; ++c)
        {
            // The four corners go around the cell in order: (r, c), (r, c + 1), (r + 1, c + 1), (r
            // + 1, c).
            const MeshPoint* corners[4] = {GetPoint(r, c), GetPoint(r, c + 1),
                                           GetPoint(r + 1, c + 1), GetPoint(r + 1, c)};
            Vector2 positions[4];
            Vector2 texCoords[4];
            Color colors[4];
            bool complete = true;
            for (int k = 0; k < 4 && complete; ++k)
            {
                const MeshPoint* point = corners[k];
                if (!point)
                {
                    complete = false;
                    break;
                }
                positions[k] = point->CalcPositionInContainer();
                // The point's UV is mapped into the slot's atlas rectangle.
                texCoords[k] = atlas.Map(point->GetUV());
                // The context colour already carries the mesh's own colour.
                colors[k] = point->GetColor() * context.color;
            }
            if (complete)
                renderer.DrawTexturedQuad2D(texture, positions, texCoords, colors, combine);
        }
    renderer.PopRenderContext();
}

} // namespace Velk
