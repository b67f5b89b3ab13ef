// The engine's sound: sixteen channels addressed by handles, the tree of
// seventeen groups (SoundGroup.hpp) with volumes, pauses, fades and one
// reverb each, a cache of loaded sounds under a memory budget, and music
// streamed by a decoding thread. It sits on the mixer (Mixer.hpp), which the
// audio device's thread runs; everything here runs on the main thread and
// talks to the mixer only through its queues.
//
// Handles are channelIndex | (serial << 4), never 0, and valid exactly while
// channel handle & 0xF carries that handle. Times are seconds; a fade time of
// 0 or less acts at once. When no audio device can be opened the system is
// disabled for the run: every operation does nothing and returns 0, false
// or 0.0. Failures print the sound report line (SoundErrors.hpp) and return
// the neutral value; nothing throws.
#pragma once

#include "sound/Mixer.hpp"
#include "sound/Reverb.hpp"
#include "sound/SoundGroup.hpp"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velk
{

class AudioDevice;
class MusicStream;
class StreamDecodingThread;

class SoundSystem
{
public:
    static constexpr int kChannels = Mixer::kVoices;
    // The memory budget a new system starts with.
    static constexpr uint32_t kDefaultMemoryLimit = 0x2000000;

    static SoundSystem* GetInstance();
    static bool IsAlive();

    // A system on the given device (an OfflineAudioDevice for mixing by
    // hand with Mix); disabled when it cannot open.
    explicit SoundSystem(std::unique_ptr<AudioDevice> device);
    virtual ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    bool IsEnabled() const { return mixer != nullptr; }
    // The output rate (0 when disabled).
    int GetSampleRate() const;
    // Mixes count frames of interleaved stereo into out, as the device's
    // thread does; only for a system on an offline device. Silence when
    // disabled.
    void Mix(float* out, int count);

    void Update(float timeDelta);

    float GetMasterVolume();
    void SetMasterVolume(float volume);

    float GetGroupVolume(int group);
    void SetGroupVolume(int group, float volume, float fadeTime);
    bool IsGroupPaused(int group);
    void PauseGroup(int group, float fadeTime);
    void ResumeGroup(int group, float fadeTime);
    void StopGroup(int group, float fadeTime);

    float GetReverbRoomSize(int group);
    void SetReverbRoomSize(int group, float value);
    float GetReverbDamp(int group);
    void SetReverbDamp(int group, float value);
    float GetReverbWidth(int group);
    void SetReverbWidth(int group, float value);
    // The wet level; the setter clamps to 0..1 and sets dry to 1 - wet.
    float GetReverbWetDryMix(int group);
    void SetReverbWetDryMix(int group, float value);
    bool IsReverbEnabled(int group);
    void SetReverbEnabled(int group, bool enabled);

    // -1: no limit.
    int GetMaxAudibleChannels(int group);
    void SetMaxAudibleChannels(int group, int count);

    // Start the file paused in the group and return its handle, or 0.
    uint32_t CreateSuspendedSound(int group, const std::string& file);
    uint32_t CreateSuspendedMusic(int group, const std::string& file);

    uint32_t FindFirstHandle(const std::string& file);
    uint32_t FindNextHandle(const std::string& file, uint32_t handle);

    bool IsHandleValid(uint32_t handle);
    float GetSoundVolume(uint32_t handle);
    void SetSoundVolume(uint32_t handle, float volume, float fadeTime);
    float GetSoundPan(uint32_t handle);
    void SetSoundPan(uint32_t handle, float pan, float fadeTime);
    bool IsSoundPlaying(uint32_t handle);
    bool IsSoundPaused(uint32_t handle);
    void PauseSound(uint32_t handle, float fadeTime);
    void ResumeSound(uint32_t handle, float fadeTime);
    void StopSound(uint32_t handle, float fadeTime);
    // Loops still to play: -1 for ever, 0 plays to the end once more.
    int GetLoopCount(uint32_t handle);
    void LoopSound(uint32_t handle, int count);
    float GetSoundDuration(uint32_t handle);
    float GetPlayPosition(uint32_t handle);
    // 0..127; every stream outranks every sample when channels run out.
    int GetSoundPriority(uint32_t handle);
    void SetSoundPriority(uint32_t handle, int priority);
    void SetEndingFadeOut(uint32_t handle, float seconds);
    void RemoveEndingFadeOut(uint32_t handle);

    void ReleaseSoundResource(const std::string& file);
    void ReleaseAllSoundResources();

    // Bytes of decoded sounds and playing streams.
    uint32_t GetMemoryUsage();
    uint32_t GetMemoryLimit();
    void SetMemoryLimit(uint32_t bytes);

protected:
    // The platform's device.
    SoundSystem();

private:
    struct Fade
    {
        float elapsed = 0;
        float duration = 0;
        bool IsActive() const { return duration > 0; }
        void Start(float seconds) { elapsed = 0, duration = seconds; }
        void Clear() { elapsed = 0, duration = 0; }
        // Advances by dt and returns t, capped at 1.
        float Advance(float dt);
    };
    struct SoundInstance
    {
        std::string name;
        bool streamed = false;
        std::unique_ptr<SampleData> sample;
        size_t bytes = 0;
        uint32_t lengthMs = 0;
    };
    struct Channel
    {
        SoundInstance* sound = nullptr;
        uint32_t handle = 0;
        int group = 0;
        float volume = 1;
        float volumeTarget = 0;
        float pan = 0;
        float panTarget = 0;
        float endingFadeOut = 0;
        Fade volumeFade, panFade, stopFade, fadeIn, pauseFade;
        bool paused = true;
        // The last update sent a faded volume.
        bool scaled = false;
        int priority = 0x80;
        int loopCount = 0;
        // The mixer's command count once the last loop count was sent.
        uint64_t loopsSentAt = 0;
        uint64_t startOrder = 0;
        std::unique_ptr<MusicStream> stream;
        size_t streamBytes = 0;
    };
    struct Group
    {
        float volume = 1;
        float volumeTarget = 0;
        Fade volumeFade, fadeIn, pauseFade, stopFade;
        bool paused = false;
        int maxAudible = -1;
        ReverbParameters reverb;
        bool reverbEnabled = false;
    };
    struct Retired
    {
        uint64_t tag = 0;
        std::unique_ptr<SampleData> sample;
        std::unique_ptr<MusicStream> stream;
    };

    void Start(std::unique_ptr<AudioDevice> device);
    static void DeviceCallback(void* user, float* frames, int count);
    uint32_t CreateSuspended(int group, const std::string& file, bool streamed);
    SoundInstance* LoadSound(const std::string& file, bool streamed,
                             std::unique_ptr<MusicStream>& stream);
    void EvictForBudget();
    int ChooseChannel(bool streamed);
    Channel* Find(uint32_t handle);
    static bool IsGroup(int group) { return group >= 0 && group < SOUND_GROUP_MAX; }
    bool IsInSubtree(int group, int root) const;

    void Send(MixerCommand command);
    void SendVoice(MixerCommand::Kind kind, const Channel& channel, float value, int integer = 0);
    void SendGroup(MixerCommand::Kind kind, int group, float value, int integer = 0);
    void SendReverb(int group);
    // Moves value toward target by the fade's next step; false once the
    // fade has run its course (and is cleared).
    static bool StepTowardTarget(Fade& fade, float& value, float target, float dt);
    float GetReverbParameter(int group, float ReverbParameters::*parameter) const;
    void SetReverbParameter(int group, float ReverbParameters::*parameter, float value);
    // Stops the voice and frees the record, which invalidates the handle.
    void ClearChannel(int index, bool stopVoice);
    void Retire(std::unique_ptr<SampleData> sample, std::unique_ptr<MusicStream> stream);
    void FreeRetired(bool all);
    void UpdateGroup(int group, float dt);
    void UpdateChannel(int index, float dt);
    void PublishMemoryUsage(bool force);
    size_t CountMemory() const;

    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<Mixer> mixer;
    // What the device's thread mixes with; null until the mixer exists.
    std::atomic<Mixer*> mixerReady{nullptr};
    bool deviceRuns = false;
    std::unique_ptr<StreamDecodingThread> decodingThread;
    Group groups[SOUND_GROUP_MAX];
    Channel channels[kChannels];
    std::map<std::string, std::unique_ptr<SoundInstance>> cache;
    std::list<std::string> recency;
    std::vector<Retired> retired;
    uint32_t memoryLimit = kDefaultMemoryLimit;
    uint32_t serial = 0;
    uint64_t startCounter = 0;
    float masterVolume = 1;
    uint32_t lastPublishTime = 0;
    bool published = false;
};

} // namespace Velk
