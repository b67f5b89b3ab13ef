// Graphic: the base of every actor that occupies a rectangle on screen. It
// adds to Actor a position, size, pivot, scale and rotation (its local
// transform), a colour and blend mode that it passes down to its subtree
// (its render context), visibility, anchoring to the parent's size, a
// hit-test method and one mouse cursor per player.
//
// A graphic is not shown until it has been updated once after creation or
// re-parenting, nor while it is invisible or its colour's alpha is below 4;
// a graphic that is not shown is not drawn, not hit, offers no cursor and
// does not take or drop per-frame resources for its subtree.
//
// Graphic itself draws nothing (its children are drawn as Actor draws them);
// Image, NineGrid, Sticker and Visual are its simple drawable kinds. The
// property getters and setters go through the virtual operations below, so
// subclasses (controls) can react to them. Main thread only.
#pragma once

#include "graphics/GraphicConstants.hpp"
#include "scene/Actor.hpp"

#include <cstdint>

namespace Velk
{

class ManagedTexture;

class Graphic : public AnimableClass<Graphic, Actor>
{
public:
    static constexpr int maxPlayers = 4;
    // lastParentSize while the parent's size is not known yet.
    static constexpr float unknownParentSize = 3.4e38f;

    Graphic();
    // Releases the cursors at the cursor registry.
    ~Graphic() override;

    // Actor's Assign, then the anchoring and interior sizes; other must be a
    // Graphic.
    void Assign(const Actor& other) override;
    // Actor's SetParent; then the graphic waits for an update to be shown
    // again and anchoring restarts from the new parent's current size.
    void SetParent(Actor* newParent) override;
    void Update(int timeDelta) override;
    // Passed to the children only while shown.
    void AcquireResources() override;
    void ReleaseResources() override;
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    // The children's cursor first (topmost first), then this graphic's own
    // when the point hits it; 0 when none.
    uint32_t FindCursorInContext(const RenderContext& context, int playerIndex,
                                 const Vector2& point) override;
    // transform = local x parent's; colour = parent's modulated by this
    // graphic's; blend mode = this graphic's unless BLEND_DEFAULT.
    void TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    // Scales and rotates a local point (0..size) about the pivot and puts
    // the pivot on position.
    void CalcTransformMatrix(Matrix32& out) override;
    bool IsPresented() override;
    // Takes the size of an interior root that is a Graphic and gives it
    // this graphic's size (its anchored children follow).
    void OnInteriorLoaded(Object* loadedRoot) override;
    // The rectangle (0, 0)-size in the context, then the children.
    void CalcActualExtent(Aabb2& box, const RenderContext& context, bool includeChildren) override;

    // The interior's size when the graphic has an interior, else (100, 100).
    virtual Vector2 GetDefaultSize();
    virtual HitTestMethod GetHitTestMethod() const { return hitTestMethod; }
    virtual void SetRotation(float value) { rotation = value; }
    virtual void SetPosition(Vector2 value) { position = value; }
    virtual Vector2 GetSize() const { return size; }
    virtual void SetSize(Vector2 value) { size = value; }
    virtual void SetPivot(Vector2 value) { pivot = value; }
    virtual void SetScale(Vector2 value) { scale = value; }
    virtual Color GetColor() const { return color; }
    virtual BlendMode GetBlendMode() const { return blendMode; }
    virtual void SetVisible(bool value) { visible = value; }
    // Releases the player's previous cursor and registers a copy of cursor
    // (null: none) as the player's new one. Without a cursor registry (before
    // the application starts) the player simply has no cursor.
    virtual void SetCursor(int playerIndex, Graphic* cursor);
    // The texture the graphic draws (null here).
    virtual ManagedTexture* GetTexture() { return nullptr; }
    // An image coordinate (0..1) in the texture the graphic draws from.
    virtual Vector2 MapTexCoord(const Vector2& coord) { return coord; }

    // The first direct child of the skin actor with that name, as a cursor
    // (none when it is not a Graphic).
    void SetCursorFromSkin(int playerIndex, const std::string& name);
    // The application's skin actor, where SetCursorFromSkin looks; the
    // application sets it when it loads a skin (null: none).
    static Actor* GetSkinActor();
    static void SetSkinActor(Actor* skin);

    // Moves and resizes the graphic after its parent's size changed, as its
    // anchors ask.
    void UpdateAnchors();

    // The bounding-rectangle test alone (no presence check). On a hit,
    // fraction (when given) is where the point lies, from (0, 0) at the
    // origin corner to (1, 1) at the size corner, mirrored axes included.
    bool HitTestBoundingRect(const RenderContext& context, const Vector2& point,
                             Vector2* fraction = nullptr) const;
    // The point in local units, or false when the transform is singular.
    static bool CalcLocalPoint(const RenderContext& context, const Vector2& point, Vector2& local);

    float GetRotation() const { return rotation; }
    Vector2 GetPosition() const { return position; }
    Vector2 GetPivot() const { return pivot; }
    Vector2 GetScale() const { return scale; }
    bool GetVisible() const { return visible; }
    void SetColor(Color value) { color = value; }
    void SetBlendMode(BlendMode value) { blendMode = value; }
    void SetHitTestMethod(HitTestMethod value) { hitTestMethod = value; }
    unsigned GetAnchors() const { return anchors; }
    void SetAnchors(unsigned value) { anchors = value; }
    // Obsolete: reads as 0 and ignores what is written.
    int GetLayer() const { return 0; }
    void SetLayer(int) {}
    Vector2 GetLastParentSize() const { return lastParentSize; }
    Vector2 GetInteriorSize() const { return interiorSize; }
    bool GetPendingFirstUpdate() const { return pendingFirstUpdate; }
    bool GetMaskedByEffect() const { return maskedByEffect; }
    void SetMaskedByEffect(bool value) { maskedByEffect = value; }
    // The player's cursor id, 0 for none (and for an index outside 0..3).
    int GetCursorId(int playerIndex) const;
    // Cursor ids held by live graphics, one per graphic and player. While
    // there are none, no cursor lookup can find one.
    static int GetLiveCursorCount() { return liveCursorCount; }

    static void RegisterMembers(ClassInfo& info);

protected:
    // Set by a masked effect on the graphic it draws, for the current frame.
    bool maskedByEffect = false;
    bool pendingFirstUpdate = true;
    BlendMode blendMode = BLEND_DEFAULT;
    HitTestMethod hitTestMethod = HIT_TEST_BOUNDING_RECT;
    bool visible = true;
    // Degrees; positive turns clockwise on screen.
    float rotation = 0.0f;
    Vector2 position{0.0f, 0.0f};
    // A negative component mirrors the graphic on that axis.
    Vector2 size{100.0f, 100.0f};
    // A fraction of size.
    Vector2 pivot{0.0f, 0.0f};
    Vector2 scale{1.0f, 1.0f};
    Color color{0xFFFFFFFF};
    unsigned anchors = 0;
    Vector2 lastParentSize{unknownParentSize, unknownParentSize};
    Vector2 interiorSize{0.0f, 0.0f};
    int cursors[maxPlayers] = {0, 0, 0, 0};

private:
    static int liveCursorCount;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Graphic);
