// A named frame on an actor's timeline with a playback command: keep
// playing, stop, go to another marker, or destroy the actor. A marker with
// easeInterpolation eases the time between itself and the next marker
// through its easing function (the identity: the parameters are kept,
// copied and saved, and playback runs at an even pace).
#pragma once

#include "core/EaseParameters.hpp"
#include "objects/RTTIClass.hpp"
#include "scene/MarkerCommand.hpp"

#include <string>

namespace Velk
{

class MarkerCollection;

class Marker : public RTTIClass<Marker, Object>
{
public:
    Marker() = default;
    // A copy is in no collection.
    Marker(const Marker& other);
    Marker& operator=(const Marker&) = delete;
    // A marker deleted while a collection holds it leaves the collection.
    ~Marker() override;

    Marker* Clone() const { return new Marker(*this); }

    // The easing function, from a position in the segment (0 at this
    // marker, 1 at the next) to the eased position.
    float Ease(float position) const { return position; }

    MarkerCollection* GetCollection() const { return collection; }

    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    int GetFrame() const { return frame; }
    void SetFrame(int value) { frame = value; }
    bool GetEaseInterpolation() const { return easeInterpolation; }
    void SetEaseInterpolation(bool value) { easeInterpolation = value; }
    MarkerCommand GetCommand() const { return command; }
    void SetCommand(MarkerCommand value) { command = value; }
    const std::string& GetOtherMarkerName() const { return otherMarkerName; }
    void SetOtherMarkerName(const std::string& value) { otherMarkerName = value; }
    const EaseParameters& GetEaseParameters() const { return easeParameters; }
    void SetEaseParameters(const EaseParameters& value) { easeParameters = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    friend class MarkerCollection;

    // Set and cleared by the collection's hooks.
    MarkerCollection* collection = nullptr;
    EaseParameters easeParameters;
    bool easeInterpolation = false;
    MarkerCommand command = MARKER_PLAY;
    std::string name;
    int frame = 0;
    // The marker a MARKER_GOTO goes to.
    std::string otherMarkerName;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Marker);
