/*
 * Keeps an actor's markers in frame order and answers lookups by linear scans that skip null
 * slots. CalcEasedTime finds the segment a time falls in and maps that time through the marker
 * that begins the segment. CheckItem, OnInsert and OnRemove keep each marker's collection pointer
 * matching its membership and assert the frame order on insertion.
 */
#include "scene/MarkerCollection.hpp"

#include "scene/Actor.hpp"

#include <cmath>

namespace Velk
{

Marker* MarkerCollection::FindForFrame(int frame) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        Marker* marker = GetItem(i);
        if (marker && marker->frame == frame)
            return marker;
    }
    return nullptr;
}

int MarkerCollection::FindInsertionPlace(const Marker* marker) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        const Marker* other = GetItem(i);
        // Only a strictly later frame stops the scan, so a marker at 25 among frames 10, 20 and 30
        // goes to index 2.
        if (other && other->frame > marker->frame)
            return i;
    }
    return GetCount();
}

Marker* MarkerCollection::FindByName(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        Marker* marker = GetItem(i);
        if (marker && marker->name == name)
            return marker;
    }
    return nullptr;
}

Marker* MarkerCollection::FindByNameSafe(const std::string& name) const
{
    Marker* marker = FindByName(name);
    VELK_ASSERT_MSG(marker != nullptr, "Object not found: " + name);
    return marker;
}

std::string MarkerCollection::GenerateMarkerName() const
{
    // With markers named "1", "2" and "5" this returns "3"; it ends because the markers are
    // finite.
    for (int number = 1;; ++number)
    {
        std::string name = std::to_string(number);
        if (!FindByName(name))
            return name;
    }
}

int MarkerCollection::CalcEasedTime(int time) const
{
    const int frame = Actor::TimeToFrame(time);
    int index = -1;
    // The scan always runs to the end, leaving index at the last marker whose frame is not past
    // frame.
    for (int i = 0; i < GetCount(); ++i)
    {
        const Marker* marker = GetItem(i);
        if (marker && marker->frame <= frame)
            index = i;
    }
    // Before the first marker, or from the last marker on, there is no segment to ease.
    if (index < 0 || index == GetCount() - 1)
        return time;
    const Marker* marker = GetItem(index);
    const Marker* next = GetItem(index + 1);
    if (!marker->easeInterpolation || !next)
        return time;
    const int start = Actor::FrameToTime(marker->frame);
    const int length = Actor::FrameToTime(next->frame) - start;
    // Markers at times 1000 and 2000 with time 1500 give position 0.5, and since Ease returns its
    // argument the result is 1500 again.
    const float position = static_cast<float>(time - start) / static_cast<float>(length);
    return static_cast<int>(
        std::trunc(static_cast<double>(marker->Ease(position)) * length + start));
}

void MarkerCollection::CheckItem(const Marker* marker) const
{
    VELK_ASSERT_MSG(!marker || marker->collection == nullptr, "Marker already in collection");
}

void MarkerCollection::OnInsert(int index)
{
    Marker* marker = GetItem(index);
    if (!marker)
        return;
    // A lone marker has no neighbours to compare with, and a null neighbour skips its side of the
    // check.
    if (GetCount() >= 2)
    {
        const Marker* previous = index > 0 ? GetItem(index - 1) : nullptr;
        const Marker* next = index + 1 < GetCount() ? GetItem(index + 1) : nullptr;
        VELK_ASSERT_MSG((!next || next->frame > marker->frame) &&
                            (!previous || previous->frame < marker->frame),
                        "Markers must be inserted in frame order");
    }
    marker->collection = this;
}

void MarkerCollection::OnRemove(int index)
{
    // Extracting an empty slot announces it too.
    if (Marker* marker = GetItem(index))
        marker->collection = nullptr;
}

} // namespace Velk
