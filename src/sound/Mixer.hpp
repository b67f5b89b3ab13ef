// The mixer: what the audio thread runs. Sixteen voices play decoded
// samples or music streams into the buses of the seventeen groups; each bus
// goes through its group's reverb when that is enabled, is scaled by the
// group's volume and added to its parent's, and the master group's bus,
// scaled by the master volume, is the output (float stereo at the device's
// rate). A paused group holds everything under it: its voices do not move on.
//
// The main thread never touches the voices: it sends commands through a
// lock-free queue, and the mixer sends back the handles of voices whose
// sound ended, and publishes each voice's position and remaining loops in
// atomics. Render never allocates, locks, reads a file or calls a script.
// Samples and streams a command names must stay alive until the mixer has
// taken every command sent before they are dropped (GetCommandsTaken).
#pragma once

#include "sound/Reverb.hpp"
#include "sound/SoundGroup.hpp"
#include "sound/SpscQueue.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velk
{

class MusicStream;

// A decoded sound: interleaved frames at the mixer's rate, one or two
// channels. Immutable once made, so the audio thread may read it freely.
struct SampleData
{
    std::vector<float> frames;
    int channels = 1;
    int64_t frameCount = 0;
};

struct MixerCommand
{
    enum Kind : uint8_t
    {
        START_VOICE,
        STOP_VOICE,
        VOICE_VOLUME,
        VOICE_PAN,
        VOICE_PAUSED,
        VOICE_LOOPS,
        GROUP_VOLUME,
        GROUP_PAUSED,
        GROUP_REVERB,
        GROUP_REVERB_ENABLED,
        MASTER_VOLUME,
    };
    Kind kind = STOP_VOICE;
    uint8_t index = 0;
    uint32_t handle = 0;
    float value = 0;
    int32_t integer = 0;
    const SampleData* sample = nullptr;
    MusicStream* stream = nullptr;
    ReverbParameters reverb;
};

class Mixer
{
public:
    static constexpr int kVoices = 16;
    static constexpr int kGroups = SOUND_GROUP_MAX;
    // Frames mixed per pass; Render takes any count.
    static constexpr int kBlockFrames = 256;

    explicit Mixer(int sampleRate);
    ~Mixer();

    int GetSampleRate() const { return sampleRate; }

    // Main thread. False when the queue is full.
    bool Send(const MixerCommand& command);
    // Commands sent so far, and taken by the audio thread so far.
    uint64_t GetCommandsSent() const { return commandsSent; }
    uint64_t GetCommandsTaken() const { return commandsTaken.load(std::memory_order_acquire); }
    // Main thread: the handle of a voice that ended by itself.
    bool PollEnded(uint32_t& handle) { return ended.Pop(handle); }
    // The position in frames, and the loops left, of the voice playing
    // handle; false while the mixer has not started that voice (or it ended).
    bool GetVoiceState(int index, uint32_t handle, int64_t& position, int& loops) const;

    // Audio thread: mixes count frames of interleaved stereo into out
    // (overwriting it).
    void Render(float* out, int count);

    static int GetParent(int group);

private:
    struct Voice
    {
        uint32_t handle = 0;
        const SampleData* sample = nullptr;
        MusicStream* stream = nullptr;
        int group = 0;
        float volume = 1;
        float pan = 0;
        bool paused = true;
        bool fresh = true;
        int loops = 0;
        int64_t position = 0;
        float lastLeft = 0;
        float lastRight = 0;
    };
    struct Group
    {
        float volume = 1;
        float lastVolume = 1;
        bool paused = false;
        // Its bus carried sound in the last block: volume changes ramp.
        bool audible = false;
        bool reverbEnabled = false;
        std::unique_ptr<Reverb> reverb;
    };
    struct Published
    {
        std::atomic<uint32_t> handle{0};
        std::atomic<int64_t> position{0};
        std::atomic<int> loops{0};
    };

    void Apply(const MixerCommand& command);
    void MixBlock(float* out, int count);
    // Adds the voice's next count frames into bus; false when it ended.
    bool MixVoice(Voice& voice, float* bus, int count);
    void EndVoice(int index);
    void Publish(int index);

    int sampleRate;
    SpscQueue<MixerCommand> commands;
    SpscQueue<uint32_t> ended;
    uint64_t commandsSent = 0;
    std::atomic<uint64_t> commandsTaken{0};
    Voice voices[kVoices];
    Published published[kVoices];
    Group groups[kGroups];
    float masterVolume = 1;
    float lastMasterVolume = 1;
    // Per-group buses and the scratch for stream frames, allocated once.
    std::vector<float> buses;
    std::vector<float> scratch;
    bool touched[kGroups] = {};
};

} // namespace Velk
