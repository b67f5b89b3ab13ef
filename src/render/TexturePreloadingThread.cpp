/*
 * A worker thread that loads one requested image file at a time into a MemoryTexture. The main
 * thread's Request stores the key, clears the result, clears idle and wakes the thread. Run loads
 * while idle is false and then sets it back, which publishes the key and result to the main
 * thread. A key that is not found comes back cleared, with no result.
 */
#include "render/TexturePreloadingThread.hpp"

#include "render/ImageDecoders.hpp"
#include "render/MemoryTexture.hpp"

namespace Velk
{

TexturePreloadingThread::TexturePreloadingThread()
{
    Create(0, true, 0);
}

TexturePreloadingThread::~TexturePreloadingThread()
{
    RequestExit();
    // A created thread that is not running could never see the exit request, so it is resumed
    // before the join.
    if (IsCreated() && !IsRunning())
        Resume();
    Wait();
}

void TexturePreloadingThread::Request(const std::string& requested)
{
    key = requested;
    result.reset();
    idle.store(false, std::memory_order_release);
    Wake();
}

uint32_t TexturePreloadingThread::Run()
{
    for (;;)
    {
        // Read before the checks, so any change to wakeups made after this read makes the wait
        // below return at once.
        const uint32_t seen = wakeups.load(std::memory_order_acquire);
        if (exitRequested.load(std::memory_order_acquire))
            break;
        if (!idle.load(std::memory_order_acquire))
        {
            LoadRequested();
            idle.store(true, std::memory_order_release);
            continue;
        }
        wakeups.wait(seen, std::memory_order_acquire);
    }
    // The main thread waits for idle before it lets the thread go, so the
    // key and the result are still this side's.
    result.reset();
    key.clear();
    idle.store(true, std::memory_order_release);
    return 0;
}

void TexturePreloadingThread::LoadRequested()
{
    std::string fileName;
    // Clearing key on a miss is how the manager tells a missing file apart from a loaded one.
    if (!FindImageFile(key, fileName))
    {
        result.reset();
        key.clear();
        return;
    }
    auto image = std::make_unique<MemoryTexture>();
    LoadFromFile(*image, fileName);
    result = std::move(image);
}

} // namespace Velk
