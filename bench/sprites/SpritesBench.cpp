// N animated images drawn by the real GL renderer, the frame VelkBox's main
// loop runs: update (the root's timeline applies every sprite's key-sequence
// animators: position, rotation, colour and alpha), per-frame resources, the
// scene drawn in the identity context, present. All sprites share one
// texture (sprite.png beside this file, drawn at 32 x 32 or 8 x 8). The same
// scene is played by love/ in LOVE 11 for comparison (see run.sh).
//
//   sprites_bench DATA_DIR N SIZE [FRAMES] [WARMUP]
//
// Prints one line of key=value pairs: frame times (mean, median, 95th
// percentile), the parts of a frame, and the main thread's CPU time per
// sprite outside OpenGL: the update and the submission of the draws (the
// scene's traversal and the renderer's own transforming and appending of
// vertices), without the calls that hand the vertices to OpenGL, in which
// Mesa processes them on the same thread.
#include "../BenchDisplay.hpp"
#include "SpriteScene.hpp"
#include "files/BundleSystem.hpp"
#include "graphics/Image.hpp"
#include "graphics/Visual.hpp"
#include "platform/gl/GLRenderer.hpp"
#include "render/TextureManager.hpp"
#include "scene/MarkerCommand.hpp"
#include "scene/TypedAnimator.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <numeric>
#include <vector>

using namespace Velk;
using Clock = std::chrono::steady_clock;

namespace
{

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

double ThreadCpuMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

// Nearest rank, as the LOVE side computes it.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank =
        std::min(values.size(), size_t(std::max(1.0, std::ceil(p * values.size()))));
    return values[rank - 1];
}

// The scene: a root whose timeline loops over the sprites' keys.
std::unique_ptr<Visual> BuildScene(int count, float spriteSize)
{
    auto root = std::make_unique<Visual>();
    root->SetSize(Vector2(SpriteScene::WIDTH, SpriteScene::HEIGHT));
    auto* loop = new Marker;
    loop->SetName("loop");
    loop->SetFrame(0);
    root->markers.Append(loop);
    auto* end = new Marker;
    end->SetName("end");
    end->SetFrame(SpriteScene::LOOP_FRAMES);
    end->SetCommand(MARKER_GOTO);
    end->SetOtherMarkerName("loop");
    root->markers.Append(end);

    SpriteScene::Random random(SpriteScene::SEED);
    for (int i = 0; i < count; ++i)
    {
        const SpriteScene::Sprite sprite = SpriteScene::MakeSprite(random);
        auto* image = new Image;
        image->SetTexturePath("sprite.png");
        image->SetSize(Vector2(spriteSize, spriteSize));
        image->SetPivot(Vector2(0.5f, 0.5f));
        auto* position = static_cast<Vector2Animator*>(image->animators.Create("Position"));
        for (int k = 0; k < SpriteScene::POSITION_KEYS; ++k)
            position->SetKey(k * SpriteScene::KEY_SPACING, KEY_INTERPOLATION_LINEAR,
                             Vector2(sprite.x[k], sprite.y[k]));
        auto* rotation = static_cast<FloatAnimator*>(image->animators.Create("Rotation"));
        rotation->SetKey(0, KEY_INTERPOLATION_LINEAR, sprite.rotation[0]);
        rotation->SetKey(SpriteScene::LOOP_FRAMES, KEY_INTERPOLATION_LINEAR, sprite.rotation[1]);
        auto* color = static_cast<ColorAnimator*>(image->animators.Create("Color"));
        color->SetKey(0, KEY_INTERPOLATION_LINEAR, Color(sprite.color[0]));
        color->SetKey(SpriteScene::LOOP_FRAMES / 2, KEY_INTERPOLATION_LINEAR,
                      Color(sprite.color[1]));
        color->SetKey(SpriteScene::LOOP_FRAMES, KEY_INTERPOLATION_LINEAR, Color(sprite.color[0]));
        root->actors.Append(image);
    }
    root->PlayAnimation("loop");
    return root;
}

