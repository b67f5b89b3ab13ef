// Updating an actor tree.
//
// A root holds groups; each group plays a looping timeline (two markers,
// the second going back to the first) and holds sprites that each carry a
// float animator with three linear keys. One frame is the main loop's
// SafeUpdate(16) on the root followed by Sweep: every group advances its
// clock and applies its sprites' animators, and every actor is updated.
// The baseline is a plain tree of structs doing the same work by hand: a
// virtual update per node, a clock per group that wraps at the loop's end,
// and the same keys evaluated from plain arrays into a member. Printed: the
// nanoseconds per actor per frame of both and their ratio (above 1: the
// actor tree is slower), from one run of 100 frames after a warm-up frame.
//
// Usage: actor_bench [ACTOR_COUNT]
#include "platform/posix/PosixPlatform.hpp"
#include "scene/Actor.hpp"
#include "scene/TypedAnimator.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Bench
{

using namespace Velk;

class Sprite : public AnimableClass<Sprite, Actor>
{
public:
    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }

    static void RegisterMembers(ClassInfo& info)
    {
        info.AddProperty("Alpha", &Sprite::GetAlpha, &Sprite::SetAlpha);
        info.DeclareAnimatable("Alpha", &FloatAnimator::GetStaticClassInfo());
    }

    float alpha = 0.0f;
};

} // namespace Bench

VELK_DECLARE_CLASS(Bench::Sprite);
VELK_DEFINE_CLASS(Bench::Sprite, "Bench::Sprite", &Bench::Sprite::RegisterMembers);

namespace
{

using namespace Velk;
using Bench::Sprite;
using Clock = std::chrono::steady_clock;

constexpr int kSpritesPerGroup = 99;
constexpr int kKeys = 3;
constexpr int kFrames[kKeys] = {0, 10, 20};
constexpr float kValues[kKeys] = {0.0f, 1.0f, 0.5f};
// The timeline runs frames 0..24, then goes back to frame 0.
constexpr int kLoopFrame = 24;
constexpr int kFramesMeasured = 100;
constexpr int kDelta = 16;

std::unique_ptr<Actor> BuildActorTree(int groups)
{
    auto root = std::make_unique<Actor>();
    root->SetCompound(true);
    for (int g = 0; g < groups; ++g)
    {
        auto* group = new Actor;
        group->SetCompound(true);
        root->actors.Append(group);
        auto* start = new Marker;
        start->SetName("start");
        group->markers.Append(start);
        auto* loop = new Marker;
        loop->SetFrame(kLoopFrame);
        loop->SetCommand(MARKER_GOTO);
        loop->SetOtherMarkerName("start");
        group->markers.Append(loop);
        for (int s = 0; s < kSpritesPerGroup; ++s)
        {
            auto* sprite = new Sprite;
            group->actors.Append(sprite);
            auto* alpha = static_cast<FloatAnimator*>(sprite->animators.Create("Alpha"));
            for (int k = 0; k < kKeys; ++k)
                alpha->GetTypedKeySequence().SetKey(kFrames[k], 0, kValues[k] + s * 0.001f);
        }
        // Groups start at different points of the loop.
        group->PlayAnimation(g % kLoopFrame);
    }
    return root;
}

// The same work without the engine's classes.
struct PlainNode
{
    virtual ~PlainNode() = default;
    virtual void Update(int delta) = 0;
};

struct PlainSprite : PlainNode
{
    float values[kKeys];
    float alpha = 0.0f;

    void Update(int) override {}

    void Apply(int time)
    {
        const float frame = float(time * 20) * 0.001f;
        const int* after = std::upper_bound(kFrames, kFrames + kKeys, int(frame));
        const int k = int(after - kFrames) - 1;
        if (k >= kKeys - 1)
        {
            alpha = values[kKeys - 1];
            return;
        }
        const float t = (frame - kFrames[k]) / float(kFrames[k + 1] - kFrames[k]);
        alpha = values[k] * (1.0f - t) + values[k + 1] * t;
    }
};

struct PlainGroup : PlainNode
{
    int time = 0;
    std::vector<std::unique_ptr<PlainSprite>> sprites;

    void Update(int delta) override
    {
        time += delta;
        if (time * 20 / 1000 >= kLoopFrame)
            time = 0;
        for (auto& sprite : sprites)
            sprite->Apply(time);
        for (auto it = sprites.rbegin(); it != sprites.rend(); ++it)
            (*it)->Update(delta);
    }
};

struct PlainRoot : PlainNode
{
    std::vector<std::unique_ptr<PlainGroup>> groups;

    void Update(int delta) override
    {
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            (*it)->Update(delta);
    }
};

std::unique_ptr<PlainRoot> BuildPlainTree(int groups)
{
    auto root = std::make_unique<PlainRoot>();
    for (int g = 0; g < groups; ++g)
    {
        auto group = std::make_unique<PlainGroup>();
        group->time = (g % kLoopFrame) * 50;
        for (int s = 0; s < kSpritesPerGroup; ++s)
        {
            auto sprite = std::make_unique<PlainSprite>();
            for (int k = 0; k < kKeys; ++k)
                sprite->values[k] = kValues[k] + s * 0.001f;
            group->sprites.push_back(std::move(sprite));
        }
        root->groups.push_back(std::move(group));
    }
    return root;
}

template <class Frame>
double NanosecondsPerActor(int actors, Frame frame)
{
    frame();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFramesMeasured; ++i)
        frame();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds * 1e9 / (double(kFramesMeasured) * actors);
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Posix::InstallPlatform();
    const int requested = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (requested <= kSpritesPerGroup)
    {
        std::fprintf(stderr, "usage: actor_bench [ACTOR_COUNT > %d]\n", kSpritesPerGroup);
        return 1;
    }
    const int groups = requested / (kSpritesPerGroup + 1);
    const int actors = 1 + groups * (kSpritesPerGroup + 1);

    std::unique_ptr<Actor> tree = BuildActorTree(groups);
    std::unique_ptr<PlainRoot> plain = BuildPlainTree(groups);

    const double actorTime = NanosecondsPerActor(actors,
                                                 [&]
                                                 {
                                                     tree->SafeUpdate(kDelta);
                                                     tree->Sweep();
                                                 });
    const double plainTime = NanosecondsPerActor(actors, [&] { plain->Update(kDelta); });

    // Keep both results observable.
    const auto* firstSprite =
        static_cast<const Sprite*>(tree->actors.GetItem(0)->actors.GetItem(0));
    std::printf("%d actors (%d groups of 1 + %d animated sprites), %d ms per frame\n", actors,
                groups, kSpritesPerGroup, kDelta);
    std::printf("actor tree %6.2f ns, plain tree %5.2f ns per actor per frame: ratio %.1f"
                " (alpha %.3f / %.3f)\n",
                actorTime, plainTime, actorTime / plainTime, firstSprite->alpha,
                plain->groups[0]->sprites[0]->alpha);
    return 0;
}
