/*
 * Runs the main-thread half of the sound system. It owns the channel table, the cache of loaded
 * sounds and the per-group settings, and reaches the mixer only through queued commands while the
 * device callback renders on the audio thread. A handle holds its channel slot in the low four
 * bits and a serial above them. Memory the audio thread may still read is retired with the count
 * of commands sent and freed once the mixer has taken that many. Update clears ended voices, frees
 * retired items and advances every fade into volume, pan and pause commands.
 */
#include "sound/SoundSystem.hpp"

#include "core/CoreUtils.hpp"
#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/VarManager.hpp"
#include "sound/AudioDevice.hpp"
#include "sound/MusicStream.hpp"
#include "sound/SoundErrors.hpp"
#include "sound/SoundFile.hpp"

#include <algorithm>
#include <cmath>

namespace Velk
{

namespace
{

// Seconds of music kept decoded ahead of the mixer.
constexpr float kStreamRingSeconds = 0.5f;
// Memory usage reaches the settings at most this often.
constexpr uint32_t kPublishIntervalMs = 250;
// Library priorities: streams 0..127, samples 128..255; lower wins.
constexpr int kSamplePriorityBit = 0x80;

} // namespace

float SoundSystem::Fade::Advance(float dt)
{
    elapsed += dt;
    // Returns the finished fraction, clamped to 1: 0.3 s into a 0.5 s fade gives 0.6, and a zero
    // duration finishes at once.
    return duration > 0 ? std::min(1.0f, elapsed / duration) : 1.0f;
}

SoundSystem* SoundSystem::GetInstance()
{
    return SubSystemSingleton<SoundSystem>::GetInstance();
}

bool SoundSystem::IsAlive()
{
    return SubSystemSingleton<SoundSystem>::IsAlive();
}

SoundSystem::SoundSystem()
{
    Start(std::unique_ptr<AudioDevice>(AudioDevice::CreatePlatformDevice()));
}

SoundSystem::SoundSystem(std::unique_ptr<AudioDevice> device)
{
    Start(std::move(device));
}

void SoundSystem::Start(std::unique_ptr<AudioDevice> newDevice)
{
    if (!newDevice)
    {
        VELK_SOUND_ERROR(SOUND_ERR_DEVICE, "no audio output is installed");
        return;
    }
    // The mixer is made for the rate the device settles on, so the device
    // opens first; until the mixer is in place its callbacks play silence.
    int rate = 0;
    std::string why;
    device = std::move(newDevice);
    // The device reports the rate it settled on through rate. A failure or a rate of 0 leaves
    // neither device nor mixer, and every later call then checks mixer and does nothing.
    if (!device->Open(&SoundSystem::DeviceCallback, this, rate, why) || rate <= 0)
    {
        device.reset();
        // A device that was asked to stay silent says nothing about why.
        if (!why.empty())
            VELK_SOUND_ERROR(SOUND_ERR_DEVICE, why);
        return;
    }
    mixer = std::make_unique<Mixer>(rate);
    // Published with release after construction, so the audio thread, loading with acquire, never
    // sees a half-built mixer.
    mixerReady.store(mixer.get(), std::memory_order_release);
    deviceRuns = true;
    // Every group's reverb parameters, still at their defaults, are sent once so the mixer's units
    // match the stored records.
    for (int g = 0; g < SOUND_GROUP_MAX; ++g)
        SendReverb(g);
}

void SoundSystem::DeviceCallback(void* user, float* frames, int count)
{
    // Runs on the audio thread. Until the mixer is published, or after it is withdrawn, it writes
    // silence, two floats per frame.
    Mixer* target = static_cast<SoundSystem*>(user)->mixerReady.load(std::memory_order_acquire);
    if (target)
        target->Render(frames, count);
    else
        std::fill(frames, frames + 2 * count, 0.0f);
}

SoundSystem::~SoundSystem()
{
    // Channels are stopped and samples retired while the mixer still exists, because both send
    // commands through it.
    if (mixer)
        ReleaseAllSoundResources();
    // The device is closed and the mixer withdrawn before the decoding thread, the channels'
    // streams and the retired items are released, so nothing is freed while the callback can still
    // reach it.
    if (device)
        device->Close();
    deviceRuns = false;
    mixerReady.store(nullptr, std::memory_order_release);
    decodingThread.reset();
    for (Channel& channel : channels)
        channel.stream.reset();
    retired.clear();
}

int SoundSystem::GetSampleRate() const
{
    return mixer ? mixer->GetSampleRate() : 0;
}

void SoundSystem::Mix(float* out, int count)
{
    // Renders on the caller's thread just as the callback does, with silence when there is no
    // mixer.
    if (mixer)
        mixer->Render(out, count);
    else
        std::fill(out, out + 2 * size_t(count), 0.0f);
}

// --- Commands -------------------------------------------------------------

void SoundSystem::Send(MixerCommand command)
{
    // The audio thread empties the queue every few milliseconds; a frame
    // that fills it waits for room rather than losing a stop or a start.
    for (int attempt = 0; !mixer->Send(command); ++attempt)
    {
        // Up to 200 one-millisecond waits for the audio thread to make room. With an
        // OfflineAudioDevice there is no waiting, and the command is dropped with a report at
        // once.
        if (attempt == 200 || dynamic_cast<OfflineAudioDevice*>(device.get()))
        {
            VELK_SOUND_ERROR(SOUND_ERR_QUEUE_FULL, "");
            return;
        }
        Platform::Sleep(1);
    }
}

void SoundSystem::SendVoice(MixerCommand::Kind kind, const Channel& channel, float value,
                            int integer)
{
    MixerCommand command;
    command.kind = kind;
    // The slot index is the handle's low four bits; the full handle travels with it.
    command.index = uint8_t(channel.handle & 0xF);
    command.handle = channel.handle;
    command.value = value;
    command.integer = integer;
    Send(command);
}

void SoundSystem::SendGroup(MixerCommand::Kind kind, int group, float value, int integer)
{
    MixerCommand command;
    command.kind = kind;
    command.index = uint8_t(group);
    command.value = value;
    command.integer = integer;
    Send(command);
}

void SoundSystem::SendReverb(int group)
{
    MixerCommand command;
    command.kind = MixerCommand::GROUP_REVERB;
    command.index = uint8_t(group);
    // The group's stored parameters go out whole, so one changed fraction resends all five.
    command.reverb = groups[group].reverb;
    Send(command);
}

void SoundSystem::Retire(std::unique_ptr<SampleData> sample, std::unique_ptr<MusicStream> stream)
{
    if (!sample && !stream)
        return;
    Retired item;
    // Tagged with the count of commands sent so far, so any earlier command, such as the start
    // that handed the mixer this pointer, must be taken before the item is freed.
    item.tag = mixer->GetCommandsSent();
    item.sample = std::move(sample);
    item.stream = std::move(stream);
    retired.push_back(std::move(item));
}

void SoundSystem::FreeRetired(bool all)
{
    const uint64_t taken = mixer ? mixer->GetCommandsTaken() : 0;
    // With all set, everything goes regardless of the mixer. Otherwise an item tagged 40 is freed
    // once the mixer has taken at least 40 commands.
    std::erase_if(retired, [&](const Retired& item) { return all || item.tag <= taken; });
}

void SoundSystem::ClearChannel(int index, bool stopVoice)
{
    Channel& channel = channels[index];
    if (stopVoice && channel.handle)
        SendVoice(MixerCommand::STOP_VOICE, channel, 0);
    if (channel.stream)
    {
        // The decoding thread lets go of the stream before it is retired; the mixer may still read
        // it until the stop command is taken.
        decodingThread->Remove(channel.stream.get());
        Retire(nullptr, std::move(channel.stream));
    }
    // A default Channel has handle 0, which marks the slot free for ChooseChannel and makes Find
    // reject it.
    channel = Channel();
}

// --- Creating sounds --------------------------------------------------------

uint32_t SoundSystem::CreateSuspendedSound(int group, const std::string& file)
{
    return CreateSuspended(group, file, false);
}

uint32_t SoundSystem::CreateSuspendedMusic(int group, const std::string& file)
{
    return CreateSuspended(group, file, true);
}

bool SoundSystem::IsInSubtree(int group, int root) const
{
    // Walks up the parent chain until it passes the root (a negative parent); a group counts as
    // part of its own subtree.
    for (int g = group; g >= 0; g = Mixer::GetParent(g))
        if (g == root)
            return true;
    return false;
}

uint32_t SoundSystem::CreateSuspended(int group, const std::string& file, bool streamed)
{
    if (!mixer || !IsGroup(group))
        return 0;
    const int maxAudible = groups[group].maxAudible;
    // A negative limit means no limit. Only channels in exactly this group count, not those of its
    // subgroups.
    if (maxAudible >= 0)
    {
        int playing = 0;
        for (const Channel& channel : channels)
            if (channel.handle && channel.group == group)
                ++playing;
        if (playing >= maxAudible)
            return 0;
    }

    std::unique_ptr<MusicStream> stream;
    SoundInstance* sound = LoadSound(file, streamed, stream);
    if (!sound)
        return 0;

    const int index = ChooseChannel(sound->streamed);
    if (index < 0)
    {
        VELK_SOUND_ERROR(SOUND_ERR_NO_FREE_CHANNEL, file);
        return 0;
    }
    // A taken slot here is a less important voice losing its place; it is stopped and its stream
    // retired.
    if (channels[index].handle)
        ClearChannel(index, true);

    ++serial;
    // Only the low 28 bits of serial reach the 32-bit handle. Skipping the value where they are
    // all zero keeps even slot 0's handle non-zero, since 0 means no sound.
    if ((serial & 0x0FFFFFFF) == 0)
        ++serial;
    Channel& channel = channels[index];
    channel.sound = sound;
    channel.handle = uint32_t(index) | (serial << 4);
    channel.group = group;
    // Streams start at library priority 0 and samples at 0x80, so any stream outranks any sample.
    channel.priority = sound->streamed ? 0 : kSamplePriorityBit;
    channel.startOrder = ++startCounter;

    MixerCommand command;
    command.kind = MixerCommand::START_VOICE;
    command.index = uint8_t(index);
    command.handle = channel.handle;
    command.integer = group;
    command.sample = sound->sample.get();
    if (stream)
    {
        // The decoding thread is created on the first streamed start and then lives until the
        // system is destroyed.
        if (!decodingThread)
        {
            decodingThread = std::make_unique<StreamDecodingThread>();
            decodingThread->Create();
        }
        // A stream's bytes are counted on its channel, not in the cache, since each play opens its
        // own stream.
        channel.streamBytes = stream->GetByteSize();
        channel.stream = std::move(stream);
        command.stream = channel.stream.get();
        decodingThread->Add(channel.stream.get());
    }
    Send(command);
    return channel.handle;
}

SoundSystem::SoundInstance* SoundSystem::LoadSound(const std::string& file, bool streamed,
                                                   std::unique_ptr<MusicStream>& stream)
{
    auto found = cache.find(file);
    if (found != cache.end())
    {
        SoundInstance* sound = found->second.get();
        recency.remove(file);
        recency.push_back(file);
        // A cached sound keeps the mode it was first loaded in; the streamed argument matters only
        // on a miss. A streamed hit still opens a fresh stream for this play.
        if (sound->streamed)
        {
            stream = std::make_unique<MusicStream>(mixer->GetSampleRate(), kStreamRingSeconds);
            const int result = stream->Open(file);
            if (result != SOUND_OK)
            {
                VELK_SOUND_ERROR(result, file);
                stream.reset();
                return nullptr;
            }
        }
        return sound;
    }

    auto sound = std::make_unique<SoundInstance>();
    sound->name = file;
    sound->streamed = streamed;
    if (streamed)
    {
        stream = std::make_unique<MusicStream>(mixer->GetSampleRate(), kStreamRingSeconds);
        const int result = stream->Open(file);
        if (result != SOUND_OK)
        {
            VELK_SOUND_ERROR(result, file);
            stream.reset();
            return nullptr;
        }
        // Length in whole milliseconds, capped at INT32_MAX: 96,000 frames at 48,000 Hz give
        // 2,000.
        sound->lengthMs = uint32_t(std::min<int64_t>(INT32_MAX, stream->GetDurationFrames() * 1000 /
                                                                    mixer->GetSampleRate()));
    }
    else
    {
        auto sample = std::make_unique<SampleData>();
        int64_t sourceFrames = 0;
        int sourceRate = 0;
        const int result = DecodeWholeSound(file, mixer->GetSampleRate(), sample->frames,
                                            sample->channels, sourceFrames, sourceRate);
        if (result != SOUND_OK)
        {
            // A failed decode is reported and nothing is cached, so the next request tries the
            // file again.
            VELK_SOUND_ERROR(result, file);
            return nullptr;
        }
        sample->frameCount = int64_t(sample->frames.size()) / sample->channels;
        // Counted by capacity, the memory the vector really holds.
        sound->bytes = sample->frames.capacity() * sizeof(float);
        sound->lengthMs = uint32_t(
            std::min<int64_t>(INT32_MAX, sample->frameCount * 1000 / mixer->GetSampleRate()));
        sound->sample = std::move(sample);
    }
    SoundInstance* result = sound.get();
    cache[file] = std::move(sound);
    // Eviction runs before the new name joins the recency list, so the sound just loaded cannot be
    // chosen for eviction.
    EvictForBudget();
    recency.push_back(file);
    return result;
}

void SoundSystem::EvictForBudget()
{
    if (!memoryLimit)
        return;
    // Evicts down to below 85% of the limit, so a 64 MiB limit stops at 57,042,534 bytes. A limit
    // of 0 means there is no budget.
    const size_t threshold = size_t(0.85 * double(memoryLimit));
    while (CountMemory() >= threshold)
    {
        // The least recently used sound that no live channel plays. If every cached sound is
        // playing, eviction stops above the threshold.
        auto victim = std::find_if(recency.begin(), recency.end(),
                                   [&](const std::string& name)
                                   {
                                       const SoundInstance* sound = cache[name].get();
                                       for (const Channel& channel : channels)
                                           if (channel.handle && channel.sound == sound)
                                               return false;
                                       return true;
                                   });
        if (victim == recency.end())
            return;
        // Passes a copy, because ReleaseSoundResource erases the recency entry this iterator
        // refers to.
        ReleaseSoundResource(std::string(*victim));
    }
}

int SoundSystem::ChooseChannel(bool streamed)
{
    for (int i = 0; i < kChannels; ++i)
        if (!channels[i].handle)
            return i;
    // Every channel is busy: the least important one loses (the highest
    // library priority value), the oldest among equals, but never one more
    // important than the new sound.
    const int newPriority = streamed ? 0 : kSamplePriorityBit;
    int chosen = -1;
    for (int i = 0; i < kChannels; ++i)
    {
        const Channel& channel = channels[i];
        // Channels whose priority value is below the new sound's are more important and are never
        // taken. A new sample (0x80) cannot displace a stream, while a new stream can take any
        // channel. Of sample channels at 0x85 and 0x90, the 0x90 one loses; between two at 0x90,
        // the one started first loses.
        if (channel.priority < newPriority)
            continue;
        if (chosen < 0 || channel.priority > channels[chosen].priority ||
            (channel.priority == channels[chosen].priority &&
             channel.startOrder < channels[chosen].startOrder))
            chosen = i;
    }
    // Returns -1 when every channel is more important, which CreateSuspended reports as no free
    // channel.
    return chosen;
}

// --- Handles ----------------------------------------------------------------

SoundSystem::Channel* SoundSystem::Find(uint32_t handle)
{
    if (!mixer || handle == 0)
        return nullptr;
    Channel& channel = channels[handle & 0xF];
    // The full handle must match. A slot reused by a newer sound carries another serial, so an old
    // handle yields null.
    return channel.handle == handle ? &channel : nullptr;
}

uint32_t SoundSystem::FindFirstHandle(const std::string& file)
{
    if (!mixer)
        return 0;
    auto found = cache.find(file);
    if (found == cache.end())
        return 0;
    for (const Channel& channel : channels)
        if (channel.handle && channel.sound == found->second.get())
            return channel.handle;
    return 0;
}

uint32_t SoundSystem::FindNextHandle(const std::string& file, uint32_t handle)
{
    if (!mixer)
        return 0;
    auto found = cache.find(file);
    if (found == cache.end())
        return 0;
    const SoundInstance* sound = found->second.get();
    const Channel* current = Find(handle);
    if (!current || current->sound != sound)
        return 0;
    // Continues from the slot after the current one, so repeated calls visit the sound's channels
    // in slot order and end with 0.
    for (int i = int(handle & 0xF) + 1; i < kChannels; ++i)
        if (channels[i].handle && channels[i].sound == sound)
            return channels[i].handle;
    return 0;
}

bool SoundSystem::IsHandleValid(uint32_t handle)
{
    return Find(handle) != nullptr;
}

float SoundSystem::GetSoundVolume(uint32_t handle)
{
    const Channel* channel = Find(handle);
    return channel ? channel->volume : 0.0f;
}

void SoundSystem::SetSoundVolume(uint32_t handle, float volume, float fadeTime)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    if (fadeTime > 0)
    {
        // Only the target is stored; UpdateChannel moves the volume toward it each frame and sends
        // it.
        channel->volumeTarget = volume;
        channel->volumeFade.Start(fadeTime);
        return;
    }
    channel->volumeFade.Clear();
    channel->volume = volume;
    SendVoice(MixerCommand::VOICE_VOLUME, *channel, volume);
}

