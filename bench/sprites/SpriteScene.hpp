// The sprites benchmark's scene, shared by sprites_scene (which writes it as
// the VelkBox game's scene file), sprites_limit (which draws its first frame)
// and (as the same arithmetic in Lua) love/main.lua: a 1280 x 720 window, sprites
// whose position is keyed at frames 0, 20, 40, 60 and 80 (the last key equal
// to the first), whose rotation turns linearly from frame 0 to 80 and whose
// colour and alpha go to a second value at frame 40 and back at 80; the
// timeline loops at frame 80. Each frame advances 16 ms. The values come
// from one 32-bit linear congruential sequence, so both engines animate
// exactly the same sprites.
#pragma once

#include <cstdint>

namespace SpriteScene
{

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr int FRAME_MS = 16;
constexpr int KEY_SPACING = 20;
constexpr int POSITION_KEYS = 5;
constexpr int LOOP_FRAMES = 80;
constexpr uint32_t SEED = 12345;
constexpr uint32_t BACKGROUND = 0xFF1A1A26;

class Random
{
public:
    explicit Random(uint32_t seed) : state(seed) {}
    // 0 <= value < 1.
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 16777216.0f;
    }

private:
    uint32_t state;
};

struct Sprite
{
    float x[POSITION_KEYS];
    float y[POSITION_KEYS];
    // Degrees at frames 0 and 80.
    float rotation[2];
    // 0xAARRGGBB at frames 0 (and 80) and 40.
    uint32_t color[2];
};

inline uint32_t MakeColor(Random& random)
{
    auto channel = [&](float low)
    { return uint32_t((low + (1.0f - low) * random.Next()) * 255.0f); };
    const uint32_t r = channel(0.3f);
    const uint32_t g = channel(0.3f);
    const uint32_t b = channel(0.3f);
    const uint32_t a = channel(0.5f);
    return a << 24 | r << 16 | g << 8 | b;
}

inline Sprite MakeSprite(Random& random)
{
    Sprite sprite;
    for (int k = 0; k < POSITION_KEYS - 1; ++k)
    {
        sprite.x[k] = random.Next() * WIDTH;
        sprite.y[k] = random.Next() * HEIGHT;
    }
    sprite.x[POSITION_KEYS - 1] = sprite.x[0];
    sprite.y[POSITION_KEYS - 1] = sprite.y[0];
    sprite.rotation[0] = random.Next() * 360.0f;
    sprite.rotation[1] = sprite.rotation[0] + (random.Next() - 0.5f) * 720.0f;
    sprite.color[0] = MakeColor(random);
    sprite.color[1] = MakeColor(random);
    return sprite;
}

} // namespace SpriteScene
