// The texture cache: textures shared by key and counted by reference, kept
// within a memory budget by unloading the least recently drawn unreferenced
// ones, a checkerboard stub for images that are missing, and textures listed
// for preloading decoded on a worker thread ahead of their first use.
//
// Keys (MakeTextureKey): an image's path without its extension, in lower
// case, so "textures/Button.png" and "textures/button.dds" share one
// texture; keys "#a".."#d" are render targets of 256, 256, 512 and 1024
// pixels square; the empty key is the stub. The image file for a key is the
// first of key + ".dds", ".pvr", ".png" that exists.
//
// Lifetime: the application creates the manager (GetInstance) once its
// renderer exists and destroys it (DestroyInstance) before the renderer shuts
// down, because unloading a texture deletes its device texture. Destroying it
// while a texture is still referenced (by a user or bound in the renderer) is
// a panic. Everything runs on the main thread but the preloading thread,
// which only reads and decodes files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Velk
{

class ManagedTexture;
class ManagedTextureList;
class PlainTexture;
class Texture;
class TexturePreloadingThread;

// "" for "", the whole path in lower case for "#...", else the path without
// its extension in lower case.
std::string MakeTextureKey(const std::string& path);

class TextureManager
{
public:
    static constexpr int BUCKET_COUNT = 2048;
    static constexpr uint32_t DEFAULT_MEMORY_LIMIT = 268435456;
    static constexpr const char* STUB_KEY = "<stub>";

    // Creates the manager on first use; after its destruction at exit, an
    // assertion failure.
    static TextureManager* GetInstance();
    static bool IsAlive();
    // Destroys the manager now (see the panics of the destructor); the next
    // GetInstance makes a new one. Nothing when there is none. Exit destroys
    // a manager still alive in the reverse order of the services' creation.
    static void DestroyInstance();

    // A panic (thrown when no fatal hook ends the process) when a texture is
    // still referenced.
    ~TextureManager() noexcept(false);
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // The texture for a key with one more reference: cached, a new render
    // target, or loaded from its image file (a warning and the stub when
    // there is none). Loading inside a renderer frame is an assertion failure
    // outside the editor.
    ManagedTexture* GetTexture(const std::string& key);
    // One more reference to a texture already held.
    void AddTextureReference(ManagedTexture* texture);
    // One reference less; below zero is a panic. An unreferenced texture
    // stays cached until drained.
    void ReleaseTexture(ManagedTexture* texture);

    // Unloads up to `percent` % (at least one) of the cached textures,
    // least recently drawn first, skipping referenced ones. True when any
    // was unloaded.
    bool Drain(int percent);

    uint32_t GetMemoryLimit() const { return memoryLimit; }
    void SetMemoryLimit(uint32_t bytes) { memoryLimit = bytes; }
    // Sum of GetMemorySize over the cache.
    uint32_t CalcMemoryUsage() const;
    // Cached textures, the stub included once made.
    int GetNumTextures() const;

    // While on, every texture loaded from a file adds its key to the
    // preloading list.
    bool IsCollectingPreloadingTextures() const { return collectingPreloadingTextures; }
    void SetCollectingPreloadingTextures(bool collecting)
    {
        collectingPreloadingTextures = collecting;
    }
    // One key per line, only keys whose image file exists.
    void SavePreloadingListToFile(const std::string& path);
    // Replaces the list with the file's lines; false (and an empty list)
    // when the file does not exist.
    bool LoadPreloadingListFromFile(const std::string& path);
    const std::vector<std::string>& GetPreloadingList() const { return preloadingList; }

    // Preloading runs through the list after `delay` milliseconds of
    // UpdatePreloading.
    void StartPreloading(int delay);
    void StopPreloading();
    bool IsPreloadingStopped() const { return !preloading; }
    // Position in the list x 100 / its length; 100 for an empty list.
    int GetPreloadingPercent() const;
    // Once per frame with the frame's milliseconds: counts the delay down,
    // turns the image the thread has decoded into a cached texture and gives
    // the thread the next key not yet cached.
    void UpdatePreloading(int milliseconds);

    // The bucket of a key: djb2 over its bytes taken as signed, AND 0x7FF.
    static int GetBucketIndex(const std::string& key);
    // The cached texture of a key, without a reference; null when none.
    ManagedTexture* FindTexture(const std::string& key) const;
    // Least recently drawn first; the stub is not in it.
    const ManagedTextureList& GetRecentlyUsedList() const { return *recentlyUsed; }

private:
    TextureManager();

    ManagedTexture* GetStub();
    // Keeps the budget before a texture is added: drains `percent` % when
    // usage is above 85 % of the limit.
    void KeepBudget(int percent);
    // Enters a new wrapper into the table (and, unless it is the stub, at
    // the front of the list).
    ManagedTexture* Insert(const std::string& key, std::unique_ptr<Texture> texture, bool inList);
    void RemoveFromTable(ManagedTexture* texture);
    // Whether the key's image file was found missing since the bundles last
    // changed.
    bool IsKnownMissing(const std::string& key);

    std::vector<ManagedTexture*> buckets[BUCKET_COUNT];
    std::unique_ptr<ManagedTextureList> recentlyUsed;
    ManagedTexture* stub = nullptr;
    uint32_t memoryLimit = DEFAULT_MEMORY_LIMIT;

    bool collectingPreloadingTextures = false;
    std::vector<std::string> preloadingList;
    int preloadingCountdown = -1;
    bool preloading = false;
    size_t preloadingIndex = 0;
    // The key last handed to the thread.
    std::string requestedKey;
    std::unique_ptr<TexturePreloadingThread> preloadingThread;
    // Keys without an image file: an image drawn every frame looks for its
    // file (and warns) once, not once a frame.
    std::unordered_set<std::string> missingKeys;
    uint32_t missingKeysMountChanges = 0;
};

} // namespace Velk