float SoundSystem::GetSoundPan(uint32_t handle)
{
    const Channel* channel = Find(handle);
    return channel ? channel->pan : 0.0f;
}

void SoundSystem::SetSoundPan(uint32_t handle, float pan, float fadeTime)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    if (fadeTime > 0)
    {
        channel->panTarget = pan;
        channel->panFade.Start(fadeTime);
        return;
    }
    channel->panFade.Clear();
    channel->pan = pan;
    SendVoice(MixerCommand::VOICE_PAN, *channel, pan);
}

bool SoundSystem::IsSoundPlaying(uint32_t handle)
{
    return Find(handle) != nullptr;
}

bool SoundSystem::IsSoundPaused(uint32_t handle)
{
    const Channel* channel = Find(handle);
    return channel && channel->paused;
}

void SoundSystem::PauseSound(uint32_t handle, float fadeTime)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    if (fadeTime > 0)
    {
        channel->pauseFade.Start(fadeTime);
        return;
    }
    channel->pauseFade.Clear();
    channel->paused = true;
    SendVoice(MixerCommand::VOICE_PAUSED, *channel, 0, 1);
}

void SoundSystem::ResumeSound(uint32_t handle, float fadeTime)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    channel->pauseFade.Clear();
    if (fadeTime > 0)
        channel->fadeIn.Start(fadeTime);
    else
        channel->fadeIn.Clear();
    // A fade-in restarts from silence. The zero volume is queued before the unpause, so the mixer
    // does not play a moment at full volume first.
    SendVoice(MixerCommand::VOICE_VOLUME, *channel, fadeTime > 0 ? 0.0f : channel->volume);
    channel->paused = false;
    SendVoice(MixerCommand::VOICE_PAUSED, *channel, 0, 0);
}

