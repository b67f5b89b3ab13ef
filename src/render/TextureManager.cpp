/*
 * Keeps the texture cache as a 2048-bucket hash table of ManagedTexture wrappers, plus a
 * recently-used list that Drain walks from the back. GetTexture resolves a key to the stub, a
 * cached entry, a new render target or a file loaded through PlainTexture, and returns each with
 * one added reference. It checks the memory budget before any new entry enters the table. The
 * singleton lives behind plain static state with an exit hook. Destruction stops the preloading
 * thread, drops the stub and drains the rest, panicking if anything is still referenced.
 * UpdatePreloading hands list keys to the worker one at a time and caches what it returns.
 */
#include "render/TextureManager.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/Platform.hpp"
#include "core/StringUtils.hpp"
#include "core/Studio.hpp"
#include "files/BundleSystem.hpp"
#include "files/DataUtils.hpp"
#include "files/FileConstants.hpp"
#include "files/FileStream.hpp"
#include "files/PathUtils.hpp"
#include "objects/FileAttributes.hpp"
#include "render/ImageDecoders.hpp"
#include "render/ManagedTexture.hpp"
#include "render/MemoryTexture.hpp"
#include "render/PlainTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/TexturePreloadingThread.hpp"

#include <algorithm>
#include <cstdlib>

