// Audio: an actor that plays a sound file through the sound system. It is
// never drawn. Like Movie, it is driven only by keys of its "Action"
// property on the parent's timeline: Play starts the file (stopping the
// sound it started before, unless Continual), Stop stops it with the fade
// time. Volume and Pan also act on the sound while it plays; the other
// properties are read when the sound starts.
#pragma once

#include "scene/Actor.hpp"
#include "scene/TypedAnimator.hpp"

#include <cstdint>
#include <string>

namespace Velk
{

class Audio : public AnimableClass<Audio, Actor>
{
public:
    enum Action
    {
        PLAY = 0,
        STOP = 1,
    };
    // Flags.
    enum
    {
        // The sound outlives the actor and a later Play.
        CONTINUAL = 1,
        // Played as a stream rather than a loaded sample.
        STREAMED = 2,
        LOOPED = 4,
    };

    // Whether Play keys start sounds at all (Stop keys always stop).
    static bool globalEnabled;

    Audio();
    // Stops the sound with the fade time unless Continual.
    ~Audio() override;

    unsigned GetFlags() const { return flags; }
    void SetFlags(unsigned value) { flags = value; }
    float GetFadeTime() const { return fadeTime; }
    void SetFadeTime(float value) { fadeTime = value; }
    float GetVolume() const { return volume; }
    // Passed on at once to a playing sound.
    void SetVolume(float value);
    float GetPan() const { return pan; }
    void SetPan(float value);
    Action GetAction() const { return action; }
    void SetAction(Action value) { action = value; }
    SoundGroupType GetGroup() const { return group; }
    void SetGroup(SoundGroupType value) { group = value; }
    float GetPriority() const { return priority; }
    void SetPriority(float value) { priority = value; }
    const std::string& GetFile() const { return file; }
    void SetFile(const std::string& value) { file = value; }
    uint32_t GetSoundHandle() const { return soundHandle; }

    static bool GetGlobalEnabled() { return globalEnabled; }
    static void SetGlobalEnabled(bool value) { globalEnabled = value; }

    // What an Action key does, by the current action.
    void OnActionKey();

    static void RegisterMembers(ClassInfo& info);

private:
    // The actor and every ancestor are presented.
    bool IsPresentedWithAncestors();
    void StopCurrentSound();

    unsigned flags = 0;
    float fadeTime = 0.0f;
    float volume = 0.5f;
    float pan = 0.0f;
    Action action = PLAY;
    SoundGroupType group = SOUND_GROUP_SFX_SUB_0;
    float priority = 0.5f;
    std::string file;
    uint32_t soundHandle = 0;
};

using AudioActionAnimator = TypedAnimator<Audio::Action>;

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Audio);
VELK_DECLARE_CLASS(Velk::AudioActionAnimator);