void SoundSystem::StopSound(uint32_t handle, float fadeTime)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    if (fadeTime > 0)
    {
        channel->stopFade.Start(fadeTime);
        return;
    }
    ClearChannel(int(handle & 0xF), true);
}

int SoundSystem::GetLoopCount(uint32_t handle)
{
    const Channel* channel = Find(handle);
    if (!channel)
        return 0;
    // Until the mixer has taken the last count given, that count stands.
    int64_t position = 0;
    int loops = channel->loopCount;
    // loopsSentAt is the sent count right after the loops command. The mixer's answer is used only
    // once it has taken that many commands and still knows the voice.
    if (mixer->GetCommandsTaken() < channel->loopsSentAt ||
        !mixer->GetVoiceState(int(handle & 0xF), handle, position, loops))
        return channel->loopCount;
    return loops;
}

void SoundSystem::LoopSound(uint32_t handle, int count)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    // Any negative count becomes -1, which means play for ever.
    channel->loopCount = count < 0 ? -1 : count;
    // A stream loops in its decoder, so the stream gets the count as well as the mixer voice.
    if (channel->stream)
        channel->stream->SetLoops(channel->loopCount);
    SendVoice(MixerCommand::VOICE_LOOPS, *channel, 0, channel->loopCount);
    channel->loopsSentAt = mixer->GetCommandsSent();
}

