// Image: a textured rectangle. It draws the image rectangle texCoordForMins
// to texCoordForMaxs of its texture (or of the texture's atlas
// sub-rectangle, given as a suffix of the path) over (0, 0)-size, in the
// context's colour modulated once more by its own. Hit tests by contents
// read the texel under the point.
//
// The texture is held only between AcquireResources and ReleaseResources of
// a frame, and only while the image is shown. Children are not drawn.
#pragma once

#include "graphics/Graphic.hpp"
#include "graphics/TextureSlot.hpp"

#include <string>

namespace Velk
{

class Image : public AnimableClass<Image, Graphic>
{
public:
    Image();

    void AcquireResources() override;
    void ReleaseResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    void RenderInContext(const RenderContext& context) override;
    // Resolves the texture path again; not passed to the children.
    void OnBasePathChanged() override;
    // The texture's size in pixels over its scale, else Graphic's.
    Vector2 GetDefaultSize() override;
    ManagedTexture* GetTexture() override { return slot.GetTexture(); }
    Vector2 MapTexCoord(const Vector2& coord) override { return slot.GetAtlasRect().Map(coord); }

    const std::string& GetTexturePath() const { return slot.GetPath(); }
    void SetTexturePath(const std::string& value) { slot.SetPath(value, *this); }
    const std::string& GetResolvedPath() const { return slot.GetResolvedPath(); }
    const AtlasRect& GetAtlasRect() const { return slot.GetAtlasRect(); }
    Vector2 GetTexCoordForMins() const { return texCoordForMins; }
    void SetTexCoordForMins(Vector2 value) { texCoordForMins = value; }
    Vector2 GetTexCoordForMaxs() const { return texCoordForMaxs; }
    void SetTexCoordForMaxs(Vector2 value) { texCoordForMaxs = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    TextureSlot slot;
    Vector2 texCoordForMins{0.0f, 0.0f};
    Vector2 texCoordForMaxs{1.0f, 1.0f};
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Image);
