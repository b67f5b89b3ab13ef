// The GL renderer's batched stream against the immediate path (one GL draw
// per primitive), measured in one run: every frame draws 100,000 textured
// 8 x 8 quads taken from 8 textures, in runs that share a texture as a scene
// sorted by texture would, into a 256 x 256 window. Prints the frame times
// of both paths and their ratio, the GL draws per frame, and the main
// thread's cost per quad of the batched path: the renderer's own work
// (transforming and appending vertices) apart from handing the stream to
// OpenGL. A last row draws the same quads with the texture changing from
// quad to quad, where batching can merge nothing.
//
//   xvfb-run -s "-screen 0 1280x1024x24" build/bin/renderer_bench [QUADS] [FRAMES]
//
// Mesa's llvmpipe renders on two threads; run nothing else meanwhile.
// Absolute times vary between machines: compare within one run.
#include "../BenchDisplay.hpp"
#include "platform/gl/GLRenderer.hpp"
#include "platform/gl/GLTexture.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <memory>
#include <vector>

using namespace Velk;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr int WINDOW_SIZE = 256;
constexpr int TEXTURE_COUNT = 8;
constexpr float QUAD_SIZE = 8.0f;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Quad
{
    Vector2 position;
    int texture;
};

struct Result
{
    double medianFrame = 0;
    double meanFrame = 0;
    // The draw calls, on the main thread.
    double medianSubmit = 0;
    // Of that, handing full streams to OpenGL (batched, sorted only).
    double medianFlush = 0;
    int deviceDraws = 0;
    int primitives = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// With `flushRuns` the stream is flushed where the texture changes, as it
// would be by the next draw, but timed apart from the draw calls: what is
// left is the renderer's own work per quad.
Result Measure(GLRenderer& renderer, const std::vector<Quad>& quads,
               const std::vector<std::unique_ptr<GL::GLTexture>>& textures, int frames,
               bool flushRuns)
{
    std::vector<double> frameTimes;
    std::vector<double> submitTimes;
    std::vector<double> flushTimes;
    Result result;
    for (int frame = -2; frame < frames; ++frame)
    {
        Clock::duration flushing{};
        const Clock::time_point start = Clock::now();
        renderer.BeginFrame();
        renderer.ClearScreen(Color(0xFF202020));
        int texture = quads.empty() ? 0 : quads.front().texture;
        for (const Quad& quad : quads)
        {
            if (flushRuns && quad.texture != texture)
            {
                const Clock::time_point flushStart = Clock::now();
                renderer.Flush();
                flushing += Clock::now() - flushStart;
                texture = quad.texture;
            }
            renderer.DrawTexturedRect2d(textures[quad.texture].get(), quad.position,
                                        quad.position + Vector2(QUAD_SIZE, QUAD_SIZE),
                                        Vector2(0, 0), Vector2(1, 1), 0.0f, Vector2(1, 1),
                                        Color(0xFFFFFFFF), COMBINE_NORMAL);
        }
        const Clock::time_point submitted = Clock::now();
        renderer.EndFrame();
        glFinish();
        const Clock::time_point end = Clock::now();
        if (frame < 0)
            continue; // warming up
        frameTimes.push_back(Milliseconds(end - start));
        submitTimes.push_back(Milliseconds(submitted - start));
        flushTimes.push_back(Milliseconds(flushing));
        result.deviceDraws = renderer.GetDeviceDrawCallCount();
        result.primitives = renderer.GetDrawCallCount();
    }
    result.medianFrame = Median(frameTimes);
    result.medianSubmit = Median(submitTimes);
    result.medianFlush = Median(flushTimes);
    for (double time : frameTimes)
        result.meanFrame += time / frameTimes.size();
    return result;
}

void PrintRow(const char* name, int frames, const Result& result)
{
    std::printf("%-22s %6d %10.1f %10.1f %10d %10d %10.1f\n", name, frames, result.medianFrame,
                result.meanFrame, result.primitives, result.deviceDraws, result.medianSubmit);
}

} // namespace

int main(int argc, char** argv)
{
    Velk::Bench::InstallPlatforms();
    const int quadCount = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10;
    if (quadCount <= 0 || frames <= 0)
    {
        std::fprintf(stderr, "usage: renderer_bench [QUADS] [FRAMES]\n");
        return 2;
    }

    Bench::OpenDisplay(WINDOW_SIZE, WINDOW_SIZE, "renderer_bench");
    gRenderer->SetProjection2D(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    auto& renderer = static_cast<GLRenderer&>(*gRenderer);

    std::vector<std::unique_ptr<GL::GLTexture>> textures;
    for (int t = 0; t < TEXTURE_COUNT; ++t)
    {
        std::vector<uint32_t> texels(32 * 32);
        for (int i = 0; i < 32 * 32; ++i)
            texels[i] = 0xFF000000 | uint32_t((t * 37 + i) & 0xFF) << 16 |
                        uint32_t((t * 91 + i / 32 * 8) & 0xFF) << 8 | uint32_t(t * 32);
        textures.push_back(std::make_unique<GL::GLTexture>(32, 32, texels.data()));
    }

    // Positions from a fixed linear congruential sequence; the texture by
    // run (sorted) or by quad (interleaved).
    std::vector<Quad> sorted(quadCount);
    uint32_t seed = 12345;
    for (int i = 0; i < quadCount; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float x = float(seed >> 8 & 0xFF) * (WINDOW_SIZE - QUAD_SIZE) / 255.0f;
        const float y = float(seed >> 16 & 0xFF) * (WINDOW_SIZE - QUAD_SIZE) / 255.0f;
        sorted[i] = Quad{Vector2(x, y), int(i * int64_t(TEXTURE_COUNT) / quadCount)};
    }
    std::vector<Quad> interleaved = sorted;
    for (int i = 0; i < quadCount; ++i)
        interleaved[i].texture = i % TEXTURE_COUNT;

    std::printf("VelkBox renderer: %d textured %gx%g quads from %d textures per frame, "
                "%dx%d window, %s\n",
                quadCount, QUAD_SIZE, QUAD_SIZE, TEXTURE_COUNT, WINDOW_SIZE, WINDOW_SIZE,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("%-22s %6s %10s %10s %10s %10s %10s\n", "path", "frames", "median ms", "mean ms",
                "primitives", "GL draws", "submit ms");

    renderer.SetBatching(true);
    const Result batched = Measure(renderer, sorted, textures, frames, true);
    PrintRow("batched", frames, batched);

    // The immediate path is far slower: fewer frames keep the run short.
    const int immediateFrames = std::max(1, frames / 3);
    renderer.SetBatching(false);
    const Result immediate = Measure(renderer, sorted, textures, immediateFrames, false);
    PrintRow("immediate", immediateFrames, immediate);

    renderer.SetBatching(true);
    const Result mixed = Measure(renderer, interleaved, textures, immediateFrames, false);
    PrintRow("batched, interleaved", immediateFrames, mixed);

    std::printf("immediate / batched frame time (median): %.1fx\n",
                immediate.medianFrame / batched.medianFrame);
    std::printf("batched, per quad on the main thread: %.0f ns in the renderer (transform and "
                "append), %.0f ns handing the stream to OpenGL; immediate: %.0f ns in all\n",
                (batched.medianSubmit - batched.medianFlush) * 1e6 / quadCount,
                batched.medianFlush * 1e6 / quadCount, immediate.medianSubmit * 1e6 / quadCount);

    textures.clear();
    Bench::CloseDisplay();
    return 0;
}