float SoundSystem::GetSoundDuration(uint32_t handle)
{
    const Channel* channel = Find(handle);
    return channel ? float(channel->sound->lengthMs) * 0.001f : 0.0f;
}

float SoundSystem::GetPlayPosition(uint32_t handle)
{
    const Channel* channel = Find(handle);
    if (!channel)
        return 0.0f;
    int64_t position = 0;
    int loops = 0;
    if (!mixer->GetVoiceState(int(handle & 0xF), handle, position, loops))
        return 0.0f;
    // Truncated to whole milliseconds: 72,000 frames at 48,000 Hz give 1,500 ms, returned as 1.5.
    const int64_t milliseconds = position * 1000 / mixer->GetSampleRate();
    return float(milliseconds) * 0.001f;
}

int SoundSystem::GetSoundPriority(uint32_t handle)
{
    const Channel* channel = Find(handle);
    // The sample bit is masked off, so both kinds report 0..127.
    return channel ? channel->priority & 0x7F : 0;
}

void SoundSystem::SetSoundPriority(uint32_t handle, int priority)
{
    Channel* channel = Find(handle);
    if (!channel)
        return;
    // Samples keep their bit whatever is asked, so a sample never becomes more important than a
    // stream; 5 on a sample is stored as 0x85.
    channel->priority =
        channel->sound->streamed ? (priority & 0x7F) : (priority & 0x7F) | kSamplePriorityBit;
}

