// How fast scenes load: reads a generated archive of 100,000 objects (about
// 10 MB) with the engine's text archive reader, and loads and runs the same
// data written as Lua table constructors with Lua 5.1's own parser, in the
// same run. Prints both times and their ratio (below 1: the archive reader
// is faster).
#include "core/Color.hpp"
#include "core/Vector2.hpp"
#include "files/MemoryStream.hpp"
#include "objects/ITextArchive.hpp"
#include "objects/ObjectCollection.hpp"
#include "objects/RTTIClass.hpp"
#include "platform/posix/PosixPlatform.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

namespace Bench
{

// A sprite-like object with the value kinds scenes are made of.
class Sprite : public Velk::RTTIClass<Sprite, Velk::Object>
{
public:
    // The setters are what give each property its value, and the registration below ties them to
    // names; the generated archive text uses those same names as keys inside each object's block.
    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    const Velk::Vector2& GetPosition() const { return position; }
    void SetPosition(const Velk::Vector2& value) { position = value; }
    float GetRotation() const { return rotation; }
    void SetRotation(float value) { rotation = value; }
    Velk::Color GetColor() const { return color; }
    void SetColor(Velk::Color value) { color = value; }
    bool GetVisible() const { return visible; }
    void SetVisible(bool value) { visible = value; }
    int GetLayer() const { return layer; }
    void SetLayer(int value) { layer = value; }

    static void RegisterMembers(Velk::ClassInfo& info)
    {
        info.AddProperty("Name", &Sprite::GetName, &Sprite::SetName);
        info.AddProperty("Position", &Sprite::GetPosition, &Sprite::SetPosition);
        info.AddProperty("Rotation", &Sprite::GetRotation, &Sprite::SetRotation);
        info.AddProperty("Color", &Sprite::GetColor, &Sprite::SetColor);
        info.AddProperty("Visible", &Sprite::GetVisible, &Sprite::SetVisible);
        info.AddProperty("Layer", &Sprite::GetLayer, &Sprite::SetLayer);
        // The archive's "Children [ ... ]" list is read into this collection, and main counts the
        // sprites through its GetCount.
        info.AddCollection("Children", &Sprite::children);
    }

    std::string name;
    Velk::Vector2 position;
    float rotation = 0.0f;
    Velk::Color color;
    bool visible = true;
    int layer = 0;
    Velk::ObjectCollection children;
};

} // namespace Bench

// The class is registered under "Bench::Sprite", the same string that opens each object in the
// generated archive text, so that string is what names the class to create.
VELK_DEFINE_CLASS(Bench::Sprite, "Bench::Sprite", &Bench::Sprite::RegisterMembers);

namespace
{

constexpr int kObjects = 100000;

// The same scene twice: as a text archive and as a Lua chunk.
void Generate(std::string& archive, std::string& lua)
{
    // The root's header here stays open until the closing lines after the loop, so every sprite
    // line lands inside its Children list or its children table.
    archive = "\"Bench::Sprite\" {\n\tName \"root\"\n\tChildren [\n";
    lua = "return { name = \"root\", children = {\n";
    char line[512];
    for (int i = 0; i < kObjects; ++i)
    {
        // x cycles through 1280 columns and y climbs 3.5 per full row; for example, i = 1281 gives
        // x = 1.25 and y = 3.5.
        const float x = float(i % 1280) + 0.25f, y = float(i / 1280) * 3.5f;
        const float rotation = float(i % 360) - 0.5f;
        // i becomes unsigned and the product wraps modulo 2^32, and the shift by 8 leaves at most
        // 24 bits, so the OR keeps the top byte at 0xFF.
        const unsigned color = 0xFF000000u | unsigned(i * 2654435761u >> 8);
        // Both texts are printed from the same values, so they describe one scene; every seventh
        // sprite (i % 7 == 0) is written invisible.
        std::snprintf(line, sizeof line,
                      "\t\t\"Bench::Sprite\" {\n\t\t\tName \"sprite_%d\"\n\t\t\tPosition [ %0.5f "
                      "%0.5f ]\n\t\t\tRotation %0.5f\n\t\t\tColor 0x%08X\n\t\t\tVisible %s\n"
                      "\t\t\tLayer %d\n\t\t}\n",
                      i, x, y, rotation, color, i % 7 ? "true" : "false", i % 16);
        archive += line;
        std::snprintf(line, sizeof line,
                      "\t{ class = \"Bench::Sprite\", name = \"sprite_%d\", position = { %0.5f, "
                      "%0.5f }, rotation = %0.5f, color = 0x%08X, visible = %s, layer = %d },\n",
                      i, x, y, rotation, color, i % 7 ? "true" : "false", i % 16);
        lua += line;
    }
    archive += "\t]\n}\n";
    lua += "} }\n";
}

template <class Work>
double BestMilliseconds(int runs, Work work)
{
    // Only the fastest of the runs is kept, and the huge starting value makes the first run's time
    // replace it.
    double best = 1e300;
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

} // namespace

int main()
{
    Velk::Posix::InstallPlatform();
    std::string archiveText, luaText;
    Generate(archiveText, luaText);

    int objects = 0;
    const double archiveMs = BestMilliseconds(
        3,
        [&]
        {
            // A fresh stream and archive are built on every run so that reading starts from the
            // first byte, and the tree is freed as the lambda ends, so its deletion is timed too.
            Velk::MemoryStream stream(archiveText.data(), static_cast<int>(archiveText.size()), 0);
            Velk::ITextArchive archive(stream, "scene");
            std::unique_ptr<Velk::Object> scene(Velk::ReadObjectFromArchive(archive));
            // The cast holds because the archive's root object is a Bench::Sprite, and the 1
            // counts that root.
            objects = 1 + static_cast<Bench::Sprite*>(scene.get())->children.GetCount();
        });

    size_t tableEntries = 0;
    const double luaMs = BestMilliseconds(
        3,
        [&]
        {
            // Each run uses a new Lua state, so parsing, running and closing are all timed.
            lua_State* state = luaL_newstate();
            if (luaL_loadbuffer(state, luaText.data(), luaText.size(), "scene") != 0 ||
                lua_pcall(state, 0, 1, 0) != 0)
                std::fprintf(stderr, "lua: %s\n", lua_tostring(state, -1));
            // lua_pcall asked for one result, which leaves the returned table on top of the stack;
            // its children field is pushed, and lua_objlen gives the length of that field's array
            // part, one entry per sprite table.
            lua_getfield(state, -1, "children");
            tableEntries = lua_objlen(state, -1);
            lua_close(state);
        });

    std::printf("scene of %d objects: archive %.1f MB, Lua chunk %.1f MB\n", objects,
                archiveText.size() / 1e6, luaText.size() / 1e6);
    std::printf("  text archive reader   %8.1f ms  (%d objects)\n", archiveMs, objects);
    std::printf("  Lua 5.1 load and run  %8.1f ms  (%zu tables)\n", luaMs, tableEntries);
    std::printf("  archive / Lua         %8.2f\n", archiveMs / luaMs);
    return 0;
}
