/*
 * Registers the editable, animatable properties of PointObject, SplinePoint and MeshPoint, and
 * places a PointObject inside its parent. A point is placed by a position plus an anchor, which is
 * a fraction of the parent Graphic's size. That placement is exposed two ways: as a pure
 * translation matrix for rendering, and as a plain vector. A point never reports a hit.
 */
#include "graphics/PointObject.hpp"

#include "graphics/Graphic.hpp"
#include "scene/TypedAnimator.hpp"

#include <cmath>

VELK_DEFINE_CLASS(Velk::PointObject, "Velk::PointObject", &Velk::PointObject::RegisterMembers);
VELK_DEFINE_CLASS(Velk::SplinePoint, "Velk::SplinePoint", &Velk::SplinePoint::RegisterMembers);
VELK_DEFINE_CLASS(Velk::MeshPoint, "Velk::MeshPoint", &Velk::MeshPoint::RegisterMembers);

namespace Velk
{

// Each property is paired with the animator class that may key it, so Position and Anchor can both
// be animated as Vector2 values.
void PointObject::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Position", &PointObject::GetPosition, &PointObject::SetPosition);
    info.DeclareAnimatable("Position", &Vector2Animator::GetStaticClassInfo());
    info.AddProperty("Anchor", &PointObject::GetAnchor, &PointObject::SetAnchor);
    info.DeclareAnimatable("Anchor", &Vector2Animator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::Vector2Property' { Name 'Position' Group 5 }\t\t"
                     "'Metadata::Vector2Property' { Name 'Anchor' Group 6 Step [ 0.5 0.5 ] }\t]}");
}

void SplinePoint::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Straight", &SplinePoint::GetStraight, &SplinePoint::SetStraight);
    info.DeclareAnimatable("Straight", &BoolAnimator::GetStaticClassInfo());
    info.AddProperty("TangentAngle", &SplinePoint::GetTangentAngle, &SplinePoint::SetTangentAngle);
    info.DeclareAnimatable("TangentAngle", &FloatAnimator::GetStaticClassInfo());
    info.AddProperty("TangentWeight", &SplinePoint::GetTangentWeight,
                     &SplinePoint::SetTangentWeight);
    info.DeclareAnimatable("TangentWeight", &FloatAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::FloatProperty' { Name 'TangentAngle' Step 10 }\t\t"
                     "'Metadata::FloatProperty' { Name 'TangentWeight' Step 0.5 }\t\t"
                     "'Metadata::BoolProperty' { Name 'Straight' }\t]}");
}

void MeshPoint::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Color", &MeshPoint::GetColor, &MeshPoint::SetColor);
    info.DeclareAnimatable("Color", &ColorAnimator::GetStaticClassInfo());
    info.AddProperty("UV", &MeshPoint::GetUV, &MeshPoint::SetUV);
    info.DeclareAnimatable("UV", &Vector2Animator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::ColorProperty' { Name 'Color' }\t\t"
                     "'Metadata::Vector2Property' { Name 'UV' Step [0.1 0.1] }\t]}");
}

PointObject::~PointObject() = default;

// Always false, so hit tests never pick a point, whatever the context or position.
bool PointObject::HitTestInContext(const RenderContext&, const Vector2&)
{
    return false;
}

// Everything except the transform is copied from the parent context. The transform is the point's
// translation composed with the parent's.
void PointObject::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    Matrix32 local;
    CalcTransformMatrix(local);
    out = parentContext;
    out.transform = local * parentContext.transform;
}

// There is no rotation or scale, only a translation. For example, a container of 200x100 with
// anchor (0.5, 0.5) and position (10, -5) gives a translation of (110, 45).
void PointObject::CalcTransformMatrix(Matrix32& out)
{
    const Vector2 size = GetContainerSize();
    out = Matrix32(1.0f, 0.0f, 0.0f, 1.0f, size.x * anchor.x + position.x,
                   size.y * anchor.y + position.y);
}

// An anchor whose components are both under 0.001 in magnitude counts as zero, so the position is
// returned without looking up the container. Otherwise the result is the same sum that
// CalcTransformMatrix builds.
Vector2 PointObject::CalcPositionInContainer() const
{
    const bool anchored = std::fabs(anchor.x) >= 0.001f || std::fabs(anchor.y) >= 0.001f;
    if (!anchored)
        return position;
    return position + anchor * GetContainerSize();
}

// With no parent, or a parent that is not a Graphic, the size is zero, so the anchor adds nothing.
Vector2 PointObject::GetContainerSize() const
{
    if (const auto* graphic = dynamic_cast<const Graphic*>(GetParent()))
        return graphic->GetSize();
    return Vector2(0.0f, 0.0f);
}

} // namespace Velk
