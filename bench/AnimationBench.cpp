// Applying key animators.
//
// 100,000 objects each carry a float animator and a Vector2 animator with
// three linear keys of their own. One pass applies every animator of one
// type once, as a timeline does each frame (ApplyAnimators per object, the
// value found by bisection and set through the property description). The
// baseline is a plain loop over the same objects that evaluates the same
// keys, kept in plain arrays, and writes the members directly. Printed: the
// nanoseconds per animator of both and their ratio (above 1: the animators
// are slower), from one run of 100 passes after a warm-up pass.
//
// Usage: animation_bench [OBJECT_COUNT]
#include "objects/AnimableObject.hpp"
#include "platform/posix/PosixPlatform.hpp"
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

// Two animatable members, one float and one Vector2.
class Particle : public AnimableClass<Particle, AnimableObject>
{
public:
    float GetAlpha() const { return alpha; }
    void SetAlpha(float value) { alpha = value; }
    const Vector2& GetPosition() const { return position; }
    void SetPosition(const Vector2& value) { position = value; }

    static void RegisterMembers(ClassInfo& info)
    {
        info.AddProperty("Alpha", &Particle::GetAlpha, &Particle::SetAlpha);
        info.DeclareAnimatable("Alpha", &FloatAnimator::GetStaticClassInfo());
        info.AddProperty("Position", &Particle::GetPosition, &Particle::SetPosition);
        info.DeclareAnimatable("Position", &Vector2Animator::GetStaticClassInfo());
    }

    float alpha = 0.0f;
    Vector2 position;
};

} // namespace Bench

VELK_DECLARE_CLASS(Bench::Particle);
VELK_DEFINE_CLASS(Bench::Particle, "Bench::Particle", &Bench::Particle::RegisterMembers);

namespace
{

using namespace Velk;
using Bench::Particle;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 3;
constexpr int kFrames[kKeys] = {0, 20, 40};
constexpr int kPasses = 100;

// The keys of one object in plain arrays, for the baseline.
struct PlainKeys
{
    float alpha[kKeys];
    Vector2 position[kKeys];
};

template <class T>
T PlainValue(const T (&values)[kKeys], float frame)
{
    const int* after = std::upper_bound(kFrames, kFrames + kKeys, static_cast<int>(frame));
    if (after == kFrames)
        return values[0];
    const int k = static_cast<int>(after - kFrames) - 1;
    if (k == kKeys - 1)
        return values[k];
    const float t = (frame - kFrames[k]) / static_cast<float>(kFrames[k + 1] - kFrames[k]);
    return values[k] * (1.0f - t) + values[k + 1] * t;
}

// Passes over the objects at successive times; returns ns per object.
template <class Pass>
double NanosecondsPerObject(int count, Pass pass)
{
    pass(0);
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= kPasses; ++i)
        pass(i * 16 % 2400);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return seconds * 1e9 / (double(kPasses) * count);
}

void Report(const char* type, double animated, double plain)
{
    std::printf("%-8s animators %7.2f ns, plain loop %6.2f ns per value: ratio %.1f\n", type,
                animated, plain, animated / plain);
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Posix::InstallPlatform();
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (count <= 0)
    {
        std::fprintf(stderr, "usage: animation_bench [OBJECT_COUNT]\n");
        return 1;
    }

    // Two populations, so that each pass applies animators of one type. The
    // baseline of one type writes into the other population, so that both
    // ways' results stand side by side at the end.
    std::vector<std::unique_ptr<Particle>> fading(count), moving(count);
    std::vector<PlainKeys> keys(count);
    for (int i = 0; i < count; ++i)
    {
        PlainKeys& plain = keys[i];
        for (int k = 0; k < kKeys; ++k)
        {
            plain.alpha[k] = float((i + k * 3) % 17);
            plain.position[k] = Vector2(float((i * 7 + k) % 31), float(k * 5 - i % 3));
        }
        fading[i] = std::make_unique<Particle>();
        auto* alpha = static_cast<FloatAnimator*>(fading[i]->animators.Create("Alpha"));
        moving[i] = std::make_unique<Particle>();
        auto* position = static_cast<Vector2Animator*>(moving[i]->animators.Create("Position"));
        for (int k = 0; k < kKeys; ++k)
        {
            alpha->SetKey(kFrames[k], KEY_INTERPOLATION_LINEAR, plain.alpha[k]);
            position->SetKey(kFrames[k], KEY_INTERPOLATION_LINEAR, plain.position[k]);
        }
    }

    auto animateAlpha = [&](int time)
    {
        for (auto& particle : fading)
            particle->ApplyAnimators(time);
    };
    auto writeAlpha = [&](int time)
    {
        const float frame = Animator::FrameOfTime(time);
        for (int i = 0; i < count; ++i)
            moving[i]->alpha = PlainValue(keys[i].alpha, frame);
    };
    auto animatePosition = [&](int time)
    {
        for (auto& particle : moving)
            particle->ApplyAnimators(time);
    };
    auto writePosition = [&](int time)
    {
        const float frame = Animator::FrameOfTime(time);
        for (int i = 0; i < count; ++i)
            fading[i]->position = PlainValue(keys[i].position, frame);
    };
    const double floatAnimated = NanosecondsPerObject(count, animateAlpha);
    const double floatPlain = NanosecondsPerObject(count, writeAlpha);
    const double vectorAnimated = NanosecondsPerObject(count, animatePosition);
    const double vectorPlain = NanosecondsPerObject(count, writePosition);

    // Both ways ended at the same time: the values must agree.
    for (int i = 0; i < count; ++i)
        if (fading[i]->alpha != moving[i]->alpha || !(fading[i]->position == moving[i]->position))
        {
            std::fprintf(stderr, "animation_bench: values differ at object %d\n", i);
            return 1;
        }

    std::printf("%d objects, %d passes\n", count, kPasses);
    Report("float", floatAnimated, floatPlain);
    Report("Vector2", vectorAnimated, vectorPlain);
    return 0;
}
