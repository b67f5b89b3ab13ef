// A bounded queue between exactly one producer thread and one consumer
// thread, without locks: the mixer's commands go from the main thread to the
// audio thread through one, and its notices come back through another.
// Neither side ever allocates after construction or waits for the other.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace Velk
{

template <class T>
class SpscQueue
{
public:
    // capacity is rounded up to a power of two.
    explicit SpscQueue(size_t capacity)
    {
        size_t size = 2;
        while (size < capacity)
            size *= 2;
        items = std::make_unique<T[]>(size);
        mask = size - 1;
    }

    // Producer side: false when the queue is full.
    bool Push(const T& item)
    {
        const size_t tail = writeIndex.load(std::memory_order_relaxed);
        if (tail - readIndex.load(std::memory_order_acquire) > mask)
            return false;
        items[tail & mask] = item;
        writeIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: false when the queue is empty.
    bool Pop(T& item)
    {
        const size_t head = readIndex.load(std::memory_order_relaxed);
        if (head == writeIndex.load(std::memory_order_acquire))
            return false;
        item = items[head & mask];
        readIndex.store(head + 1, std::memory_order_release);
        return true;
    }

    size_t GetCapacity() const { return mask + 1; }

private:
    std::unique_ptr<T[]> items;
    size_t mask = 0;
    alignas(64) std::atomic<size_t> writeIndex{0};
    alignas(64) std::atomic<size_t> readIndex{0};
};

// A ring of interleaved float frames with the same one-writer, one-reader
// rule: the decoding thread writes music into it, the audio thread reads.
class FrameRing
{
public:
    FrameRing(size_t frameCapacity, int channels)
        : capacity(frameCapacity), channels(channels),
          samples(std::make_unique<float[]>(frameCapacity * size_t(channels)))
    {
    }

    size_t GetWritable() const
    {
        return capacity - (writeFrame.load(std::memory_order_relaxed) -
                           readFrame.load(std::memory_order_acquire));
    }
    size_t GetReadable() const
    {
        return writeFrame.load(std::memory_order_acquire) -
               readFrame.load(std::memory_order_relaxed);
    }

    // Writer: copies up to count frames in; returns how many fitted.
    size_t Write(const float* frames, size_t count);
    // Reader: copies up to count frames out; returns how many there were.
    size_t Read(float* frames, size_t count);

    int GetChannels() const { return channels; }
    size_t GetCapacity() const { return capacity; }
    size_t GetByteSize() const { return capacity * size_t(channels) * sizeof(float); }

private:
    size_t capacity;
    int channels;
    std::unique_ptr<float[]> samples;
    alignas(64) std::atomic<size_t> writeFrame{0};
    alignas(64) std::atomic<size_t> readFrame{0};
};

inline size_t FrameRing::Write(const float* frames, size_t count)
{
    const size_t start = writeFrame.load(std::memory_order_relaxed);
    const size_t room = capacity - (start - readFrame.load(std::memory_order_acquire));
    if (count > room)
        count = room;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t slot = ((start + i) % capacity) * size_t(channels);
        for (int c = 0; c < channels; ++c)
            samples[slot + size_t(c)] = frames[i * size_t(channels) + size_t(c)];
    }
    writeFrame.store(start + count, std::memory_order_release);
    return count;
}

inline size_t FrameRing::Read(float* frames, size_t count)
{
    const size_t start = readFrame.load(std::memory_order_relaxed);
    const size_t available = writeFrame.load(std::memory_order_acquire) - start;
    if (count > available)
        count = available;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t slot = ((start + i) % capacity) * size_t(channels);
        for (int c = 0; c < channels; ++c)
            frames[i * size_t(channels) + size_t(c)] = samples[slot + size_t(c)];
    }
    readFrame.store(start + count, std::memory_order_release);
    return count;
}

} // namespace Velk
