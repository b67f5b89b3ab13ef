// The texture manager's parts that need no device: keys and their buckets,
// the recently-used list, limits, and the preloading list and its files.
#include "core/Exception.hpp"
#include "files/BundleSystem.hpp"
#include "files/DataUtils.hpp"
#include "render/ManagedTexture.hpp"
#include "render/TextureManager.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using Velk::ManagedTexture;
using Velk::ManagedTextureList;
using Velk::TextureManager;

// Cases show keys lower-cased and ".png", ".dds" and ".PVR" dropped, while a dot in a directory or
// in a name starting with '#' is kept.
TEST(TextureKey, FromPaths)
{
    const struct
    {
        const char* path;
        const char* key;
    } cases[] = {
        {"", ""},
        {"textures/Button.png", "textures/button"},
        {"textures/button.dds", "textures/button"},
        {"Textures/UI/Panel.PVR", "textures/ui/panel"},
        {"Logo", "logo"},
        {"dir.v2/Logo", "dir.v2/logo"},
        {"#C", "#c"},
        {"#Render.Target", "#render.target"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Velk::MakeTextureKey(c.path), c.key) << c.path;
}

TEST(TextureKey, BucketsHashBytesAsSignedValues)
{
    // h = 5381; h = h * 33 + c, AND 0x7FF.
    EXPECT_EQ(TextureManager::GetBucketIndex(""), 5381 & 0x7FF);
    EXPECT_EQ(TextureManager::GetBucketIndex("a"), (5381 * 33 + 'a') & 0x7FF);
    // A byte above 127 counts as negative: 0xC3 is -61.
    EXPECT_EQ(TextureManager::GetBucketIndex("\xC3"), (5381 * 33 - 61) & 0x7FF);
    // Done in unsigned arithmetic so the overflow of the second step wraps instead of being
    // undefined; the mask keeps 11 bits, indexes 0 to 2047.
    const uint32_t twoBytes = (5381u * 33u + uint32_t(-61)) * 33u + uint32_t(-87);
    EXPECT_EQ(TextureManager::GetBucketIndex("\xC3\xA9"), int(twoBytes & 0x7FF));
}

// Stands in for a device texture.
class NoDeviceTexture : public Velk::Texture
{
public:
    // Returns a non-null handle without any device.
    void* GetSystemHandle() override { return this; }
};

std::unique_ptr<ManagedTexture> MakeManaged(const char* key)
{
    return std::make_unique<ManagedTexture>(key, std::make_unique<NoDeviceTexture>());
}

// Walks front to back and back to front; both must give the same keys, which checks the previous
// and next links agree.
std::string Order(const ManagedTextureList& list)
{
    std::string keys;
    for (ManagedTexture* t = list.GetFront(); t; t = t->GetNext())
        keys += t->GetKey();
    std::string backwards;
    for (ManagedTexture* t = list.GetBack(); t; t = t->GetPrevious())
        backwards.insert(0, t->GetKey());
    EXPECT_EQ(keys, backwards);
    return keys;
}

TEST(ManagedTextureList, DrawingMovesATextureToTheFront)
{
    ManagedTextureList list;
    auto a = MakeManaged("a"), b = MakeManaged("b"), c = MakeManaged("c");
    list.PushFront(a.get());
    list.PushFront(b.get());
    list.PushFront(c.get());
    EXPECT_EQ(Order(list), "cba");
    // Asking for the handle counts as drawing and moves the texture to the front.
    a->GetSystemHandle();
    EXPECT_EQ(Order(list), "acb");
    a->GetSystemHandle();
    // A texture already at the front stays put.
    EXPECT_EQ(Order(list), "acb");
    b->GetSystemHandle();
    EXPECT_EQ(Order(list), "bac");
    CaptureStderr();
    // Destroying a texture unlinks it and prints its unload line.
    c.reset(); // leaves the list as it goes
    EXPECT_EQ(GetCapturedStderr(), "Unloaded texture 'c'\n");
    EXPECT_EQ(Order(list), "ba");
    EXPECT_EQ(list.GetCount(), 2);
    // Captured only to keep the remaining unload lines out of the test output.
    CaptureStderr();
    a.reset();
    b.reset();
    GetCapturedStderr();
}

TEST(ManagedTextureList, InsertingATextureTwiceIsAPanic)
{
    ManagedTextureList list, other;
    auto a = MakeManaged("a");
    list.PushFront(a.get());
    CaptureStderr();
    // A texture may be in one list only: reinserting it into the same list or into another panics.
    EXPECT_THROW(list.PushFront(a.get()), Velk::Exception::Panic);
    EXPECT_THROW(other.PushFront(a.get()), Velk::Exception::Panic);
    EXPECT_NE(GetCapturedStderr().find("Item already present in the list"), std::string::npos);
    // Unlinked before reset so the texture leaves no list holding it.
    list.Remove(a.get());
    CaptureStderr();
    a.reset();
    GetCapturedStderr();
}

// A game directory of empty image files, mounted as the only bundle while
// the test runs (paths are of its file space), and a fresh manager (its
// device parts stay unused).
class TextureManagerLists : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the name keeps parallel test runs from sharing a directory.
        root = std::filesystem::temp_directory_path() /
               ("velk-texture-lists-" + std::to_string(::getpid()));
        // Clears anything left behind by an earlier run with the same id.
        std::filesystem::remove_all(root);
        for (const char* name : {"tex/a.png", "tex/b.dds", "tex/c.pvr"})
        {
            std::filesystem::create_directories((root / name).parent_path());
            // The files are empty: only their existence is tested.
            std::ofstream(root / name) << "";
        }
        Velk::BundleSystem::GetInstance()->MountDirectory(root.string());
        // Stderr is captured so anything the manager prints on creation stays out of test output.
        CaptureStderr();
        manager = TextureManager::GetInstance();
        GetCapturedStderr();
    }

    void TearDown() override
    {
        // Destroyed so each test gets a fresh manager.
        TextureManager::DestroyInstance();
        Velk::BundleSystem::GetInstance()->Unmount(root.string());
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
    TextureManager* manager = nullptr;
};

