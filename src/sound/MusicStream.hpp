// Music played while it is decoded: a decoder over the file (through the
// bundles, converted to the output rate) fills a ring of frames on the
// decoding thread, and the mixer takes frames from the ring on the audio
// thread. Loops are the decoder's business: at the end of the file it goes
// back to the start while loops are left.
//
// StreamDecodingThread is the one engine thread that decodes every playing
// stream; the main thread adds and removes streams under its lock (the audio
// thread never takes it).
#pragma once

#include "core/Thread.hpp"
#include "sound/SoundFile.hpp"
#include "sound/SpscQueue.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velk
{

class Mutex;

class MusicStream
{
public:
    // ringSeconds of output frames are kept decoded ahead.
    MusicStream(int outputRate, float ringSeconds);
    ~MusicStream();

    // Main thread: opens the file and decodes the first frames, so the
    // stream can start without waiting for the thread. SOUND_OK or a code.
    int Open(const std::string& path);

    int64_t GetDurationFrames() const { return durationFrames; }
    // Bytes of the ring and the decoder.
    size_t GetByteSize() const;

    // Main thread: loops still to play, -1 for ever, 0 when the end is the
    // end. A count given after the decoder reached the end takes effect as
    // long as the mixer has not played the last frame.
    void SetLoops(int loops);
    int GetLoops() const { return loopsLeft.load(); }

    // Decoding thread: decodes up to maxFrames more into the ring; false
    // when there was nothing to do.
    bool Fill(size_t maxFrames = SIZE_MAX) { return Fill(maxFrames, true); }

    // Audio thread: takes up to count stereo frames; fewer when the ring ran dry.
    size_t Read(float* frames, size_t count) { return ring.Read(frames, count); }
    // Audio thread: the decoder reached the end for good and the ring is empty.
    bool IsFinished() const
    {
        return finished.load(std::memory_order_acquire) && ring.GetReadable() == 0;
    }

private:
    // Decodes up to maxFrames; at the end of the file, loops or (when
    // mayFinish) marks the stream finished.
    bool Fill(size_t maxFrames, bool mayFinish);

    SoundDecoder decoder;
    FrameRing ring;
    std::vector<float> chunk;
    int64_t durationFrames = 0;
    std::atomic<int> loopsLeft{0};
    std::atomic<bool> finished{false};
};

class StreamDecodingThread : public Thread
{
public:
    StreamDecodingThread();
    ~StreamDecodingThread() override;

    void Add(MusicStream* stream);
    // After it returns the thread no longer touches the stream.
    void Remove(MusicStream* stream);
    void RequestExit() { exitRequested.store(true, std::memory_order_release); }

    uint32_t Run() override;

private:
    std::unique_ptr<Mutex> lock;
    std::vector<MusicStream*> streams;
    std::atomic<bool> exitRequested{false};
};

} // namespace Velk
