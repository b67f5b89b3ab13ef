// Gear: moves a sibling along a sibling spline. On every update it finds,
// under its own parent, the spline named splineName and the widget named
// widgetName (the first child of each name), takes the spline's point at
// splineOffset (a fraction of the spline's length) into the parent's
// coordinates and puts the widget there: a Graphic through SetPosition, a
// PointObject by its position. Animating SplineOffset thus drives the widget
// along the path. A name that finds nothing (or a spline name that finds no
// Spline) leaves everything as it is.
//
// The gear acts only inside its own update: a widget follows changes made
// after it a frame late.
#pragma once

#include "scene/Actor.hpp"

#include <string>

namespace Velk
{

class Gear : public AnimableClass<Gear, Actor>
{
public:
    void Update(int timeDelta) override;

    const std::string& GetWidgetName() const { return widgetName; }
    void SetWidgetName(const std::string& value) { widgetName = value; }
    const std::string& GetSplineName() const { return splineName; }
    void SetSplineName(const std::string& value) { splineName = value; }
    float GetSplineOffset() const { return splineOffset; }
    void SetSplineOffset(float value) { splineOffset = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    std::string widgetName;
    std::string splineName;
    float splineOffset = 0.0f;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Gear);
