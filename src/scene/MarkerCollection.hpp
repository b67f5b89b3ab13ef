// The markers of an actor's timeline, in strictly increasing frame order
// (an insertion out of order is an assertion failure), with the lookups
// the timeline and scripts use and the eased time between two markers.
#pragma once

#include "objects/Collection.hpp"
#include "scene/Marker.hpp"

#include <string>

namespace Velk
{

class Actor;

class MarkerCollection : public Collection<MarkerCollection, Marker>
{
public:
    explicit MarkerCollection(Actor* owner = nullptr) : Collection(true), owner(owner) {}
    // The markers must see themselves leave (see Marker's destructor).
    ~MarkerCollection() { Clear(); }

    Actor* GetOwner() const { return owner; }

    // The first marker at this frame; null when there is none.
    Marker* FindForFrame(int frame) const;
    // Where the marker belongs: the index of the first marker with a later
    // frame, or the count.
    int FindInsertionPlace(const Marker* marker) const;
    // The first marker of this name; null when there is none.
    Marker* FindByName(const std::string& name) const;
    // The same, but a missing marker is an assertion failure.
    Marker* FindByNameSafe(const std::string& name) const;
    // "1", "2", ...: the first that no marker is named.
    std::string GenerateMarkerName() const;

    // The timeline time (milliseconds) that `time` stands for once the
    // marker that begins its segment has eased it; `time` itself outside
    // eased segments.
    int CalcEasedTime(int time) const;

    // A marker belongs to one collection at a time.
    void CheckItem(const Marker* marker) const;
    void OnInsert(int index);
    void OnRemove(int index);

private:
    Actor* owner;
};

} // namespace Velk
