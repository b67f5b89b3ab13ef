// Music played while it is decoded: a decoder over the file (through the
// bundles, converted to the output rate) fills a ring of frames on the
// decoding thread, and the mixer takes frames from the ring on the audio
// thread. Loops are the decoder's business: at the end of the file it goes
// back to the start while loops are left.
//
// StreamDecodingThread is the one engine thread that decodes every playing
// stream; the main thread adds and removes streams under its lock (the audio
// thread never takes it). The thread does not hold the lock while it
// decodes: a stream being removed is asked to stop, and its fill returns
// after the decode call under way.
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

    // Any thread: the decoding stops for good; a fill under way returns
    // after its current decode call.
    void RequestStop() { stopRequested.store(true, std::memory_order_release); }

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
    std::atomic<bool> stopRequested{false};
    // Decoding thread: the file cannot loop (it gave nothing after a rewind,
    // could not be opened again or the decoder failed); its end is final.
    bool cannotLoop = false;
    // Decoding thread: rewound and no frame since.
    bool rewound = false;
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
    // The stream the thread is filling (under the lock), which Remove waits out.
    MusicStream* filling = nullptr;
    std::atomic<bool> exitRequested{false};
};

} // namespace Velk