// Draws the scene as Actor::Render does (children last to first, each in
// its own context), handing the vertex stream to OpenGL before it fills, so
// that the time OpenGL takes (Mesa's vertex processing runs on this thread)
// can be told from the scene's own. Returns that thread CPU time in ms.
double RenderScene(Visual& scene, GLRenderer& renderer)
{
    // 4 vertices a sprite; the stream holds 65,536.
    constexpr int SPRITES_PER_FLUSH = 16000;
    double glCpu = 0.0;
    Velk::RenderContext sceneContext;
    scene.TransformRenderContext(sceneContext, Velk::RenderContext());
    int drawn = 0;
    for (int i = scene.actors.GetCount() - 1; i >= 0; --i)
    {
        Actor* child = scene.actors.GetItem(i);
        Velk::RenderContext context;
        child->TransformRenderContext(context, sceneContext);
        child->RenderInContext(context);
        if (++drawn % SPRITES_PER_FLUSH == 0)
        {
            const double before = ThreadCpuMilliseconds();
            renderer.Flush();
            glCpu += ThreadCpuMilliseconds() - before;
        }
    }
    const double before = ThreadCpuMilliseconds();
    renderer.Flush();
    return glCpu + ThreadCpuMilliseconds() - before;
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Bench::InstallPlatforms();
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: sprites_bench DATA_DIR N SIZE [FRAMES] [WARMUP]\n");
        return 2;
    }
    const char* dataDir = argv[1];
    const int count = std::atoi(argv[2]);
    const float spriteSize = float(std::atof(argv[3]));
    const int frames = argc > 4 ? std::atoi(argv[4]) : 100;
    const int warmup = argc > 5 ? std::atoi(argv[5]) : 30;

    Bench::OpenDisplay(SpriteScene::WIDTH, SpriteScene::HEIGHT, "sprites_bench");
    gRenderer->SetProjection2D(0, 0, SpriteScene::WIDTH, SpriteScene::HEIGHT);
    auto& renderer = static_cast<GLRenderer&>(*gRenderer);

    BundleSystem::GetInstance()->MountDirectory(dataDir);
    TextureManager::GetInstance();
    std::unique_ptr<Visual> scene = BuildScene(count, spriteSize);
    scene->Update(0);

    std::vector<double> frameTimes, updateTimes, submitTimes, presentTimes, cpuPerSprite;
    Clock::time_point last = Clock::now();
    int deviceDraws = 0;
    SDL_Event event;
    for (int frame = 0; frame < warmup + frames; ++frame)
    {
        while (SDL_PollEvent(&event))
        {
        }
        const double cpu0 = ThreadCpuMilliseconds();
        const Clock::time_point t0 = Clock::now();
        scene->SafeUpdate(SpriteScene::FRAME_MS);
        scene->Sweep();
        const Clock::time_point t1 = Clock::now();
        scene->AcquireResources();
        gRenderer->BeginFrame();
        gRenderer->ClearScreen(Color(SpriteScene::BACKGROUND));
        const double glCpu = RenderScene(*scene, renderer);
        const double cpu1 = ThreadCpuMilliseconds() - glCpu;
        const Clock::time_point t2 = Clock::now();
        renderer.Flush();
        deviceDraws = gRenderer->GetDeviceDrawCallCount();
        gRenderer->EndFrame();
        scene->ReleaseResources();
        const Clock::time_point t3 = Clock::now();
        if (frame >= warmup)
        {
            frameTimes.push_back(Milliseconds(t3 - last));
            updateTimes.push_back(Milliseconds(t1 - t0));
            submitTimes.push_back(Milliseconds(t2 - t1));
            presentTimes.push_back(Milliseconds(t3 - t2));
            cpuPerSprite.push_back((cpu1 - cpu0) * 1e3 / std::max(1, count));
        }
        last = t3;
    }

    std::printf(
        "engine=velkbox n=%d size=%g frames=%zu mean_ms=%.3f median_ms=%.3f p95_ms=%.3f "
        "update_ms=%.3f submit_ms=%.3f present_ms=%.3f cpu_us_per_sprite=%.3f gl_draws=%d\n",
        count, spriteSize, frameTimes.size(), Mean(frameTimes), Percentile(frameTimes, 0.5),
        Percentile(frameTimes, 0.95), Mean(updateTimes), Mean(submitTimes), Mean(presentTimes),
        Percentile(cpuPerSprite, 0.5), deviceDraws);

    scene.reset();
    gRenderer->SetCurrentTexture(nullptr, 0);
    gRenderer->SetCurrentTexture(nullptr, 1);
    TextureManager::DestroyInstance();
    Bench::CloseDisplay();
    return 0;
}