void SoundSystem::SetEndingFadeOut(uint32_t handle, float seconds)
{
    if (Channel* channel = Find(handle))
        channel->endingFadeOut = seconds > 0 ? seconds : 0;
}

void SoundSystem::RemoveEndingFadeOut(uint32_t handle)
{
    if (Channel* channel = Find(handle))
        channel->endingFadeOut = 0;
}

// --- Groups -------------------------------------------------------------------

float SoundSystem::GetMasterVolume()
{
    return mixer ? masterVolume : 0.0f;
}

void SoundSystem::SetMasterVolume(float volume)
{
    if (!mixer)
        return;
    masterVolume = volume;
    // The master volume travels as a group command with index 0.
    SendGroup(MixerCommand::MASTER_VOLUME, 0, volume);
}

float SoundSystem::GetGroupVolume(int group)
{
    return mixer && IsGroup(group) ? groups[group].volume : 0.0f;
}

void SoundSystem::SetGroupVolume(int group, float volume, float fadeTime)
{
    if (!mixer || !IsGroup(group))
        return;
    Group& record = groups[group];
    if (fadeTime > 0)
    {
        record.volumeTarget = volume;
        record.volumeFade.Start(fadeTime);
        return;
    }
    record.volumeFade.Clear();
    record.volume = volume;
    SendGroup(MixerCommand::GROUP_VOLUME, group, volume);
}

