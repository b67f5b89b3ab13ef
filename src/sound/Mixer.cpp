/*
 * Runs the mixer on the audio thread. Render first applies every queued command to the voice and
 * group state, then mixes in blocks of at most kBlockFrames frames, and finally republishes each
 * live voice's position and loops. Each block adds voices into their groups' buses, then walks the
 * groups from last to first. Each bus passes through its reverb and is added, with a volume ramp,
 * into its parent's bus, or into the output for the master group. A bus is cleared only when it is
 * first written in a block, which touched tracks.
 */
#include "sound/Mixer.hpp"

#include "sound/MusicStream.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Velk
{

namespace
{

// Enough for every command a main-thread frame can send (each voice and
// group touched several times) with a wide margin.
constexpr size_t kCommandCapacity = 4096;
// Every voice can end at most once per start, and starts are commands.
constexpr size_t kEndedCapacity = kCommandCapacity;

// This is the parent group of each group, with -1 for the master. The held test in MixBlock and
// the last-to-first bus walk both need every parent to come before its children.
constexpr int kParents[SOUND_GROUP_MAX] = {-1, 0, 1, 1, 0, 4, 4, 0, 7, 7, 7, 7, 7, 7, 0, 14, 14};

// Balance: the far channel fades out as the pan moves away from it; at the
// centre both play at full level.
void PanGains(float volume, float pan, float& left, float& right)
{
    // With volume 1 and pan 0.5 this gives left 0.5 and right 1; a pan of -1 leaves only the left
    // channel.
    pan = std::clamp(pan, -1.0f, 1.0f);
    left = volume * (pan > 0 ? 1 - pan : 1.0f);
    right = volume * (pan < 0 ? 1 + pan : 1.0f);
}

} // namespace

int Mixer::GetParent(int group)
{
    return group >= 0 && group < SOUND_GROUP_MAX ? kParents[group] : -1;
}

Mixer::Mixer(int sampleRate)
    : sampleRate(sampleRate), commands(kCommandCapacity), ended(kEndedCapacity),
      buses(size_t(kGroups) * kBlockFrames * 2), scratch(size_t(kBlockFrames) * 2)
{
    for (Group& group : groups)
        group.reverb = std::make_unique<Reverb>(sampleRate);
}

Mixer::~Mixer() = default;

bool Mixer::Send(const MixerCommand& command)
{
    if (!commands.Push(command))
        return false;
    // The count is raised only after a successful push, and only on the main thread, so a plain
    // counter is enough beside the atomic taken count.
    ++commandsSent;
    return true;
}

bool Mixer::GetVoiceState(int index, uint32_t handle, int64_t& position, int& loops) const
{
    if (index < 0 || index >= kVoices)
        return false;
    const Published& state = published[index];
    // The acquire load pairs with the release store of the handle in Publish, so the position and
    // loops read after it are at least as new as that publish.
    if (state.handle.load(std::memory_order_acquire) != handle)
        return false;
    position = state.position.load(std::memory_order_relaxed);
    loops = state.loops.load(std::memory_order_relaxed);
    return true;
}

void Mixer::Apply(const MixerCommand& command)
{
    // This relies on the enum order: every group and master kind comes after every voice kind.
    if (command.kind >= MixerCommand::GROUP_VOLUME)
    {
        if (command.kind == MixerCommand::MASTER_VOLUME)
        {
            masterVolume = command.value;
            // While the master bus is silent, lastMasterVolume follows at once, so the next
            // audible block starts from the new level instead of ramping.
            if (!groups[0].audible)
                lastMasterVolume = masterVolume;
            return;
        }
        if (command.index >= kGroups)
            return;
        Group& group = groups[command.index];
        switch (command.kind)
        {
        case MixerCommand::GROUP_VOLUME:
            // A silent bus has nothing to click: the new volume holds at once.
            group.volume = command.value;
            if (!group.audible)
                group.lastVolume = group.volume;
            break;
        case MixerCommand::GROUP_PAUSED:
            group.paused = command.integer != 0;
            break;
        case MixerCommand::GROUP_REVERB:
            group.reverb->SetParameters(command.reverb);
            break;
        case MixerCommand::GROUP_REVERB_ENABLED:
            if (group.reverbEnabled && command.integer == 0)
                group.reverb->Mute();
            group.reverbEnabled = command.integer != 0;
            break;
        default:
            break;
        }
        return;
    }
    if (command.index >= kVoices)
        return;
    Voice& voice = voices[command.index];
    if (command.kind == MixerCommand::START_VOICE)
    {
        // The reset restores defaults. The new voice starts paused, so it stays silent until a
        // VOICE_PAUSED command with 0. It also starts fresh, so its first block takes its gains
        // without a ramp.
        voice = Voice();
        voice.handle = command.handle;
        voice.sample = command.sample;
        voice.stream = command.stream;
        voice.group = std::clamp(command.integer, 0, kGroups - 1);
        Publish(command.index);
        return;
    }
    // Commands for a voice that has ended or been replaced meanwhile.
    if (voice.handle != command.handle || command.handle == 0)
        return;
    switch (command.kind)
    {
    case MixerCommand::STOP_VOICE:
        voice = Voice();
        Publish(command.index);
        break;
    case MixerCommand::VOICE_VOLUME:
        voice.volume = command.value;
        break;
    case MixerCommand::VOICE_PAN:
        voice.pan = command.value;
        break;
    case MixerCommand::VOICE_PAUSED:
        voice.paused = command.integer != 0;
        break;
    case MixerCommand::VOICE_LOOPS:
        voice.loops = command.integer;
        Publish(command.index);
        break;
    default:
        break;
    }
}

void Mixer::Publish(int index)
{
    const Voice& voice = voices[index];
    Published& state = published[index];
    int64_t position = voice.position;
    int loops = voice.loops;
    if (voice.stream)
    {
        const int64_t duration = voice.stream->GetDurationFrames();
        // A stream voice counts every frame read across loops, so the position is folded into the
        // file: a duration of 1000 and a position of 2500 publish 500.
        position = duration > 0 ? position % duration : position;
        loops = voice.stream->GetLoops();
    }
    state.position.store(position, std::memory_order_relaxed);
    state.loops.store(loops, std::memory_order_relaxed);
    // The handle is stored last, with release, so a reader that sees it also sees the position and
    // loops stored above.
    state.handle.store(voice.handle, std::memory_order_release);
}

void Mixer::EndVoice(int index)
{
    const uint32_t handle = voices[index].handle;
    voices[index] = Voice();
    Publish(index);
    // The main thread clears its record on this notice; should the queue
    // ever be full, the notice is lost but the voice is still silent.
    ended.Push(handle);
}

void Mixer::Render(float* out, int count)
{
#if defined(__SSE__)
    // Reverb tails decay into denormals, which are slow on x86: flush them.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040);
#endif
    MixerCommand command;
    uint64_t taken = 0;
    while (commands.Pop(command))
    {
        Apply(command);
        ++taken;
    }
    if (taken)
        commandsTaken.fetch_add(taken, std::memory_order_release);

    while (count > 0)
    {
        const int step = std::min(count, kBlockFrames);
        MixBlock(out, step);
        out += 2 * step;
        count -= step;
    }
    // Voices that ended during this call were already published by EndVoice; each voice still
    // playing is published here with its final position.
    for (int i = 0; i < kVoices; ++i)
        if (voices[i].handle)
            Publish(i);
#if defined(__SSE__)
    _mm_setcsr(savedCsr);
#endif
}

void Mixer::MixBlock(float* out, int count)
{
    bool held[kGroups];
    for (int g = 0; g < kGroups; ++g)
    {
        // Groups are visited in index order, so a parent's held flag is known before its
        // children's. Pausing a group therefore holds every group beneath it.
        held[g] = groups[g].paused || (g > 0 && held[kParents[g]]);
        touched[g] = false;
    }

    for (int i = 0; i < kVoices; ++i)
    {
        Voice& voice = voices[i];
        if (!voice.handle || voice.paused || held[voice.group])
            continue;
        float* bus = buses.data() + size_t(voice.group) * kBlockFrames * 2;
        if (!touched[voice.group])
        {
            // A bus is cleared only for this block's frames, and only when its first voice
            // arrives, so a group with no voices costs nothing here.
            std::memset(bus, 0, sizeof(float) * size_t(count) * 2);
            touched[voice.group] = true;
        }
        if (!MixVoice(voice, bus, count))
            EndVoice(i);
    }

    std::memset(out, 0, sizeof(float) * size_t(count) * 2);
    const float step = 1.0f / float(count);
    for (int g = kGroups - 1; g >= 0; --g)
    {
        Group& group = groups[g];
        if (held[g])
        {
            group.audible = false;
            continue;
        }
        float* bus = buses.data() + size_t(g) * kBlockFrames * 2;
        // An enabled reverb runs even on a bus with no voices, which is zeroed first, so its tail
        // keeps sounding and reaches the parent.
        if (group.reverbEnabled)
        {
            if (!touched[g])
                std::memset(bus, 0, sizeof(float) * size_t(count) * 2);
            touched[g] = true;
            group.reverb->Process(bus, count);
        }
        group.audible = touched[g];
        if (!touched[g])
        {
            // A silent bus snaps lastVolume to volume, so the next time it carries sound there is
            // no ramp from an old level.
            group.lastVolume = group.volume;
            continue;
        }
        float* target;
        if (g == 0)
            target = out;
        else
        {
            const int parent = kParents[g];
            target = buses.data() + size_t(parent) * kBlockFrames * 2;
            if (!touched[parent])
            {
                std::memset(target, 0, sizeof(float) * size_t(count) * 2);
                touched[parent] = true;
            }
        }
        float from = group.lastVolume;
        float to = group.volume;
        if (g == 0)
        {
            // The master ramp multiplies the group and master volumes. Within a block,
            // lastMasterVolume moves only when the master bus is actually mixed.
            from *= lastMasterVolume;
            to *= masterVolume;
            lastMasterVolume = masterVolume;
        }
        const float delta = (to - from) * step;
        for (int n = 0; n < count; ++n)
        {
            // The gain reaches its target on the last frame. With count 256, from 0.5 and to 1,
            // the first frame gets about 0.502 and the last gets exactly 1.
            const float gain = from + delta * float(n + 1);
            target[2 * n] += bus[2 * n] * gain;
            target[2 * n + 1] += bus[2 * n + 1] * gain;
        }
        group.lastVolume = group.volume;
    }
}

bool Mixer::MixVoice(Voice& voice, float* bus, int count)
{
    float left, right;
    PanGains(voice.volume, voice.pan, left, right);
    if (voice.fresh)
    {
        voice.lastLeft = left;
        voice.lastRight = right;
        voice.fresh = false;
    }
    const float stepLeft = (left - voice.lastLeft) / float(count);
    const float stepRight = (right - voice.lastRight) / float(count);
    const float startLeft = voice.lastLeft;
    const float startRight = voice.lastRight;
    voice.lastLeft = left;
    voice.lastRight = right;

    auto mix = [&](const float* frames, int channels, int from, int length)
    {
        for (int n = 0; n < length; ++n)
        {
            const int at = from + n;
            const float gainLeft = startLeft + stepLeft * float(at + 1);
            const float gainRight = startRight + stepRight * float(at + 1);
            const float sampleLeft = frames[n * channels];
            // The offset channels - 1 is 1 for stereo and 0 for mono, so a mono sample feeds the
            // same value to both sides.
            const float sampleRight = frames[n * channels + channels - 1];
            bus[2 * at] += sampleLeft * gainLeft;
            bus[2 * at + 1] += sampleRight * gainRight;
        }
    };

    if (voice.stream)
    {
        const size_t got = voice.stream->Read(scratch.data(), size_t(count));
        mix(scratch.data(), 2, 0, int(got));
        voice.position += int64_t(got);
        // A ring that ran dry before the end is an underrun: silence, and
        // the voice goes on when the decoder catches up.
        return !(got < size_t(count) && voice.stream->IsFinished());
    }

    const SampleData& sample = *voice.sample;
    int done = 0;
    while (done < count)
    {
        const int64_t available = sample.frameCount - voice.position;
        if (available <= 0)
        {
            // When no loops are left the voice ends. A positive count is used up one per rewind,
            // and a negative count never runs out. An empty sample ends at once rather than
            // rewinding forever.
            if (voice.loops == 0 || sample.frameCount == 0)
                return false;
            voice.position = 0;
            if (voice.loops > 0)
                --voice.loops;
            continue;
        }
        // With 1000 frames, position 900 and count 256, 100 frames are mixed first. A loop then
        // rewinds to 0, and the other 156 frames follow in the same block.
        const int length = int(std::min<int64_t>(available, count - done));
        mix(sample.frames.data() + voice.position * sample.channels, sample.channels, done, length);
        voice.position += length;
        done += length;
    }
    // A sound that ends exactly here is over now, unless it loops.
    if (voice.position >= sample.frameCount && voice.loops == 0)
        return false;
    return true;
}

} // namespace Velk
