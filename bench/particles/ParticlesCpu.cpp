// The main thread's cost per particle of the particles benchmark's scene
// (game/particles.scene, read from the game folder with its texture), kept
// at N live particles with frames of 16 ms at a measured 60 frames per
// second, in thread CPU time: the emitter's simulation (the scene's Update),
// the submission (the emitter's quads handed to the renderer, which hands
// each part of a frame, 4,096 quads, to OpenGL on the way) and the final
// hand-off of what is left to OpenGL. Mesa's llvmpipe transforms and bins
// the vertices on the thread that hands them over, so the submission
// includes OpenGL's work for all but the last part: below 4,096 particles
// it is the engine's alone. Also the median frame's wall time up to the end of
// OpenGL's work on it, and the CPU time in a frame of all the process's
// threads (OpenGL's rasterizer threads among them) and of the main thread.
// Prints one line of key=value pairs for run.sh.
//
//   particles_cpu GAME_DIR N [FRAMES]
//
// Needs a display (run.sh runs it under its Xvfb).
#include "../BenchDisplay.hpp"
#include "files/BundleSystem.hpp"
#include "graphics/Particles.hpp"
#include "objects/FileAttributes.hpp"
#include "platform/gl/GLRenderer.hpp"
#include "render/TextureManager.hpp"
#include "scene/SceneFiles.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <ctime>
#include <memory>
#include <vector>

using namespace Velk;

namespace
{

constexpr float LIFE_SECONDS = 3.0f;
constexpr int FRAME_MS = 16;

double ThreadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec * 1e-3;
}

// All the process's threads, OpenGL's rasterizer threads among them.
double ProcessMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    Bench::InstallPlatforms();
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 30;
    if (count <= 0 || frames <= 0)
    {
        std::fprintf(stderr, "usage: particles_cpu GAME_DIR N [FRAMES]\n");
        return 2;
    }
    Bench::OpenDisplay(1280, 720, "particles_cpu");
    gRenderer->SetProjection2D(0, 0, 1280, 720);
    auto& renderer = static_cast<GLRenderer&>(*gRenderer);
    BundleSystem::GetInstance()->MountDirectory(argv[1]);
    BuildFileAttributes();

    std::unique_ptr<Actor> scene(CreateSceneFromFile("particles.scene"));
    auto* emitter = scene ? dynamic_cast<ParticleEmitter*>(scene->FindChild("emitter")) : nullptr;
    if (!emitter)
    {
        std::fprintf(stderr, "particles_cpu: no emitter in %s/particles.scene\n", argv[1]);
        return 1;
    }
    ParticleEmitter::SetMeasuredFramesPerSecond(60);
    emitter->SetNumber(count / LIFE_SECONDS);
    scene->Update(0);
    for (int ms = 0; ms < LIFE_SECONDS * 1000 + 160; ms += FRAME_MS)
        scene->Update(FRAME_MS);

    using Clock = std::chrono::steady_clock;
    std::vector<double> simulate, submit, handOff, frameTimes, frameCpu, mainCpu;
    double live = 0;
    for (int frame = -3; frame < frames; ++frame)
    {
        const Clock::time_point frameStart = Clock::now();
        const double processStart = ProcessMilliseconds();
        const double start = ThreadMicroseconds();
        scene->Update(FRAME_MS);
        const double updated = ThreadMicroseconds();
        scene->AcquireResources();
        renderer.BeginFrame();
        renderer.ClearScreen(Color(0xFF000000));
        const double begun = ThreadMicroseconds();
        scene->Render();
        const double submitted = ThreadMicroseconds();
        renderer.Flush();
        const double flushed = ThreadMicroseconds();
        renderer.EndFrame();
        glFinish();
        scene->ReleaseResources();
        const double frameMs =
            std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
        if (frame < 0)
            continue;
        const double n = std::max(emitter->GetParticleCount(), 1);
        simulate.push_back((updated - start) / n);
        submit.push_back((submitted - begun) / n);
        handOff.push_back((flushed - submitted) / n);
        frameTimes.push_back(frameMs);
        frameCpu.push_back(ProcessMilliseconds() - processStart);
        mainCpu.push_back((ThreadMicroseconds() - start) * 1e-3);
        live += n;
    }
    std::printf("engine=velkbox-cpu n=%d frames=%d live_particles=%d simulate_us=%.4f "
                "submit_us=%.4f gl_us=%.4f frame_ms=%.3f frame_cpu_ms=%.3f main_cpu_ms=%.3f\n",
                count, frames, static_cast<int>(live / frames), Median(simulate), Median(submit),
                Median(handOff), Median(frameTimes), Median(frameCpu), Median(mainCpu));
    scene.reset();
    renderer.SetCurrentTexture(nullptr, 0);
    TextureManager::DestroyInstance();
    Bench::CloseDisplay();
    return 0;
}
