/*
 * Registers the marker's six fields as named properties with getter and setter, and defines the
 * copy and teardown that keep the collection back pointer in step with membership.
 */
#include "scene/Marker.hpp"

#include "scene/MarkerCollection.hpp"

VELK_DEFINE_CLASS(Velk::Marker, "Velk::Marker", &Velk::Marker::RegisterMembers);

namespace Velk
{

// collection is not copied, so the copy keeps null and a collection's CheckItem accepts it.
Marker::Marker(const Marker& other)
    : RTTIClass(other), easeParameters(other.easeParameters),
      easeInterpolation(other.easeInterpolation), command(other.command), name(other.name),
      frame(other.frame), otherMarkerName(other.otherMarkerName)
{
}

Marker::~Marker()
{
    // The slot is found by address, so the one removed is the one holding this marker.
    if (collection)
        collection->Extract(collection->IndexOf(this));
}

void Marker::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Name", &Marker::GetName, &Marker::SetName);
    info.AddProperty("Frame", &Marker::GetFrame, &Marker::SetFrame);
    info.AddProperty("EaseInterpolation", &Marker::GetEaseInterpolation,
                     &Marker::SetEaseInterpolation);
    info.AddProperty("Command", &Marker::GetCommand, &Marker::SetCommand);
    info.AddProperty("OtherMarkerName", &Marker::GetOtherMarkerName, &Marker::SetOtherMarkerName);
    info.AddProperty("EaseParameters", &Marker::GetEaseParameters, &Marker::SetEaseParameters);
}

} // namespace Velk
