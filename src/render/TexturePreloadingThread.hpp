// The texture manager's worker: decodes one image file at a time into system
// memory, off the main thread. Device textures are made from the result on
// the main thread.
//
// Hand-over without a lock: the main thread touches the key and the result
// only while the worker is idle, the worker only while it is not. The idle
// flag carries the hand-over: the side that gives the data away stores it
// with release order and the side that takes it loads it with acquire
// order, so each side sees the other's writes to the key and the result.
//
// An idle worker blocks until it is handed a key or told to exit, rather
// than waking every millisecond to look: on a machine with few cores those
// wake-ups take time from the frame and from the rasterizer's threads.
#pragma once

#include "core/Thread.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Velk
{

class MemoryTexture;

class TexturePreloadingThread : public Thread
{
public:
    // Created suspended; the manager starts it with Resume.
    TexturePreloadingThread();
    // Stops the body (RequestExit) and waits for it.
    ~TexturePreloadingThread() override;

    bool IsIdle() const { return idle.load(std::memory_order_acquire); }

    // Main thread, while idle: the key to decode next. Drops the previous
    // result and wakes the worker.
    void Request(const std::string& key);
    // Main thread, while idle: the key last given, cleared when its file was
    // not found; and the image decoded for it (null when none).
    const std::string& GetKey() const { return key; }
    const MemoryTexture* GetResult() const { return result.get(); }

    // The body ends at its next turn, dropping its result.
    void RequestExit()
    {
        exitRequested.store(true, std::memory_order_release);
        Wake();
    }

    uint32_t Run() override;

private:
    void LoadRequested();
    // Counts the hand-overs, so that a wake-up between the worker's last look
    // and its wait is not lost.
    void Wake()
    {
        wakeups.fetch_add(1, std::memory_order_release);
        wakeups.notify_one();
    }

    std::atomic<bool> idle{true};
    std::atomic<bool> exitRequested{false};
    std::atomic<uint32_t> wakeups{0};
    std::string key;
    std::unique_ptr<MemoryTexture> result;
};

} // namespace Velk