bool SoundSystem::IsGroupPaused(int group)
{
    return mixer && IsGroup(group) && groups[group].paused;
}

void SoundSystem::PauseGroup(int group, float fadeTime)
{
    if (!mixer || !IsGroup(group))
        return;
    Group& record = groups[group];
    if (fadeTime > 0)
    {
        record.pauseFade.Start(fadeTime);
        return;
    }
    record.pauseFade.Clear();
    record.paused = true;
    SendGroup(MixerCommand::GROUP_PAUSED, group, 0, 1);
}

void SoundSystem::ResumeGroup(int group, float fadeTime)
{
    if (!mixer || !IsGroup(group))
        return;
    Group& record = groups[group];
    record.pauseFade.Clear();
    if (fadeTime > 0)
        record.fadeIn.Start(fadeTime);
    else
        record.fadeIn.Clear();
    // Same order as ResumeSound: silence is queued before the unpause when fading in.
    SendGroup(MixerCommand::GROUP_VOLUME, group, fadeTime > 0 ? 0.0f : record.volume);
    record.paused = false;
    SendGroup(MixerCommand::GROUP_PAUSED, group, 0, 0);
}

void SoundSystem::StopGroup(int group, float fadeTime)
{
    if (!mixer || !IsGroup(group))
        return;
    Group& record = groups[group];
    if (fadeTime > 0)
    {
        record.stopFade.Start(fadeTime);
        return;
    }
    record.stopFade.Clear();
    // Without a fade, every channel in the group or below it stops at once.
    for (int i = 0; i < kChannels; ++i)
        if (channels[i].handle && IsInSubtree(channels[i].group, group))
            ClearChannel(i, true);
}

float SoundSystem::GetReverbParameter(int group, float ReverbParameters::*parameter) const
{
    return mixer && IsGroup(group) ? groups[group].reverb.*parameter : 0.0f;
}

// Every reverb parameter is a fraction; the unit takes values outside 0..1
// as their nearest end.
void SoundSystem::SetReverbParameter(int group, float ReverbParameters::*parameter, float value)
{
    if (!mixer || !IsGroup(group))
        return;
    // The stored value is already clamped, so the getters return what the unit uses.
    groups[group].reverb.*parameter = std::clamp(value, 0.0f, 1.0f);
    SendReverb(group);
}

float SoundSystem::GetReverbRoomSize(int group)
{
    return GetReverbParameter(group, &ReverbParameters::roomSize);
}

void SoundSystem::SetReverbRoomSize(int group, float value)
{
    SetReverbParameter(group, &ReverbParameters::roomSize, value);
}

float SoundSystem::GetReverbDamp(int group)
{
    return GetReverbParameter(group, &ReverbParameters::damp);
}

void SoundSystem::SetReverbDamp(int group, float value)
{
    SetReverbParameter(group, &ReverbParameters::damp, value);
}

float SoundSystem::GetReverbWidth(int group)
{
    return GetReverbParameter(group, &ReverbParameters::width);
}

void SoundSystem::SetReverbWidth(int group, float value)
{
    SetReverbParameter(group, &ReverbParameters::width, value);
}

float SoundSystem::GetReverbWetDryMix(int group)
{
    return mixer && IsGroup(group) ? groups[group].reverb.wet : 0.0f;
}