namespace Velk
{

namespace
{

// Percent of the recently-used list drained when a texture is about to be added from GetTexture;
// preloading drains less, at 20 %.
constexpr int BUDGET_DRAIN_BEFORE_LOAD = 30;
constexpr int BUDGET_DRAIN_WHILE_PRELOADING = 20;
// 128 / 8 gives 16 squares along each side of the stub checkerboard.
constexpr int STUB_SIZE = 128;
constexpr int STUB_SQUARE = 8;

// Plain data, so that it outlives every exit-time destructor that may still
// ask for the manager.
struct InstanceState
{
    // Set only after construction has finished, so a re-entrant lookup during construction sees
    // null plus underConstruction.
    TextureManager* instance = nullptr;
    bool underConstruction = false;
    // Kept apart from instance so that a manager destroyed and created again never registers a
    // second exit hook.
    bool exitHookRegistered = false;
    bool destroyedAtExit = false;
};

InstanceState& State()
{
    static InstanceState state;
    return state;
}

void DestroyAtExit()
{
    // Flagged before destruction, so any GetInstance from a later exit-time destructor reports an
    // assertion instead of quietly building a new manager.
    State().destroyedAtExit = true;
    TextureManager::DestroyInstance();
}

std::string ToLowerAscii(std::string text)
{
    // Only A..Z are changed; every other byte, including non-ASCII, is kept as it is, so keys
    // compare byte for byte.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The checkerboard shown for missing images: 8 x 8 squares, reddish where
// the row's and column's square parities differ, white elsewhere.
std::unique_ptr<PlainTexture> MakeStubTexture()
{
    MemoryTexture image(STUB_SIZE, STUB_SIZE, TEXTURE_FORMAT_RGB888, 1);
    uint8_t* pixels = image.GetLevelData(0);
    const int stride = image.GetRowStride();
    for (int y = 0; y < STUB_SIZE; ++y)
        for (int x = 0; x < STUB_SIZE; ++x)
        {
            // Rows start at the texture's row stride, so any padding is skipped; x * 3 steps one
            // 3-byte RGB888 pixel.
            uint8_t* pixel = pixels + y * stride + x * 3;
            // For example, pixel (x 10, y 3) is in square column 1 and square row 0; the parities
            // differ, so it gets bytes 255, 51, 51.
            const bool odd = ((y / STUB_SQUARE) & 1) != ((x / STUB_SQUARE) & 1);
            pixel[0] = 255;
            pixel[1] = odd ? 51 : 255;
            pixel[2] = odd ? 51 : 255;
        }
    auto texture = PlainTexture::Create();
    texture->Assign(image, 0);
    return texture;
}

// The side of a render-target key "#a".."#d", 0 for any other key.
int GetRenderTargetSize(const std::string& key)
{
    // For example, "#c" gives 512, while "#e", "#ab" and "c" all give 0 and so go down the
    // image-file path.
    if (key.size() != 2 || key[0] != '#')
        return 0;
    switch (key[1])
    {
    case 'a':
    case 'b':
        return 256;
    case 'c':
        return 512;
    case 'd':
        return 1024;
    default:
        return 0;
    }
}

} // namespace

std::string MakeTextureKey(const std::string& path)
{
    if (path.empty())
        return std::string();
    // Render-target keys keep everything after the '#', so "#C" becomes "#c"; file paths lose
    // their extension, so two extensions of one image share a key.
    if (path[0] == '#')
        return ToLowerAscii(path);
    return ToLowerAscii(ExtractPathWithoutExtension(path));
}

TextureManager* TextureManager::GetInstance()
{
    InstanceState& state = State();
    if (state.instance)
        return state.instance;
    if (state.destroyedAtExit)
        ReportAssertion(__FILE__, __LINE__,
                        "Trying to access Velk::TextureManager singleton but it was already "
                        "destructed");
    if (state.underConstruction)
        ReportAssertion(__FILE__, __LINE__,
                        "Trying to access Velk::TextureManager singleton during its construction");
    // Registered with the first instance, so that exit destroys the manager
    // in its place among the other services.
    if (!state.exitHookRegistered)
    {
        std::atexit(&DestroyAtExit);
        state.exitHookRegistered = true;
    }
    // The flag brackets the new so that a GetInstance reached from inside the constructor reports
    // an assertion rather than starting a second construction.
    state.underConstruction = true;
    auto* instance = new TextureManager();
    state.underConstruction = false;
    state.instance = instance;
    return instance;
}

bool TextureManager::IsAlive()
{
    return State().instance != nullptr;
}

void TextureManager::DestroyInstance()
{
    // Out of reach first: the destructor may panic, and a manager half
    // destroyed must not be found. A plain delete lets the panic reach the
    // caller.
    TextureManager* instance = State().instance;
    State().instance = nullptr;
    delete instance;
}

TextureManager::TextureManager()
    : recentlyUsed(std::make_unique<ManagedTextureList>()),
      preloadingThread(std::make_unique<TexturePreloadingThread>())
{
    // The worker is only resumed once the manager owns it; requests come later, from
    // UpdatePreloading.
    preloadingThread->Resume();
}

TextureManager::~TextureManager() noexcept(false)
{
    preloadingThread->RequestExit();
    // Polls every 10 ms until the worker has finished its current load or no thread exists, so no
    // decode is still running while the cache is torn down.
    while (!preloadingThread->IsIdle() && preloadingThread->IsCreated())
        Platform::Sleep(10);

    if (stub)
    {
        // The stub is in the table but not in the recently-used list, so Drain would never reach
        // it, and the manager's own reference would keep it anyway; it is dropped here by hand.
        RemoveFromTable(stub);
        stub->ReleaseReference();
        delete stub;
        stub = nullptr;
    }
    // Drain(100) asks for every listed entry, so every unreferenced texture goes; whatever is left
    // in the table is still referenced, which is the panic below.
    Drain(100);
    if (GetNumTextures() != 0)
        VELK_PANIC(
            "TextureManager::~TextureManager() failed - some of textures are still referenced");
    // Reset only after the drain, so the worker's destructor joins a thread that is already told
    // to exit.
    preloadingThread.reset();
}

int TextureManager::GetBucketIndex(const std::string& key)
{
    uint32_t hash = 5381;
    for (char c : key)
        hash = hash * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
    // BUCKET_COUNT is a power of two, so the mask equals a modulo.
    return static_cast<int>(hash & (BUCKET_COUNT - 1));
}

ManagedTexture* TextureManager::FindTexture(const std::string& key) const
{
    // Exact, case-sensitive comparison, so callers pass keys already built by MakeTextureKey.
    for (ManagedTexture* texture : buckets[GetBucketIndex(key)])
        if (texture->GetKey() == key)
            return texture;
    return nullptr;
}

ManagedTexture* TextureManager::GetStub()
{
    if (!stub)
    {
        // Inserted with inList false, so it is in the table and counted by CalcMemoryUsage, but
        // Drain never sees it.
        stub = Insert(STUB_KEY, MakeStubTexture(), false);
        // The manager's own reference: the stub is never unloaded.
        stub->AddReference();
    }
    return stub;
}

ManagedTexture* TextureManager::Insert(const std::string& key, std::unique_ptr<Texture> texture,
                                       bool inList)
{
    // Insert does not check for an existing entry; GetTexture and UpdatePreloading both call
    // FindTexture first, so a key is never entered twice.
    auto* managed = new ManagedTexture(key, std::move(texture));
    if (inList)
        recentlyUsed->PushFront(managed);
    buckets[GetBucketIndex(key)].push_back(managed);
    return managed;
}

void TextureManager::RemoveFromTable(ManagedTexture* texture)
{
    std::vector<ManagedTexture*>& bucket = buckets[GetBucketIndex(texture->GetKey())];
    // Only the table entry goes; the caller deletes the wrapper afterwards.
    bucket.erase(std::remove(bucket.begin(), bucket.end(), texture), bucket.end());
}

bool TextureManager::IsKnownMissing(const std::string& key)
{
    const uint32_t changes = BundleSystem::GetInstance()->GetMountChanges();
    // A changed mount count means bundles were added or removed, so every remembered miss is
    // forgotten and searched for again.
    if (changes != missingKeysMountChanges)
    {
        missingKeys.clear();
        missingKeysMountChanges = changes;
    }
    return missingKeys.count(key) != 0;
}

void TextureManager::KeepBudget(int percent)
{
    // The comparison is done in double; with the default limit of 268435456 bytes, draining starts
    // above 228170137.6 bytes. One pass runs, and usage may still be over afterwards.
    if (CalcMemoryUsage() > 0.85 * memoryLimit)
        Drain(percent);
}

ManagedTexture* TextureManager::GetTexture(const std::string& key)
{
    if (key.empty())
    {
        ManagedTexture* texture = GetStub();
        texture->AddReference();
        return texture;
    }
    if (ManagedTexture* texture = FindTexture(key))
    {
        texture->AddReference();
        return texture;
    }

    std::unique_ptr<Texture> texture;
    // A non-zero size means a render-target key; those are never looked up as files or added to
    // the preloading list.
    if (const int size = GetRenderTargetSize(key))
    {
        KeepBudget(BUDGET_DRAIN_BEFORE_LOAD);
        texture = RenderTargetTexture::Create(size, size);
    }
    else
    {
        VELK_ASSERT(!PlatformRenderer::IsInFrame() || IsStudio());
        std::string fileName;
        // A key already known to be missing skips both the file search and the warning.
        const bool known = IsKnownMissing(key);
        if (known || !FindImageFile(key, fileName))
        {
            if (!known)
            {
                DebugWarning(Sprintf("Texture image \"%s\" not found\n", key.c_str()));
                missingKeys.insert(key);
            }
            ManagedTexture* fallback = GetStub();
            fallback->AddReference();
            return fallback;
        }
        auto plain = PlainTexture::Create();
        LoadPlainTexture(*plain, fileName);
        texture = std::move(plain);
        // The budget is checked after loading but before Insert, so the new texture cannot be
        // drained by its own check.
        KeepBudget(BUDGET_DRAIN_BEFORE_LOAD);
        // The find keeps the list free of duplicates, however often the key is loaded.
        if (collectingPreloadingTextures &&
            std::find(preloadingList.begin(), preloadingList.end(), key) == preloadingList.end())
            preloadingList.push_back(key);
    }
    // Wrappers built here start at the front of the list with the caller's single reference.
    ManagedTexture* managed = Insert(key, std::move(texture), true);
    managed->AddReference();
    return managed;
}

void TextureManager::AddTextureReference(ManagedTexture* texture)
{
    VELK_ASSERT(texture != nullptr);
    texture->AddReference();
}

void TextureManager::ReleaseTexture(ManagedTexture* texture)
{
    VELK_ASSERT(texture != nullptr);
    // Reaching zero references does not unload the texture; it stays cached until Drain or the
    // destructor removes it.
    texture->ReleaseReference();
}

bool TextureManager::Drain(int percent)
{
    // Integer percent of the list, at least one: 10 entries at 30 % give 3, and 10 at 5 % give 0,
    // raised to 1.
    const int wanted = std::max(1, recentlyUsed->GetCount() * percent / 100);
    int unloaded = 0;
    ManagedTexture* texture = recentlyUsed->GetBack();
    while (texture && unloaded < wanted)
    {
        // The neighbour is read before the delete, because the texture cannot be touched once it
        // is gone.
        ManagedTexture* towardsFront = texture->GetPrevious();
        // Referenced textures are passed over and do not count towards the wanted number, so fewer
        // than wanted may be unloaded.
        if (texture->GetReferenceCount() == 0)
        {
            RemoveFromTable(texture);
            delete texture;
            ++unloaded;
        }
        texture = towardsFront;
    }
    return unloaded > 0;
}

uint32_t TextureManager::CalcMemoryUsage() const
{
    uint32_t usage = 0;
    for (const auto& bucket : buckets)
        for (const ManagedTexture* texture : bucket)
            usage += texture->GetMemorySize();
    return usage;
}

int TextureManager::GetNumTextures() const
{
    size_t count = 0;
    for (const auto& bucket : buckets)
        count += bucket.size();
    return static_cast<int>(count);
}

void TextureManager::SavePreloadingListToFile(const std::string& path)
{
    FileStream stream(path, FILE_CREATE_ALWAYS);
    std::string fileName;
    for (const std::string& key : preloadingList)
        if (FindImageFile(key, fileName))
        {
            const std::string line = key + "\n";
            stream.Write(line.data(), static_cast<int>(line.size()));
        }
}

bool TextureManager::LoadPreloadingListFromFile(const std::string& path)
{
    // Cleared first, so a missing file leaves an empty list.
    preloadingList.clear();
    if (!BundleSystem::GetInstance()->PathExists(path, FIND_FILE))
        return false;
    const std::string text = LoadFileToString(path);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // The empty piece after a final line break is no entry.
        if (end > start)
            preloadingList.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

void TextureManager::StartPreloading(int delay)
{
    // This only arms the countdown; UpdatePreloading turns preloading on once it has run down.
    preloadingCountdown = delay;
}

void TextureManager::StopPreloading()
{
    preloading = false;
    preloadingIndex = 0;
    preloadingCountdown = -1;
    requestedKey.clear();
}

int TextureManager::GetPreloadingPercent() const
{
    if (preloadingList.empty())
        return 100;
    // Integer division: index 3 of 8 gives 37.
    return static_cast<int>(preloadingIndex * 100 / preloadingList.size());
}

void TextureManager::UpdatePreloading(int milliseconds)
{
    if (preloadingCountdown >= 0)
    {
        preloadingCountdown -= milliseconds;
        if (preloadingCountdown - milliseconds < 0)
        {
            preloadingIndex = 0;
            preloading = true;
        }
    }
    // Only one request is in flight at a time. The thread's key and result are read only once it
    // reports idle.
    if (!preloading || preloadingIndex >= preloadingList.size() || !preloadingThread->IsIdle())
        return;

    const std::string& loadedKey = preloadingThread->GetKey();
    const MemoryTexture* image = preloadingThread->GetResult();
    // The image is dropped when the key is already cached, for example because GetTexture loaded
    // it from its file in the meantime.
    if (!loadedKey.empty() && image && !FindTexture(loadedKey))
    {
        KeepBudget(BUDGET_DRAIN_WHILE_PRELOADING);
        auto texture = PlainTexture::Create();
        texture->Assign(*image, GetPlainTextureFlags(loadedKey));
        Insert(loadedKey, std::move(texture), true);
        DebugPrint(Sprintf("Preloaded texture '%s'\n", loadedKey.c_str()));
    }
    // A listed image that does not exist is passed over; asked for again and
    // again it would hold preloading at its entry for good.
    if (!requestedKey.empty() && loadedKey.empty() && preloadingIndex < preloadingList.size() &&
        preloadingList[preloadingIndex] == requestedKey)
        ++preloadingIndex;
    requestedKey.clear();
    // A key that was just cached is now found by FindTexture, so the loop moves past it and hands
    // over the next uncached key.
    while (preloadingIndex < preloadingList.size())
    {
        const std::string& key = preloadingList[preloadingIndex];
        if (!FindTexture(key))
        {
            requestedKey = key;
            preloadingThread->Request(key);
            break;
        }
        ++preloadingIndex;
    }
}

} // namespace Velk
