/*
 * Implements Graphic's transform, anchoring, hit testing and per-player cursor bookkeeping.
 * SetParent resets lastParentSize and sets pendingFirstUpdate; Update clears the flag and runs
 * UpdateAnchors, so IsPresented is false in between. TransformRenderContext combines
 * CalcTransformMatrix with the parent's context, and the hit tests and extents read that context's
 * transform. Cursor ids come from the current CursorRegistry and are counted in liveCursorCount,
 * which SetCursor raises and lowers and the destructor lowers. SetCursorFromSkin reads the skin
 * actor from a file-level pointer.
 */
#include "graphics/Graphic.hpp"

#include "core/Failure.hpp"
#include "scene/CursorRegistry.hpp"
#include "scene/TypedAnimator.hpp"

#include <cmath>

VELK_DEFINE_CLASS(Velk::Graphic, "Velk::Graphic", &Velk::Graphic::RegisterMembers);

namespace Velk
{

// Counts nonzero cursor ids over all graphics and players.
int Graphic::liveCursorCount = 0;

namespace
{
// Only stored; nothing here deletes it.
Actor* skinActor = nullptr;

constexpr float degreesToRadians = 0.017453292519943295f;
} // namespace

void Graphic::RegisterMembers(ClassInfo& info)
{
    // Anchors and HitTestMethod are the only properties below that are not declared animatable.
    info.AddProperty("Visible", &Graphic::GetVisible, &Graphic::SetVisible);
    info.DeclareAnimatable("Visible", &BoolAnimator::GetStaticClassInfo());
    info.AddProperty("Rotation", &Graphic::GetRotation, &Graphic::SetRotation);
    info.DeclareAnimatable("Rotation", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("Position", &Graphic::GetPosition, &Graphic::SetPosition);
    info.DeclareAnimatable("Position", &Vector2Animator::GetStaticClassInfo());
    info.AddProperty("Scale", &Graphic::GetScale, &Graphic::SetScale);
    info.DeclareAnimatable("Scale", &Vector2Animator::GetStaticClassInfo());
    info.AddProperty("Pivot", &Graphic::GetPivot, &Graphic::SetPivot);
    info.DeclareAnimatable("Pivot", &Vector2Animator::GetStaticClassInfo());
    info.AddProperty("Size", &Graphic::GetSize, &Graphic::SetSize);
    info.DeclareAnimatable("Size", &Vector2Animator::GetStaticClassInfo());
    info.AddProperty("Color", &Graphic::GetColor, &Graphic::SetColor);
    info.DeclareAnimatable("Color", &ColorAnimator::GetStaticClassInfo());
    info.AddProperty("BlendMode", &Graphic::GetBlendMode, &Graphic::SetBlendMode);
    info.DeclareAnimatable("BlendMode", &BlendModeAnimator::GetStaticClassInfo());
    info.AddProperty("Anchors", &Graphic::GetAnchors, &Graphic::SetAnchors);
    info.AddProperty("HitTestMethod", &Graphic::GetHitTestMethod, &Graphic::SetHitTestMethod);
    // Always 0, so it is read from old files and never written.
    info.AddProperty("Layer", &Graphic::GetLayer, &Graphic::SetLayer);
    info.SetMetadata(
        "'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
        "'Metadata::BoolProperty' { Name 'Visible' Group 2 }\t\t"
        "'Metadata::FloatProperty' { Name 'Rotation' Group 3 Step 1 }\t\t"
        "'Metadata::Vector2Property' { Name 'Position' Group 4 }\t\t"
        "'Metadata::Vector2Property' { Name 'Scale' Group 5 Step [ 0.01 0.01 ] }\t\t"
        "'Metadata::Vector2Property' { Name 'Pivot' Group 6 Step [ 0.01 0.01 ] }\t\t"
        "'Metadata::Vector2Property' { Name 'Size' Group 7 }\t\t"
        "'Metadata::BitMaskProperty' { Name 'Anchors' BitNames 'Left,Right,Top,Bottom,CenterH,"
        "CenterV' }\t\t"
        "'Metadata::ColorProperty' { Name 'Color' Group 9 }\t\t"
        "'Metadata::EnumProperty' { Name 'BlendMode' Group 10 Values "
        "'Default,Alpha,Add,Burn,Overlay,Modulate,Modulate2X,Silhouette' }\t\t"
        "'Metadata::EnumProperty' { Name 'HitTestMethod' Values 'Bounding Rect,Contents,Skip' } "
        "\t]}");
}

Graphic::Graphic() = default;

Graphic::~Graphic()
{
    CursorRegistry* registry = CursorRegistry::GetCurrent();
    for (int id : cursors)
        if (id != 0)
        {
            // The count drops even without a registry, matching each increment made in SetCursor.
            --liveCursorCount;
            if (registry)
                registry->UnregisterCursor(id);
        }
}

void Graphic::Assign(const Actor& other)
{
    Actor::Assign(other);
    const Graphic* graphic = dynamic_cast<const Graphic*>(&other);
    VELK_ASSERT(graphic != nullptr);
    lastParentSize = graphic->lastParentSize;
    interiorSize = graphic->interiorSize;
}

void Graphic::SetParent(Actor* newParent)
{
    Actor::SetParent(newParent);
    // Marking the size unknown makes the next UpdateAnchors only record the new parent's size,
    // without moving or resizing anything.
    lastParentSize = Vector2(unknownParentSize, unknownParentSize);
    pendingFirstUpdate = true;
    UpdateAnchors();
}

void Graphic::Update(int timeDelta)
{
    // Cleared first, so the graphic already counts as presented for the rest of this update.
    pendingFirstUpdate = false;
    Actor::Update(timeDelta);
    UpdateAnchors();
    maskedByEffect = false;
}

void Graphic::UpdateAnchors()
{
    Actor* parentActor = GetParent();
    // With no anchors lastParentSize is not refreshed, so anchors turned on later apply the whole
    // change since it was last recorded.
    if (anchors == 0 || !parentActor)
        return;
    Graphic* parentGraphic = dynamic_cast<Graphic*>(parentActor);
    // An anchored graphic's parent must be a Graphic.
    VELK_ASSERT(parentGraphic != nullptr);
    const Vector2 parentSize = parentGraphic->GetSize();

    // Skipped only while both components are still unknown.
    if (lastParentSize.x != unknownParentSize || lastParentSize.y != unknownParentSize)
    {
        // If the parent's width goes from 300 to 400, dW is 100. A CenterH graphic moves 50 to the
        // right. A Right-anchored graphic moves 100.
        const float dW = parentSize.x - lastParentSize.x;
        const float dH = parentSize.y - lastParentSize.y;
        // The horizontal change goes first.
        if (anchors & ANCHOR_CENTER_H)
            SetPosition(Vector2(position.x + dW * 0.5f, position.y));
        else if ((anchors & ANCHOR_LEFT) && (anchors & ANCHOR_RIGHT))
        {
            // Stretch: the left edge stays where it is.
            SetSize(Vector2(GetSize().x + dW, GetSize().y));
            // With pivot.x 0.5 the width grows by 100 and the position moves by 50, which keeps an
            // unscaled, unrotated graphic's left edge in place.
            SetPosition(Vector2(position.x + dW * pivot.x, position.y));
        }
        else if (anchors & ANCHOR_RIGHT)
            SetPosition(Vector2(position.x + dW, position.y));

        if (anchors & ANCHOR_CENTER_V)
            SetPosition(Vector2(position.x, position.y + dH * 0.5f));
        else if ((anchors & ANCHOR_TOP) && (anchors & ANCHOR_BOTTOM))
        {
            SetSize(Vector2(GetSize().x, GetSize().y + dH));
            SetPosition(Vector2(position.x, position.y + dH * pivot.y));
        }
        else if (anchors & ANCHOR_BOTTOM)
            SetPosition(Vector2(position.x, position.y + dH));
    }
    // The size is recorded on each call, so the next call moves by the change since this one.
    lastParentSize = parentSize;
}

void Graphic::AcquireResources()
{
    if (IsPresented())
        Actor::AcquireResources();
}

void Graphic::ReleaseResources()
{
    if (IsPresented())
        Actor::ReleaseResources();
}

bool Graphic::CalcLocalPoint(const RenderContext& context, const Vector2& point, Vector2& local)
{
    // A singular transform gives non-finite coordinates, which makes the test fail.
    local = context.transform.CalcInversed().TransformVector(point);
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool Graphic::HitTestBoundingRect(const RenderContext& context, const Vector2& point,
                                  Vector2* fraction) const
{
    Vector2 local;
    if (!CalcLocalPoint(context, point, local))
        return false;
    const Vector2 extent = GetSize();
    // A near-zero size is never hit, which also keeps the fraction from dividing by zero.
    if (std::fabs(extent.x) < 0.001f || std::fabs(extent.y) < 0.001f)
        return false;
    float width = extent.x;
    float height = extent.y;
    // A mirrored axis: its area lies on the negative side.
    if (width < 0.0f)
    {
        width = -width;
        local.x = -local.x;
    }
    if (height < 0.0f)
    {
        height = -height;
        local.y = -local.y;
    }
    // The range is half-open: points on the far right or bottom edge miss.
    if (!(local.x >= 0.0f && local.x < width && local.y >= 0.0f && local.y < height))
        return false;
    if (fraction)
        *fraction = Vector2(local.x / width, local.y / height);
    return true;
}

bool Graphic::HitTestInContext(const RenderContext& context, const Vector2& point)
{
    if (!IsPresented())
        return false;
    switch (GetHitTestMethod())
    {
    case HIT_TEST_BOUNDING_RECT:
        return HitTestBoundingRect(context, point);
    case HIT_TEST_CONTENTS:
        // Each child is tested in its own context by its own HitTestInContext, so a child that is
        // not shown does not count. The first child that is hit wins.
        for (int i = 0; i < actors.GetCount(); ++i)
        {
            Actor* child = actors.GetItem(i);
            if (!child)
                continue;
            RenderContext childContext;
            child->TransformRenderContext(childContext, context);
            if (child->HitTestInContext(childContext, point))
                return true;
        }
        return false;
    // Skip, and any other method, is never hit.
    default:
        return false;
    }
}

uint32_t Graphic::FindCursorInContext(const RenderContext& context, int playerIndex,
                                      const Vector2& point)
{
    if (!IsPresented())
        return 0;
    // A child's cursor takes priority over this graphic's.
    if (const uint32_t childCursor = Actor::FindCursorInContext(context, playerIndex, point))
        return childCursor;
    const int id = GetCursorId(playerIndex);
    // An id of 0 means this player has no cursor here.
    if (id != 0 && HitTestInContext(context, point))
        return static_cast<uint32_t>(id);
    return 0;
}

void Graphic::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    Matrix32 local;
    CalcTransformMatrix(local);
    // The local transform is applied first and the parent's after it.
    out.transform = local * parentContext.transform;
    out.color = parentContext.color * GetColor();
    const BlendMode mode = GetBlendMode();
    out.blendMode = mode != BLEND_DEFAULT ? mode : parentContext.blendMode;
}

void Graphic::CalcTransformMatrix(Matrix32& out)
{
    const Vector2 extent = GetSize();
    // The pivot in local units: size 200 x 100 with pivot (0.5, 0.5) gives (100, 50).
    const float pivotX = extent.x * pivot.x;
    const float pivotY = extent.y * pivot.y;
    float sine;
    float cosine;
    SinCos(rotation * degreesToRadians, sine, cosine);
    out._11 = scale.x * cosine;
    out._12 = scale.x * sine;
    out._21 = -scale.y * sine;
    out._22 = scale.y * cosine;
    // The translation puts the pivot on position. Unrotated at scale 1, _31 = position.x - 100 for
    // the example above.
    out._31 = position.x - (pivotX * out._11 + pivotY * out._21);
    out._32 = position.y - (pivotX * out._12 + pivotY * out._22);
}

bool Graphic::IsPresented()
{
    // Until that first update the graphic is hidden, whatever its visibility and colour.
    if (pendingFirstUpdate)
        return false;
    return visible && GetColor().a >= 4;
}

void Graphic::OnInteriorLoaded(Object* loadedRoot)
{
    // A root that is not a Graphic is left alone and interiorSize is kept.
    Graphic* root = dynamic_cast<Graphic*>(loadedRoot);
    if (!root)
        return;
    // The interior's own size is kept for GetDefaultSize. Update(0) lets the root's anchored
    // children adapt to the new size at once.
    interiorSize = root->GetSize();
    root->SetSize(GetSize());
    root->Update(0);
}

void Graphic::CalcActualExtent(Aabb2& box, const RenderContext& context, bool includeChildren)
{
    const Vector2 extent = GetSize();
    const Matrix32& m = context.transform;
    // All four corners go through the transform, so the box also covers a rotated or mirrored
    // rectangle.
    box.IncludePoint(m.TransformVector(Vector2(0.0f, 0.0f)));
    box.IncludePoint(m.TransformVector(Vector2(extent.x, 0.0f)));
    box.IncludePoint(m.TransformVector(Vector2(extent.x, extent.y)));
    box.IncludePoint(m.TransformVector(Vector2(0.0f, extent.y)));
    Actor::CalcActualExtent(box, context, includeChildren);
}

Vector2 Graphic::GetDefaultSize()
{
    if (!GetInterior().empty())
        return interiorSize;
    return Vector2(100.0f, 100.0f);
}

int Graphic::GetCursorId(int playerIndex) const
{
    if (playerIndex < 0 || playerIndex >= maxPlayers)
        return 0;
    return cursors[playerIndex];
}

void Graphic::SetCursor(int playerIndex, Graphic* cursor)
{
    // There are four players; any other index has no cursor to set.
    if (playerIndex < 0 || playerIndex >= maxPlayers)
        return;
    CursorRegistry* registry = CursorRegistry::GetCurrent();
    // The old id is released before a new one is registered, so replacing a cursor keeps the count
    // balanced.
    if (cursors[playerIndex] != 0)
    {
        --liveCursorCount;
        if (registry)
            registry->UnregisterCursor(cursors[playerIndex]);
    }
    // Cleared here, so a null cursor or a missing registry leaves the player with none.
    cursors[playerIndex] = 0;
    // The registry owns its template, so it gets a copy: the graphic may
    // well belong to a scene (the skin's cursors do).
    if (cursor && registry)
    {
        cursors[playerIndex] = registry->RegisterCursor(cursor->CloneRecursive());
        ++liveCursorCount;
    }
}

void Graphic::SetCursorFromSkin(int playerIndex, const std::string& name)
{
    // A missing skin or name passes null, which clears the player's cursor.
    Actor* found = skinActor ? skinActor->actors.FindByName(name) : nullptr;
    SetCursor(playerIndex, dynamic_cast<Graphic*>(found));
}

Actor* Graphic::GetSkinActor()
{
    return skinActor;
}

void Graphic::SetSkinActor(Actor* skin)
{
    skinActor = skin;
}

} // namespace Velk
