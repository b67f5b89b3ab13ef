// The texture manager with real image files, real device textures and the
// real GL renderer: sharing by key, render targets, the stub, references,
// the budget, least-recently-used unloading, preloading on the worker thread
// and the rules of its destruction.
#include "render/TextureManager.hpp"
#include "files/BundleSystem.hpp"
#include "files/DataUtils.hpp"
#include "objects/FileAttributes.hpp"
#include "platform/gl/GLPlainTexture.hpp"
#include "platform/gl/RendererTestSupport.hpp"
#include "render/BlendMode.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlainTexture.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{

using Velk::ManagedTexture;
using Velk::TextureManager;

// 32 x 32 RGBA: 4096 bytes as a device texture.
constexpr uint32_t IMAGE_BYTES = 32 * 32 * 4;

// A game directory of PNG images mounted as a bundle, and a fresh manager,
// destroyed before the renderer goes.
class TextureManagerTest : public GLRendererTest
{
protected:
    void SetUp() override
    {
        GLRendererTest::SetUp();
        // The process id in the name keeps test processes running at the same time apart, and
        // remove_all first clears anything an earlier run with the same id left behind.
        root = std::filesystem::temp_directory_path() /
               ("velk-texture-manager-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "tex");
        // Ten identical 32 x 32 RGBA copies, a to j, make every image texture the same size, so
        // the budget tests can count memory in whole images.
        const std::string rgba = TestData("images/png/basn6a08.png");
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
            std::filesystem::copy_file(rgba, root / "tex" / (std::string(name) + ".png"));
        std::filesystem::copy_file(TestData("images/png/basn2c08.png"),
                                   root / "tex" / "Button.png");
        // Only a.png gets a kept pixel copy and only b.png gets mip levels; c.png and the rest
        // keep the defaults checked in FileAttributesChooseLevelsAndPixelAccess.
        std::ofstream(root / "tex" / ".attributes") << "a.png 'PixelAccess' true\n"
                                                       "b.png 'MipMaps' true\n";
        bundles->MountDirectory(root.string());
        // Attributes are rebuilt after the mount so the new directory's .attributes file is read.
        Velk::BuildFileAttributes();
        CaptureStderr();
        // Any output from creating the manager is captured and dropped, so each test's own
        // captures start empty.
        manager = TextureManager::GetInstance();
        GetCapturedStderr();
    }

    void TearDown() override
    {
        // The renderer's bindings hold references.
        if (gRenderer)
        {
            // A frame left open by a failed test is closed before the bindings are cleared.
            if (GLRenderer::IsInFrame())
                gRenderer->EndFrame();
            // Both texture units and the render target are unbound, so no binding still holds a
            // reference when DestroyInstance checks the counts.
            gRenderer->SetCurrentTexture(nullptr, 0);
            gRenderer->SetCurrentTexture(nullptr, 1);
            gRenderer->SetRenderTargetTexture(nullptr);
        }
        CaptureStderr();
        // The manager goes before the bundle is unmounted and before the renderer's teardown, so
        // unloading textures still has both.
        TextureManager::DestroyInstance();
        GetCapturedStderr();
        bundles->Unmount(root.string());
        Velk::BuildFileAttributes();
        std::filesystem::remove_all(root);
        GLRendererTest::TearDown();
    }

    // VELK_TEST_DATA overrides the data directory; without it, the path is relative to the working
    // directory.
    static std::string TestData(const std::string& relative)
    {
        const char* data = std::getenv("VELK_TEST_DATA");
        return std::string(data ? data : "tests/data") + "/" + relative;
    }

    // GetTexture with the debug output it wrote.
    ManagedTexture* Get(const std::string& key, std::string* output = nullptr)
    {
        // Only this one call is captured, so the text holds exactly what the lookup wrote, such as
        // the stub warning; a cached key writes nothing.
        CaptureStderr();
        ManagedTexture* texture = manager->GetTexture(key);
        std::string text = GetCapturedStderr();
        if (output)
            *output = text;
        return texture;
    }

    // Loads the keys and releases them again: cached, unreferenced, the
    // last one most recently used.
    void LoadUnreferenced(std::initializer_list<const char*> keys)
    {
        // Each Get adds a reference that ReleaseTexture drops at once, so the texture stays cached
        // with a count of zero; the first key listed ends up least recently used.
        for (const char* key : keys)
            manager->ReleaseTexture(Get(key));
    }

    // FindTexture only looks up, adding no reference: a texture found here can still be drained,
    // and its count reads zero after preloading.
    bool Cached(const std::string& key) const { return manager->FindTexture(key) != nullptr; }

    // Drain with the texture names it unloaded, in order.
    std::string DrainNames(int percent)
    {
        CaptureStderr();
        manager->Drain(percent);
        std::string output = GetCapturedStderr(), names;
        // Each match skips the 22 characters of the prefix and takes the name up to the closing
        // quote, so unloading a then c gives "ac"; names outside tex/, such as <stub>, are not
        // collected.
        for (size_t at = 0; (at = output.find("Unloaded texture 'tex/", at)) != std::string::npos;)
        {
            at += 22;
            names += output.substr(at, output.find('\'', at) - at);
        }
        return names;
    }

    std::filesystem::path root;
    Velk::BundleSystem* bundles = Velk::BundleSystem::GetInstance();
    // A fresh instance is made in each SetUp; a test that destroys it has to create another one
    // for TearDown.
    TextureManager* manager = nullptr;
};

TEST_F(TextureManagerTest, PathsOfOneImageShareOneTexture)
{
    // MakeTextureKey lowers the case and drops the extension, so both paths become tex/button and
    // the second Get returns the first texture with one more reference.
    ManagedTexture* first = Get(Velk::MakeTextureKey("tex/Button.png"));
    ManagedTexture* second = Get(Velk::MakeTextureKey("tex/button.dds"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetKey(), "tex/button");
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(manager->GetNumTextures(), 1);
    EXPECT_EQ(first->GetWidth(), 32);
    // Button.png is the RGB image, unlike the RGBA copies a to j.
    EXPECT_EQ(first->GetFormat(), Velk::TEXTURE_FORMAT_RGB888);
    // The manager itself compares keys exactly.
    ManagedTexture* upper = Get("tex/Button");
    EXPECT_NE(upper, first);
    // All three Gets are released so that the manager can be destroyed in TearDown.
    manager->ReleaseTexture(first);
    manager->ReleaseTexture(second);
    manager->ReleaseTexture(upper);
}

TEST_F(TextureManagerTest, TwoUsersLoadOnceAndTheTextureStaysCachedUntilDrained)
{
    std::string output;
    ManagedTexture* first = Get("tex/a");
    // The key is already cached, so the second Get loads nothing and writes nothing.
    ManagedTexture* second = Get("tex/a", &output);
    EXPECT_EQ(first, second);
    EXPECT_EQ(output, "");
    EXPECT_EQ(manager->GetNumTextures(), 1);
    // With one texture cached, the total is just its size: a has pixel access, so that is 2 x 4096
    // bytes.
    EXPECT_EQ(manager->CalcMemoryUsage(), first->GetMemorySize());

    manager->ReleaseTexture(first);
    manager->ReleaseTexture(second);
    // A count of zero does not unload; the texture stays cached until a drain removes it.
    EXPECT_TRUE(Cached("tex/a"));
    EXPECT_EQ(first->GetReferenceCount(), 0);
    // A 100 percent drain unloads every unreferenced texture.
    EXPECT_EQ(DrainNames(100), "a");
    EXPECT_FALSE(Cached("tex/a"));
    EXPECT_EQ(manager->GetNumTextures(), 0);
}

TEST_F(TextureManagerTest, ReleasingMoreThanWasTakenIsAPanic)
{
    ManagedTexture* texture = Get("tex/a");
    manager->ReleaseTexture(texture);
    // The count is already zero, so this second release panics; EXPECT_REPORT catches the panic.
    EXPECT_REPORT(manager->ReleaseTexture(texture), Velk::Exception::Panic,
                  "Attempt to release not referenced texture");
    // Back to zero, so that the manager can go.
    texture->AddReference();
}

TEST_F(TextureManagerTest, FileAttributesChooseLevelsAndPixelAccess)
{
    ManagedTexture* a = Get("tex/a");
    ManagedTexture* b = Get("tex/b");
    ManagedTexture* c = Get("tex/c");
    // A reference dynamic_cast throws std::bad_cast if the device texture is not a PlainTexture,
    // which fails the test.
    auto& plainA = dynamic_cast<Velk::PlainTexture&>(a->GetTexture());
    auto& plainB = dynamic_cast<Velk::PlainTexture&>(b->GetTexture());
    auto& plainC = dynamic_cast<Velk::PlainTexture&>(c->GetTexture());
    EXPECT_TRUE(plainA.HasPixelAccess());
    EXPECT_EQ(plainA.GetLevelCount(), 1);
    EXPECT_FALSE(plainB.HasPixelAccess());
    // MipMaps gives b one level per halving of 32: sizes 32, 16, 8, 4, 2 and 1 make 6 levels.
    EXPECT_EQ(plainB.GetLevelCount(), 6);
    EXPECT_FALSE(plainC.HasPixelAccess());
    EXPECT_EQ(plainC.GetLevelCount(), 1);
    // The kept copy answers pixel reads; without one they are opaque white.
    EXPECT_NE(a->GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(c->GetPixel(0, 0), 0xFFFFFFFFu);
    // a's size counts the device texture plus its kept copy: 2 x 4096 = 8192 bytes.
    EXPECT_EQ(a->GetMemorySize(), 2 * IMAGE_BYTES);
    for (ManagedTexture* t : {a, b, c})
        manager->ReleaseTexture(t);
}

TEST_F(TextureManagerTest, RenderTargetKeys)
{
    const struct
    {
        const char* key;
        int size;
    } cases[] = {{"#a", 256}, {"#b", 256}, {"#c", 512}, {"#d", 1024}};
    for (const auto& c : cases)
    {
        ManagedTexture* texture = Get(c.key);
        EXPECT_NE(dynamic_cast<Velk::RenderTargetTexture*>(&texture->GetTexture()), nullptr);
        EXPECT_EQ(texture->GetWidth(), c.size) << c.key;
        EXPECT_EQ(texture->GetAllocatedHeight(), c.size) << c.key;
        manager->ReleaseTexture(texture);
    }
    // Released render targets stay cached, so all four are still counted.
    EXPECT_EQ(manager->GetNumTextures(), 4);
    ManagedTexture* a = Get("#a");
    ManagedTexture* b = Get("#b");
    // Two keys of the same size still get two distinct targets.
    EXPECT_NE(a, b);
    manager->ReleaseTexture(a);
    manager->ReleaseTexture(b);
}

TEST_F(TextureManagerTest, OtherKeysAreImageFilesAndAMissingOneGivesTheStub)
{
    std::string output;
    // #e is not one of the render-target keys, so it is looked up as an image file; none exists,
    // so a warning naming the key is written and the stub comes back.
    ManagedTexture* stub = Get("#e", &output);
    EXPECT_EQ(output, "Warning: Texture image \"#e\" not found\n");
    EXPECT_EQ(stub->GetKey(), "<stub>");
    // The empty key and a missing file return the same stub; no new texture is made for them.
    EXPECT_EQ(Get(""), stub);
    EXPECT_EQ(Get("tex/none"), stub);
    // Three users and the manager's own reference.
    EXPECT_EQ(stub->GetReferenceCount(), 4);
    EXPECT_EQ(manager->GetNumTextures(), 1);
    // The stub is a 128 x 128 RGB checkerboard, drawn here at the frame's origin.
    EXPECT_EQ(stub->GetWidth(), 128);
    EXPECT_EQ(stub->GetFormat(), Velk::TEXTURE_FORMAT_RGB888);

    // 8-pixel squares: white, and stored bytes 255, 51, 51 (blue, green, red).
    const Image drawn = RenderFrame(BLACK, [&] { DrawWhole(stub, 0, 0); });
    EXPECT_PIXEL_NEAR(drawn, 0, 0, WHITE, 0);
    // (12, 4) and (4, 12) fall in the squares beside the white one at the origin; (12, 12) is
    // diagonal to it and white again.
    EXPECT_PIXEL_NEAR(drawn, 12, 4, 0xFF3333FF, 0);
    EXPECT_PIXEL_NEAR(drawn, 4, 12, 0xFF3333FF, 0);
    EXPECT_PIXEL_NEAR(drawn, 12, 12, WHITE, 0);

    // Never drained.
    for (int i = 0; i < 3; ++i)
        manager->ReleaseTexture(stub);
    // The stub was the only texture and it is kept, so nothing is unloaded and Drain returns
    // false.
    EXPECT_FALSE(manager->Drain(100));
    EXPECT_TRUE(Cached("<stub>"));
}

TEST_F(TextureManagerTest, LoadingInsideAFrameIsAnAssertionFailure)
{
    ManagedTexture* cached = Get("tex/a");
    gRenderer->BeginFrame();
    // tex/b is not cached, so loading it between BeginFrame and EndFrame is reported as an
    // assertion failure naming TextureManager.
    EXPECT_REPORT(manager->GetTexture("tex/b"), Velk::Exception::Assertion, "TextureManager");
    // Cached textures and render targets need no loading.
    EXPECT_EQ(manager->GetTexture("tex/a"), cached);
    ManagedTexture* target = manager->GetTexture("#a");
    gRenderer->EndFrame();
    manager->ReleaseTexture(cached);
    // cached was taken twice, once before the frame and once inside it, so it is released twice.
    manager->ReleaseTexture(cached);
    manager->ReleaseTexture(target);
}

TEST_F(TextureManagerTest, DrainUnloadsTheLeastRecentlyDrawnFirst)
{
    // The keys are released in order a, b, c, d, which makes a the least recently used.
    LoadUnreferenced({"tex/a", "tex/b", "tex/c", "tex/d"});
    // Drawing b makes it the most recently used: a, c, d, b.
    RenderFrame(BLACK, [&] { DrawWhole(manager->FindTexture("tex/b"), 0, 0); });
    // Drawing left b bound to unit 0, and that binding holds a reference; unbinding makes b
    // drainable again.
    gRenderer->SetCurrentTexture(nullptr, 0);
    // Zero percent still unloads one.
    EXPECT_EQ(DrainNames(0), "a");
    EXPECT_EQ(DrainNames(0), "c");
    EXPECT_EQ(manager->GetNumTextures(), 2);
    // The last two go in least-recently-used order, d before b.
    EXPECT_EQ(DrainNames(100), "db");
    // Nothing is left to unload, so Drain returns false.
    EXPECT_FALSE(manager->Drain(100));
}

TEST_F(TextureManagerTest, DrainSkipsReferencedTextures)
{
    ManagedTexture* held = Get("tex/a");
    LoadUnreferenced({"tex/b", "tex/c"});
    // Half of three is one.
    EXPECT_EQ(DrainNames(50), "b");
    // a is still held, so even a 100 percent drain leaves it and takes only c.
    EXPECT_EQ(DrainNames(100), "c");
    EXPECT_TRUE(Cached("tex/a"));
    // A texture the renderer keeps bound is referenced too.
    manager->ReleaseTexture(held);
    RenderFrame(BLACK, [&] { DrawWhole(held, 0, 0); });
    // RenderFrame leaves unit 0 empty afterwards, so the binding for the next check is made by
    // hand.
    EXPECT_EQ(Renderer().GetCurrentTexture(0), nullptr);
    gRenderer->SetCurrentTexture(held, 0);
    // Bound to unit 0 and with no other reference, a is kept.
    EXPECT_EQ(DrainNames(100), "");
    gRenderer->SetCurrentTexture(nullptr, 0);
    EXPECT_EQ(DrainNames(100), "a");
}

TEST_F(TextureManagerTest, AboveTheBudgetALoadFirstDrainsThirtyPercent)
{
    ManagedTexture* held = Get("tex/a");
    LoadUnreferenced({"tex/b", "tex/c", "tex/d", "tex/e", "tex/f", "tex/g", "tex/h", "tex/i"});
    // Nine device textures plus a's kept copy: 10 x 4096 = 40960 bytes.
    EXPECT_EQ(manager->CalcMemoryUsage(), 9 * IMAGE_BYTES + IMAGE_BYTES); // a keeps a copy
    // 85 % of the limit is below the usage.
    manager->SetMemoryLimit(10 * IMAGE_BYTES);

    std::string output;
    ManagedTexture* j = Get("tex/j", &output);
    // Before j joins them nine textures are cached; 30 % of them is two, the
    // least recently used unreferenced ones (a is held).
    EXPECT_NE(output.find("Unloaded texture 'tex/b'"), std::string::npos) << output;
    EXPECT_NE(output.find("Unloaded texture 'tex/c'"), std::string::npos) << output;
    EXPECT_EQ(output.find("Unloaded texture 'tex/a'"), std::string::npos) << output;
    EXPECT_TRUE(Cached("tex/a"));
    EXPECT_TRUE(Cached("tex/j"));
    EXPECT_FALSE(Cached("tex/b"));
    EXPECT_FALSE(Cached("tex/c"));
    EXPECT_TRUE(Cached("tex/d"));
    // Nine were cached, two were unloaded and j was added: 9 - 2 + 1 = 8.
    EXPECT_EQ(manager->GetNumTextures(), 8);

    // Below 85 % nothing is drained.
    manager->SetMemoryLimit(100 * IMAGE_BYTES);
    // With a limit of 409600 bytes, 85 % is 348160, far above the roughly 41000 bytes in use, so
    // loading b again drains nothing.
    manager->ReleaseTexture(Get("tex/b", &output));
    EXPECT_EQ(output.find("Unloaded"), std::string::npos) << output;
    manager->ReleaseTexture(held);
    manager->ReleaseTexture(j);
}

// Device memory running out is absorbed by draining a quarter of the cache
// before each new attempt; the fourth failure in a row is a panic.
TEST_F(TextureManagerTest, ExhaustedDeviceMemoryDrainsAndRetries)
{
    LoadUnreferenced({"tex/a", "tex/b", "tex/c", "tex/d", "tex/e", "tex/f", "tex/g", "tex/h"});
    // Two allocation failures make the load of i drain twice and succeed on its third attempt.
    Velk::GL::SimulateOutOfMemory(2);
    std::string output;
    ManagedTexture* i = Get("tex/i", &output);
    // Two drains of 25 % of eight, then of six: two and one.
    EXPECT_NE(output.find("Unloaded texture 'tex/a'"), std::string::npos) << output;
    EXPECT_NE(output.find("Unloaded texture 'tex/b'"), std::string::npos) << output;
    EXPECT_NE(output.find("Unloaded texture 'tex/c'"), std::string::npos) << output;
    // d, the next least recently used, survives because the third attempt succeeded.
    EXPECT_TRUE(Cached("tex/d"));
    EXPECT_EQ(i->GetWidth(), 32);
    manager->ReleaseTexture(i);

    // The same for a render target, made on first use.
    ManagedTexture* target = Get("#c");
    Velk::GL::SimulateOutOfMemory(1);
    CaptureStderr();
    // Asking for the handle is the render target's first use, so the one simulated failure happens
    // here and drains d before the retry.
    EXPECT_NE(target->GetSystemHandle(), nullptr);
    EXPECT_NE(GetCapturedStderr().find("Unloaded texture 'tex/d'"), std::string::npos);
    manager->ReleaseTexture(target);

    // Four failures in a row use up every retry and end in the panic.
    Velk::GL::SimulateOutOfMemory(4);
    EXPECT_REPORT(manager->GetTexture("tex/j"), Velk::Exception::Panic,
                  "Failed to create Direct3D texture: not enough memory");
    // The simulation is reset so that later allocations succeed.
    Velk::GL::SimulateOutOfMemory(0);
}

TEST_F(TextureManagerTest, CollectingRecordsEachLoadedKeyOnce)
{
    // While collecting, each key loaded from a file is recorded once, in the order it was first
    // loaded.
    manager->SetCollectingPreloadingTextures(true);
    // b appears twice, tex/none has no file and #c is a render target, so only b and a are
    // recorded.
    LoadUnreferenced({"tex/b", "tex/a", "tex/b", "tex/none", "#c"});
    manager->Drain(100);
    // Loading b again after the drain adds no second entry.
    LoadUnreferenced({"tex/b"});
    EXPECT_EQ(manager->GetPreloadingList(), (std::vector<std::string>{"tex/b", "tex/a"}));
}

TEST_F(TextureManagerTest, PreloadingDecodesTheListOnTheWorkerThread)
{
    const std::string list = "preload.txt";
    // tex/missing has no file, and tex/b is cached and held before preloading starts.
    Velk::SaveStringToFile(list, "tex/a\ntex/b\ntex/missing\ntex/c\ntex/d\n");
    ManagedTexture* cachedAlready = Get("tex/b");
    ASSERT_TRUE(manager->LoadPreloadingListFromFile(list));
    // Reading the list starts no work, so progress is 0 until StartPreloading.
    EXPECT_EQ(manager->GetPreloadingPercent(), 0);

    CaptureStderr();
    // A delay of 0 lets work start on the first update.
    manager->StartPreloading(0);
    std::vector<int> progress;
    // Each update advances 16 ms and the sleep gives the worker time to run; the limit of 5000
    // frames keeps the wait bounded.
    for (int frame = 0; frame < 5000 && manager->GetPreloadingPercent() < 100; ++frame)
    {
        manager->UpdatePreloading(16);
        progress.push_back(manager->GetPreloadingPercent());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string output = GetCapturedStderr();
    ASSERT_EQ(manager->GetPreloadingPercent(), 100);
    // Progress reported frame by frame never goes backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // Reaching 100 percent does not count as stopped; StopPreloading at the end of the test does.
    EXPECT_FALSE(manager->IsPreloadingStopped());

    for (const char* key : {"tex/a", "tex/c", "tex/d"})
    {
        EXPECT_NE(output.find("Preloaded texture '" + std::string(key) + "'"), std::string::npos)
            << key;
        ASSERT_TRUE(Cached(key)) << key;
        // Preloaded textures are cached without a reference.
        EXPECT_EQ(manager->FindTexture(key)->GetReferenceCount(), 0) << key;
    }
    // b was already cached, so it is not preloaded again.
    EXPECT_EQ(output.find("Preloaded texture 'tex/b'"), std::string::npos);
    EXPECT_FALSE(Cached("tex/missing"));
    // Preloaded textures keep their attributes and draw like loaded ones.
    ManagedTexture* a = Get("tex/a");
    EXPECT_TRUE(dynamic_cast<Velk::PlainTexture&>(a->GetTexture()).HasPixelAccess());
    const Image drawn =
        RenderFrame(BLACK,
                    [&]
                    {
                        // ONE and ZERO blending write the source colour unchanged, so the drawn
                        // pixel can be compared with GetPixel once its alpha is forced to 0xFF.
                        gRenderer->SetBlendFactors(Velk::BLEND_FACTOR_ONE, Velk::BLEND_FACTOR_ZERO);
                        DrawWhole(a, 0, 0);
                    });
    EXPECT_PIXEL_NEAR(drawn, 5, 5, a->GetPixel(5, 5) | 0xFF000000, 0);
    manager->ReleaseTexture(a);
    manager->ReleaseTexture(cachedAlready);

    manager->StopPreloading();
    EXPECT_TRUE(manager->IsPreloadingStopped());
}

TEST_F(TextureManagerTest, PreloadingWaitsForItsDelay)
{
    const std::string list = "preload.txt";
    Velk::SaveStringToFile(list, "tex/a\n");
    ASSERT_TRUE(manager->LoadPreloadingListFromFile(list));
    // 20 updates of 16 ms add up to 320 ms, well short of the 1000 ms delay, so no work starts.
    manager->StartPreloading(1000);
    for (int frame = 0; frame < 20; ++frame)
    {
        manager->UpdatePreloading(16);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(manager->IsPreloadingStopped());
    EXPECT_FALSE(Cached("tex/a"));
}

TEST_F(TextureManagerTest, DestroyingTheManagerWhileATextureIsReferencedIsAPanic)
{
    ManagedTexture* held = Get("tex/a");
    LoadUnreferenced({"tex/b"});
    // This reference to the stub is never released, yet the stub is still unloaded on destruction.
    Get("");
    CaptureStderr();
    try
    {
        TextureManager::DestroyInstance();
        ADD_FAILURE() << "no panic";
    }
    catch (const Velk::Exception::Panic& panic)
    {
        EXPECT_NE(std::string(panic.what())
                      .find("TextureManager::~TextureManager() failed - some "
                            "of textures are still referenced"),
                  std::string::npos);
    }
    const std::string output = GetCapturedStderr();
    // The stub and the unreferenced texture went first.
    EXPECT_NE(output.find("Unloaded texture '<stub>'"), std::string::npos);
    EXPECT_NE(output.find("Unloaded texture 'tex/b'"), std::string::npos);
    // Even after the panic, no instance remains.
    EXPECT_FALSE(TextureManager::IsAlive());
    CaptureStderr();
    // held outlived its manager, so it is deleted directly.
    delete held;
    GetCapturedStderr();
    // A new instance is created so TearDown has one to destroy.
    manager = TextureManager::GetInstance();
}

} // namespace
