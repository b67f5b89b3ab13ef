#include "sound/MusicStream.hpp"

#include "core/Platform.hpp"
#include "core/ThreadSync.hpp"
#include "sound/SoundErrors.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

constexpr size_t kChunkFrames = 1024;

} // namespace

MusicStream::MusicStream(int outputRate, float ringSeconds)
    : decoder(outputRate), ring(size_t(std::max(4096.0f, outputRate * ringSeconds)), 2)
{
}

MusicStream::~MusicStream() = default;

int MusicStream::Open(const std::string& path)
{
    const int result = decoder.Open(path);
    if (result != SOUND_OK)
        return result;
    durationFrames = decoder.GetOutputFrames();
    chunk.resize(kChunkFrames * 2);
    // The ring always carries two channels; mono is widened on the way in.
    // A first part is decoded here, so the stream can start before the
    // thread has had its turn; the end is left for the thread to handle,
    // since the loop count is only set after opening.
    Fill(ring.GetCapacity() / 2, false);
    return decoder.GetError();
}

size_t MusicStream::GetByteSize() const
{
    return ring.GetByteSize() + decoder.GetByteSize() + chunk.capacity() * sizeof(float) +
           sizeof(*this);
}

void MusicStream::SetLoops(int loops)
{
    loopsLeft.store(loops);
    // Should the decoder have finished meanwhile, it looks again; it sets
    // finished before it reads the count, so one of the two sees the other.
    finished.store(false);
}

bool MusicStream::Fill(size_t maxFrames, bool mayFinish)
{
    if (finished.load())
        return false;
    bool worked = false;
    size_t done = 0;
    while (!stopRequested.load(std::memory_order_acquire) && ring.GetWritable() >= kChunkFrames &&
           done < maxFrames)
    {
        const int64_t got = cannotLoop ? 0 : decoder.Decode(chunk.data(), int64_t(kChunkFrames));
        if (got <= 0)
        {
            if (!mayFinish)
                return worked;
            // A file that gives nothing after a rewind, has no length, cannot
            // be opened again or broke the decoder would loop for ever
            // without a frame: its end is the end, whatever the loop count.
            if (rewound || durationFrames <= 0 || decoder.GetError() != SOUND_OK)
                cannotLoop = true;
            const int loops = loopsLeft.load();
            if (loops != 0 && !cannotLoop)
            {
                if (decoder.Rewind())
                {
                    rewound = true;
                    // The main thread may set a new count meanwhile; then that one stands.
                    int expected = loops;
                    if (loops > 0)
                        loopsLeft.compare_exchange_strong(expected, loops - 1);
                    continue;
                }
                cannotLoop = true;
            }
            finished.store(true);
            // A count the main thread gave meanwhile still plays its loop.
            if (!cannotLoop && loopsLeft.load() != 0)
            {
                finished.store(false);
                continue;
            }
            return true;
        }
        rewound = false;
        if (decoder.GetChannels() == 1)
            for (int64_t i = got - 1; i >= 0; --i)
                chunk[size_t(2 * i)] = chunk[size_t(2 * i + 1)] = chunk[size_t(i)];
        ring.Write(chunk.data(), size_t(got));
        done += size_t(got);
        worked = true;
    }
    return worked;
}

StreamDecodingThread::StreamDecodingThread() : lock(Mutex::CreateFast()) {}

StreamDecodingThread::~StreamDecodingThread()
{
    RequestExit();
    Wait();
}

void StreamDecodingThread::Add(MusicStream* stream)
{
    ScopedLock guard(lock.get());
    streams.push_back(stream);
}

void StreamDecodingThread::Remove(MusicStream* stream)
{
    // Asked to stop first, so a fill under way returns after one decode call.
    stream->RequestStop();
    lock->Lock();
    std::erase(streams, stream);
    while (filling == stream)
    {
        lock->Unlock();
        Platform::Sleep(1);
        lock->Lock();
    }
    lock->Unlock();
}

uint32_t StreamDecodingThread::Run()
{
    while (!exitRequested.load(std::memory_order_acquire))
    {
        bool worked = false;
        // A few chunks per stream at a time, each stream filled outside the
        // lock: the main thread, which takes it to add or remove a stream,
        // never waits on a decode.
        for (size_t i = 0;; ++i)
        {
            MusicStream* stream = nullptr;
            {
                ScopedLock guard(lock.get());
                filling = nullptr;
                if (i < streams.size())
                    stream = filling = streams[i];
            }
            if (!stream)
                break;
            worked |= stream->Fill(4 * kChunkFrames);
        }
        // The rings hold a good part of a second: a few milliseconds of
        // rest between passes keeps them full without spinning.
        if (!worked)
            Platform::Sleep(5);
    }
    return 0;
}

} // namespace Velk
