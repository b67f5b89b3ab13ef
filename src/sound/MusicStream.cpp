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
    while (ring.GetWritable() >= kChunkFrames && done < maxFrames)
    {
        int64_t got = decoder.Decode(chunk.data(), int64_t(kChunkFrames));
        if (got <= 0)
        {
            if (!mayFinish)
                return worked;
            const int loops = loopsLeft.load();
            // A file that gives nothing after a rewind would loop for ever.
            if (loops != 0 && decoder.GetError() == SOUND_OK && durationFrames > 0 &&
                decoder.Rewind())
            {
                // The main thread may set a new count meanwhile; then that one stands.
                int expected = loops;
                if (loops > 0)
                    loopsLeft.compare_exchange_strong(expected, loops - 1);
                continue;
            }
            finished.store(true);
            if (loopsLeft.load() != 0)
            {
                finished.store(false);
                continue;
            }
            return true;
        }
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
    ScopedLock guard(lock.get());
    std::erase(streams, stream);
}

uint32_t StreamDecodingThread::Run()
{
    while (!exitRequested.load(std::memory_order_acquire))
    {
        bool worked = false;
        {
            // A few chunks per stream at a time, so that the main thread,
            // which takes the lock to remove a stream, never waits long.
            ScopedLock guard(lock.get());
            for (MusicStream* stream : streams)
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