void SoundSystem::SetReverbWetDryMix(int group, float value)
{
    if (!mixer || !IsGroup(group))
        return;
    const float wet = std::clamp(value, 0.0f, 1.0f);
    groups[group].reverb.wet = wet;
    // One slider sets both: wet 0.3 leaves dry at 0.7.
    groups[group].reverb.dry = 1.0f - wet;
    SendReverb(group);
}

bool SoundSystem::IsReverbEnabled(int group)
{
    return mixer && IsGroup(group) && groups[group].reverbEnabled;
}

void SoundSystem::SetReverbEnabled(int group, bool enabled)
{
    if (!mixer || !IsGroup(group))
        return;
    groups[group].reverbEnabled = enabled;
    SendGroup(MixerCommand::GROUP_REVERB_ENABLED, group, 0, enabled ? 1 : 0);
}

int SoundSystem::GetMaxAudibleChannels(int group)
{
    return mixer && IsGroup(group) ? groups[group].maxAudible : 0;
}

void SoundSystem::SetMaxAudibleChannels(int group, int count)
{
    // Negative counts become -1, no limit. CreateSuspended refuses new sounds once the group holds
    // that many channels.
    if (mixer && IsGroup(group))
        groups[group].maxAudible = count < 0 ? -1 : count;
}

// --- Resources and memory -------------------------------------------------------

void SoundSystem::ReleaseSoundResource(const std::string& file)
{
    if (!mixer)
        return;
    auto found = cache.find(file);
    if (found == cache.end())
        return;
    auto listed = std::find(recency.begin(), recency.end(), file);
    VELK_ASSERT(listed != recency.end());
    recency.erase(listed);
    // The sound leaves the cache before its channels are stopped. Its sample is retired, while the
    // instance itself is freed on return, after no channel points to it.
    std::unique_ptr<SoundInstance> sound = std::move(found->second);
    cache.erase(found);
    // Channels playing the sound stop with it.
    for (int i = 0; i < kChannels; ++i)
        if (channels[i].handle && channels[i].sound == sound.get())
            ClearChannel(i, true);
    Retire(std::move(sound->sample), nullptr);
}

void SoundSystem::ReleaseAllSoundResources()
{
    if (!mixer)
        return;
    for (int i = 0; i < kChannels; ++i)
        if (channels[i].handle)
            ClearChannel(i, true);
    for (auto& [name, sound] : cache)
        Retire(std::move(sound->sample), nullptr);
    cache.clear();
    recency.clear();
}

size_t SoundSystem::CountMemory() const
{
    size_t total = 0;
    for (const auto& [name, sound] : cache)
        total += sound->bytes;
    // Streams count per playing channel, so a stream's bytes leave the total when its channel is
    // cleared.
    for (const Channel& channel : channels)
        total += channel.streamBytes;
    return total;
}

uint32_t SoundSystem::GetMemoryUsage()
{
    // Clamped to 32 bits rather than wrapping.
    return mixer ? uint32_t(std::min<size_t>(CountMemory(), UINT32_MAX)) : 0;
}

uint32_t SoundSystem::GetMemoryLimit()
{
    return mixer ? memoryLimit : 0;
}

void SoundSystem::SetMemoryLimit(uint32_t bytes)
{
    if (mixer)
        memoryLimit = bytes;
}

void SoundSystem::PublishMemoryUsage(bool force)
{
    const uint32_t now = Platform::GetMsecCount();
    // Unsigned subtraction stays correct across a wrap of the millisecond counter; force, or the
    // first call, publishes at once.
    if (!force && published && now - lastPublishTime < kPublishIntervalMs)
        return;
    published = true;
    lastPublishTime = now;
    // Published in MiB: 3,145,728 bytes give 3.0.
    VarManager::GetInstance()->SetFloat("FModMemoryUsage",
                                        float(double(CountMemory()) / 1048576.0));
}

// --- The frame ------------------------------------------------------------------

void SoundSystem::Update(float timeDelta)
{
    if (!mixer)
        return;
    uint32_t endedHandle = 0;
    while (mixer->PollEnded(endedHandle))
        if (channels[endedHandle & 0xF].handle == endedHandle)
            ClearChannel(int(endedHandle & 0xF), false);
    FreeRetired(false);
    PublishMemoryUsage(false);
    for (int g = 0; g < SOUND_GROUP_MAX; ++g)
        UpdateGroup(g, timeDelta);
    for (int i = 0; i < kChannels; ++i)
        UpdateChannel(i, timeDelta);
}

