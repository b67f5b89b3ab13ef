/*
 * Registers Gear's three animatable properties and, after Actor's own update, resolves the spline
 * and widget by name under the parent. It then evaluates the spline at the offset and applies the
 * result to the widget.
 */
#include "graphics/Gear.hpp"

#include "graphics/PointObject.hpp"
#include "graphics/Spline.hpp"
#include "scene/TypedAnimator.hpp"

VELK_DEFINE_CLASS(Velk::Gear, "Velk::Gear", &Velk::Gear::RegisterMembers);

namespace Velk
{

void Gear::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("WidgetName", &Gear::GetWidgetName, &Gear::SetWidgetName);
    info.DeclareAnimatable("WidgetName", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("SplineName", &Gear::GetSplineName, &Gear::SetSplineName);
    info.DeclareAnimatable("SplineName", &StringAnimator::GetStaticClassInfo());
    info.AddProperty("SplineOffset", &Gear::GetSplineOffset, &Gear::SetSplineOffset);
    info.DeclareAnimatable("SplineOffset", &FloatAnimator::GetStaticClassInfo());
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'WidgetName' }\t\t"
                     "'Metadata::StringProperty' { Name 'SplineName' }\t\t"
                     "'Metadata::FloatProperty' { Name 'SplineOffset' Step 0.001 }\t]}");
}

void Gear::Update(int timeDelta)
{
    Actor::Update(timeDelta);
    Actor* parent = GetParent();
    if (!parent)
        return;
    auto* spline = dynamic_cast<Spline*>(parent->actors.FindByName(splineName));
    if (!spline)
        return;
    // The offset is scaled by the length: 0.5 on a spline of length 200 asks CalcPoint for 100.
    const Vector2 point = spline->CalcPoint(splineOffset * spline->CalcLength());
    Matrix32 toParent;
    spline->CalcTransformMatrix(toParent);
    // The spline's own transform carries the point into the parent's space, where sibling
    // positions live.
    const Vector2 target = toParent.TransformVector(point);

    Actor* widget = parent->actors.FindByName(widgetName);
    // Graphic is tried first; a widget that is neither a Graphic nor a PointObject is left where
    // it is.
    if (auto* graphic = dynamic_cast<Graphic*>(widget))
        graphic->SetPosition(target);
    else if (auto* pointObject = dynamic_cast<PointObject*>(widget))
        pointObject->SetPosition(target);
}

} // namespace Velk