TEST_F(TextureManagerLists, Defaults)
{
    // 268435456 bytes is 256 MiB.
    EXPECT_EQ(manager->GetMemoryLimit(), 268435456u);
    EXPECT_EQ(manager->CalcMemoryUsage(), 0u);
    EXPECT_EQ(manager->GetNumTextures(), 0);
    EXPECT_FALSE(manager->IsCollectingPreloadingTextures());
    EXPECT_TRUE(manager->IsPreloadingStopped());
    // With nothing listed, preloading reads as complete.
    EXPECT_EQ(manager->GetPreloadingPercent(), 100);
    manager->SetMemoryLimit(1000);
    EXPECT_EQ(manager->GetMemoryLimit(), 1000u);
}

TEST_F(TextureManagerLists, SavingKeepsOnlyKeysWhoseImageExists)
{
    const std::string list = "list.txt";
    // The last entry has no line break; tex/missing has no image in the mounted directory.
    Velk::SaveStringToFile(list, "tex/a\ntex/missing\ntex/b\ntex/c");
    ASSERT_TRUE(manager->LoadPreloadingListFromFile(list));
    EXPECT_EQ(manager->GetPreloadingList(),
              (std::vector<std::string>{"tex/a", "tex/missing", "tex/b", "tex/c"}));
    // Four entries, none loaded yet, gives 0 percent.
    EXPECT_EQ(manager->GetPreloadingPercent(), 0);

    const std::string saved = "saved.txt";
    manager->SavePreloadingListToFile(saved);
    // tex/missing is left out, and each saved line ends with a line break.
    EXPECT_EQ(Velk::LoadFileToString(saved), "tex/a\ntex/b\ntex/c\n");
    // Read back, the final line break adds no entry.
    ASSERT_TRUE(manager->LoadPreloadingListFromFile(saved));
    EXPECT_EQ(manager->GetPreloadingList(), (std::vector<std::string>{"tex/a", "tex/b", "tex/c"}));
}

TEST_F(TextureManagerLists, LoadingAMissingListEmptiesTheList)
{
    const std::string list = "list.txt";
    Velk::SaveStringToFile(list, "tex/a\n");
    ASSERT_TRUE(manager->LoadPreloadingListFromFile(list));
    // A failed load still empties the list that was loaded before.
    EXPECT_FALSE(manager->LoadPreloadingListFromFile("none.txt"));
    EXPECT_TRUE(manager->GetPreloadingList().empty());
    EXPECT_EQ(manager->GetPreloadingPercent(), 100);
}

TEST_F(TextureManagerLists, StartingArmsTheCountdownAndStoppingDisarmsIt)
{
    manager->StartPreloading(100);
    // 100 minus 40 leaves 60, more than a frame, so preloading stays stopped.
    manager->UpdatePreloading(40);
    EXPECT_TRUE(manager->IsPreloadingStopped());
    // 20 left: the next frame of 40 would overrun it, so this one starts.
    manager->UpdatePreloading(40);
    EXPECT_FALSE(manager->IsPreloadingStopped());
    manager->StopPreloading();
    EXPECT_TRUE(manager->IsPreloadingStopped());
    // Once stopped, no frame time rearms the countdown.
    manager->UpdatePreloading(1000);
    EXPECT_TRUE(manager->IsPreloadingStopped());
}

} // namespace