void SoundSystem::UpdateGroup(int group, float dt)
{
    Group& record = groups[group];
    // A paused group freezes all its fades until ResumeGroup.
    if (record.paused)
        return;
    bool active = false;
    float factor = 1;
    if (StepTowardTarget(record.volumeFade, record.volume, record.volumeTarget, dt))
        active = true;
    if (record.fadeIn.IsActive())
    {
        factor = record.fadeIn.Advance(dt);
        if (factor >= 1)
            record.fadeIn.Clear();
        active = true;
    }
    if (record.pauseFade.IsActive())
    {
        const float t = record.pauseFade.Advance(dt);
        // The fade-in and any pause or stop fade combine by the smallest factor: a fade-in at 0.6
        // and a pause 0.3 through give min(0.6, 0.7) = 0.6.
        factor = std::min(factor, 1 - t);
        if (t >= 1)
        {
            record.pauseFade.Clear();
            record.paused = true;
            SendGroup(MixerCommand::GROUP_PAUSED, group, 0, 1);
            return;
        }
        active = true;
    }
    if (record.stopFade.IsActive())
    {
        const float t = record.stopFade.Advance(dt);
        factor = std::min(factor, 1 - t);
        if (t >= 1)
        {
            // StopGroup without a fade clears this stop fade and every channel in the subtree.
            StopGroup(group, 0);
            // The group itself plays on at its own volume.
            SendGroup(MixerCommand::GROUP_VOLUME, group, record.volume);
            return;
        }
        active = true;
    }
    if (active)
        SendGroup(MixerCommand::GROUP_VOLUME, group, record.volume * factor);
}

bool SoundSystem::StepTowardTarget(Fade& fade, float& value, float target, float dt)
{
    if (!fade.IsActive())
        return false;
    if (fade.elapsed >= fade.duration)
    {
        fade.Clear();
        return false;
    }
    // The distance left is closed by the finished fraction, so the value reaches the target
    // exactly when the fraction hits 1. From 0 to 1 over 0.5 s in 0.1 s steps: 0.2, then 0.2 + 0.8
    // * 0.4 = 0.52, and on to 1. The call after that clears the fade.
    value += (target - value) * fade.Advance(dt);
    return true;
}

void SoundSystem::UpdateChannel(int index, float dt)
{
    Channel& channel = channels[index];
    if (!channel.handle || channel.paused)
        return;
    bool active = false;
    float factor = 1;
    if (StepTowardTarget(channel.volumeFade, channel.volume, channel.volumeTarget, dt))
        active = true;
    // Pan is sent whenever its fade steps; the volume factor does not scale it.
    if (StepTowardTarget(channel.panFade, channel.pan, channel.panTarget, dt))
        SendVoice(MixerCommand::VOICE_PAN, channel, channel.pan);
    if (channel.fadeIn.IsActive())
    {
        factor = channel.fadeIn.Advance(dt);
        if (factor >= 1)
            channel.fadeIn.Clear();
        active = true;
    }
    if (channel.pauseFade.IsActive())
    {
        const float t = channel.pauseFade.Advance(dt);
        factor = std::min(factor, 1 - t);
        if (t >= 1)
        {
            channel.pauseFade.Clear();
            channel.paused = true;
            SendVoice(MixerCommand::VOICE_PAUSED, channel, 0, 1);
            return;
        }
        active = true;
    }
    if (channel.stopFade.IsActive())
    {
        const float t = channel.stopFade.Advance(dt);
        factor = std::min(factor, 1 - t);
        if (t >= 1)
        {
            ClearChannel(index, true);
            return;
        }
        active = true;
    }
    // The ending fade-out applies only once no loops are left. It scales by the remaining time
    // over the fade length, so a 2 s fade with 0.5 s left gives 0.25.
    if (channel.endingFadeOut > 0 && GetLoopCount(channel.handle) == 0)
    {
        const float remaining = GetSoundDuration(channel.handle) - GetPlayPosition(channel.handle);
        if (remaining < channel.endingFadeOut)
        {
            factor = std::min(factor, std::max(0.0f, remaining) / channel.endingFadeOut);
            active = true;
        }
    }
    // Once nothing scales the volume any more (an ending fade-out removed,
    // or a loop count given), the plain volume is restored.
    if (active || channel.scaled)
        SendVoice(MixerCommand::VOICE_VOLUME, channel, channel.volume * factor);
    channel.scaled = active;
}

} // namespace Velk
