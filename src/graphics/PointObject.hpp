// Point objects mark positions relative to their parent's rectangle: a
// position plus an anchor, a fraction of the parent's size (when the parent
// is a Graphic). They draw nothing and are never hit; their transform is the
// translation to their point. SplinePoint adds the tangent of a spline's
// curve at the point, MeshPoint the colour and texture coordinate of a
// distortion mesh's grid point.
#pragma once

#include "core/Color.hpp"
#include "scene/Actor.hpp"

namespace Velk
{

class PointObject : public AnimableClass<PointObject, Actor>
{
public:
    ~PointObject() override;

    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    // The parent's context moved to the point; colour and blend mode stay.
    void TransformRenderContext(RenderContext& out, const RenderContext& parentContext) override;
    // A translation by position + anchor x the parent's size (none without a
    // Graphic parent), whatever the anchor's size.
    void CalcTransformMatrix(Matrix32& out) override;

    // The point in the parent's coordinates. An anchor within 0.001 of
    // (0, 0) on both axes counts as none here (unlike CalcTransformMatrix).
    Vector2 CalcPositionInContainer() const;

    Vector2 GetPosition() const { return position; }
    void SetPosition(Vector2 value) { position = value; }
    Vector2 GetAnchor() const { return anchor; }
    void SetAnchor(Vector2 value) { anchor = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    // The parent's size when the parent is a Graphic, else (0, 0).
    Vector2 GetContainerSize() const;

    Vector2 position{0.0f, 0.0f};
    Vector2 anchor{0.0f, 0.0f};
};

class SplinePoint : public AnimableClass<SplinePoint, PointObject>
{
public:
    // Degrees, measured as Graphic rotations are.
    float GetTangentAngle() const { return tangentAngle; }
    void SetTangentAngle(float value) { tangentAngle = value; }
    float GetTangentWeight() const { return tangentWeight; }
    void SetTangentWeight(float value) { tangentWeight = value; }
    // The segment that starts at this point is a straight line.
    bool GetStraight() const { return straight; }
    void SetStraight(bool value) { straight = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    float tangentAngle = 0.0f;
    float tangentWeight = 1.0f;
    bool straight = false;
};

class MeshPoint : public AnimableClass<MeshPoint, PointObject>
{
public:
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    // The point's texture coordinate, a fraction of the image.
    Vector2 GetUV() const { return uv; }
    void SetUV(Vector2 value) { uv = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    Color color{0xFFFFFFFF};
    Vector2 uv{0.0f, 0.0f};
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::PointObject);
VELK_DECLARE_CLASS(Velk::SplinePoint);
VELK_DECLARE_CLASS(Velk::MeshPoint);
