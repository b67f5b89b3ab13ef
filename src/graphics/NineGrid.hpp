// NineGrid: a nine-patch. Its texture is cut by four offsets (fractions of
// the texture's width and height) into corners, edges and a centre; the
// corners keep their pixel size, the edges stretch along one axis and the
// centre along both, to fill (0, 0)-size. An axis on which the graphic is
// smaller than the texture loses its borders and is squeezed whole. A
// negative size component mirrors the cells on that axis.
//
// Textures, atlas suffixes and per-frame resources are as for Image;
// children are not drawn.
#pragma once

#include "graphics/Graphic.hpp"
#include "graphics/TextureSlot.hpp"

#include <array>
#include <string>

namespace Velk
{

class NineGrid : public AnimableClass<NineGrid, Graphic>
{
public:
    // One cell: its corners in local units and its texture fractions (of the
    // whole image, before the atlas rectangle).
    struct Cell
    {
        Vector2 mins;
        Vector2 maxs;
        Vector2 texMins;
        Vector2 texMaxs;
    };
    using Layout = std::array<Cell, 9>;

    NineGrid();

    void AcquireResources() override;
    void ReleaseResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    void RenderInContext(const RenderContext& context) override;
    void OnBasePathChanged() override;
    Vector2 GetDefaultSize() override;

    // The cells for a texture of width x height pixels, in drawing order:
    // the four corners, the centre, then top, bottom, left and right edges.
    // Mirrored cells are returned unmirrored when `mirror` is false.
    Layout CalcLayout(int width, int height, bool mirror = true) const;

    const std::string& GetTexturePath() const { return slot.GetPath(); }
    void SetTexturePath(const std::string& value) { slot.SetPath(value, *this); }
    const std::string& GetResolvedPath() const { return slot.GetResolvedPath(); }
    const AtlasRect& GetAtlasRect() const { return slot.GetAtlasRect(); }
    float GetLeftOffset() const { return leftOffset; }
    void SetLeftOffset(float value) { leftOffset = value; }
    float GetTopOffset() const { return topOffset; }
    void SetTopOffset(float value) { topOffset = value; }
    float GetRightOffset() const { return rightOffset; }
    void SetRightOffset(float value) { rightOffset = value; }
    float GetBottomOffset() const { return bottomOffset; }
    void SetBottomOffset(float value) { bottomOffset = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    TextureSlot slot;
    float leftOffset = 0.0f;
    float topOffset = 0.0f;
    float rightOffset = 0.0f;
    float bottomOffset = 0.0f;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::NineGrid);
