// DistortionMesh: a texture drawn over a grid of numRows x numCols cells
// whose corners are the mesh's MeshPoint children, so that moving, colouring
// or re-mapping a point bends the picture. Point (row r, column c) is the
// child at r * (numCols + 1) + c; a new mesh has a regular 2 x 2 grid whose
// points are anchored at their fractions of the mesh's size, with the same
// fractions as texture coordinates and positions (0, 0).
//
// Changing the number of rows or columns rebuilds the points when they no
// longer fit the grid (a fresh regular grid replaces them); reading a mesh
// from an archive keeps the stored points and rebuilds only when what was
// read does not fit. A cell with a corner that is missing or not a
// MeshPoint is not drawn.
//
// The texture (with an optional atlas suffix, as Image's) is held only
// between AcquireResources and ReleaseResources of a frame, and only while
// the mesh is shown. The mesh's own colour reaches the points through the
// context; its children are not drawn otherwise.
#pragma once

#include "graphics/Graphic.hpp"
#include "graphics/TextureSlot.hpp"

#include <string>

namespace Velk
{

class MeshPoint;

class DistortionMesh : public AnimableClass<DistortionMesh, Graphic>
{
public:
    DistortionMesh();

    // Reads with the grid's repairs held back until everything is read.
    void ReadFromArchive(IArchive& archive) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    // The texture's size in pixels over its scale, else Graphic's.
    Vector2 GetDefaultSize() override;
    // Whether there are exactly (numCols + 1) x (numRows + 1) children (none
    // for a negative number).
    bool CheckChildren() override;
    // Replaces the children by a fresh regular grid of points.
    void RebuildChildren() override;

    // The point at a grid corner, or null when the child there is missing
    // or not a MeshPoint.
    MeshPoint* GetPoint(int row, int column) const;

    const std::string& GetTexturePath() const { return slot.GetPath(); }
    void SetTexturePath(const std::string& value) { slot.SetPath(value, *this); }
    const std::string& GetResolvedPath() const { return slot.GetResolvedPath(); }
    const AtlasRect& GetAtlasRect() const { return slot.GetAtlasRect(); }
    ManagedTexture* GetHeldTexture() const { return slot.GetTexture(); }
    int GetNumRows() const { return numRows; }
    void SetNumRows(int value);
    int GetNumCols() const { return numCols; }
    void SetNumCols(int value);

    static void RegisterMembers(ClassInfo& info);

private:
    // Appends a regular grid of points.
    void BuildPoints();
    // After a change of the grid's numbers outside reading.
    void RepairPoints();

    TextureSlot slot;
    int numCols = 2;
    int numRows = 2;
    bool reading = false;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::DistortionMesh);
