// The texture manager's worker on its own: keys handed over from the main
// thread, images decoded on the worker, results taken back while it is idle.
#include "render/TexturePreloadingThread.hpp"
#include "ImageTestSupport.hpp"
#include "core/Platform.hpp"
#include "core/Thread.hpp"
#include "files/BundleSystem.hpp"
#include "files/FileTestSupport.hpp"
#include "render/MemoryTexture.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

using namespace Velk;
using namespace Velk::Testing;

class TexturePreloadingThreadTest : public ScratchDirectoryTest
{
protected:
    void SetUp() override
    {
        ScratchDirectoryTest::SetUp();
        bundles = BundleSystem::GetInstance();
        bundles->MountDirectory(directory.string() + "/");
        const Bytes png = ReadImageFile("png/basn6a08.png");
        WriteText("textures/a.png", std::string(png.begin(), png.end()));
        WriteText("textures/b.png", std::string(png.begin(), png.end()));
        // Any output from starting the worker is captured and dropped.
        testing::internal::CaptureStderr();
        thread = std::make_unique<TexturePreloadingThread>();
        thread->Resume();
        testing::internal::GetCapturedStderr();
    }

    void TearDown() override
    {
        // The worker is destroyed before the bundles are unmounted, so no decode can read from a
        // directory that is already gone.
        thread.reset();
        for (Bundle* bundle : bundles->GetBundles())
            bundles->Unmount(bundle->GetPath());
        ScratchDirectoryTest::TearDown();
    }

    // It polls once per millisecond with no timeout, so a worker that never goes idle hangs the
    // test.
    void WaitUntilIdle()
    {
        while (!thread->IsIdle())
            Platform::Sleep(1);
    }

    BundleSystem* bundles = nullptr;
    std::unique_ptr<TexturePreloadingThread> thread;
};

TEST_F(TexturePreloadingThreadTest, DecodesEachRequestedKeyOnTheWorker)
{
    EXPECT_EQ(thread->GetPriority(), 0);
    // The missing key leaves both the key and the result empty, and repeating a shows that a
    // finished key can be requested again.
    for (const char* key : {"textures/a", "textures/b", "textures/missing", "textures/a"})
    {
        thread->Request(key);
        WaitUntilIdle();
        if (std::string(key) == "textures/missing")
        {
            EXPECT_EQ(thread->GetKey(), "");
            EXPECT_EQ(thread->GetResult(), nullptr);
            continue;
        }
        EXPECT_EQ(thread->GetKey(), key);
        ASSERT_NE(thread->GetResult(), nullptr) << key;
        EXPECT_EQ(thread->GetResult()->GetWidth(), 32);
    }
}

TEST_F(TexturePreloadingThreadTest, DestroyedWhileBusyItStopsAndLeavesNothing)
{
    // The count includes the worker; destroying it in the middle of a request must lower the count
    // by exactly one.
    const int threads = Thread::GetThreadCount();
    thread->Request("textures/a");
    thread.reset();
    EXPECT_EQ(Thread::GetThreadCount(), threads - 1);
}

} // namespace
