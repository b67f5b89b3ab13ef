// The machine's limit for the sprites benchmark: the same triangles the
// engine draws for the scene (N textured quads of sprite.png, each at its
// first key's position, rotation and colour, blended as the engine blends)
// from a static vertex buffer filled once, in one draw call per frame, with
// the engine's vertex layout, shader and sampler: no engine, no update. What
// is left is what the rasterizer and the presentation cost on this machine.
// It keeps the heap the way the engine's GL renderer does (see CreateDevice
// in GLRenderer.cpp): Mesa's software rasterizer mallocs and frees its bins
// every frame, and with glibc's default thresholds each frame faults that
// memory in again, which would make the limit slower than the engine. Like
// the engine (GLRenderContext), it flushes a frame when it is drawn and
// shows it just before the next one first writes pixels; with no work in
// between, that changes nothing here.
//
//   sprites_limit SPRITE_PNG N SIZE [FRAMES] [WARMUP]
//
// Prints one line of key=value pairs in the format run.sh reads.
#include "SpriteScene.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <epoxy/gl.h>
#include <malloc.h>
#include <numeric>
#include <png.h>
#include <vector>

namespace
{

// The engine's vertex of an unmasked draw.
struct Vertex
{
    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};

const char* const VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 texCoord;
uniform mat4 projection;
out vec4 vertexColor;
out vec2 imageCoord;
void main()
{
    gl_Position = projection * vec4(position, 0.0, 1.0);
    vertexColor = color;
    imageCoord = texCoord;
}
)";

const char* const FRAGMENT_SHADER = R"(#version 330 core
in vec4 vertexColor;
in vec2 imageCoord;
uniform sampler2D image;
out vec4 fragColor;
void main()
{
    fragColor = texture(image, imageCoord) * vertexColor;
}
)";

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

bool LoadTexture(const char* path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, int(image.width), int(image.height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels.data());
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(0, sampler);
    return true;
}

// Four corners of a sprite, rotated about its centre, in fan order.
void AppendSprite(std::vector<Vertex>& vertices, const SpriteScene::Sprite& sprite, float size)
{
    const float radians = sprite.rotation[0] * 3.14159265f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float h = size / 2;
    const float corners[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const float x = corners[i][0] * c - corners[i][1] * s + sprite.x[0];
        const float y = corners[i][0] * s + corners[i][1] * c + sprite.y[0];
        vertices.push_back(Vertex{x, y, uv[i][0], uv[i][1], sprite.color[0]});
    }
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t rank =
        std::min(values.size(), size_t(std::max(1.0, std::ceil(p * double(values.size())))));
    return values[rank - 1];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: sprites_limit SPRITE_PNG N SIZE [FRAMES] [WARMUP]\n");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    const float size = float(std::atof(argv[3]));
    const int frames = argc > 4 ? std::atoi(argv[4]) : 100;
    const int warmup = argc > 5 ? std::atoi(argv[5]) : 30;

    using namespace SpriteScene;
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("sprites limit", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        std::fprintf(stderr, "sprites_limit: no OpenGL 3.3 window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    if (!LoadTexture(argv[1]))
    {
        std::fprintf(stderr, "sprites_limit: cannot read %s\n", argv[1]);
        return 1;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, VERTEX_SHADER));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
    glLinkProgram(program);
    glUseProgram(program);
    // Pixels, top left origin, as the engine's 2-D projection.
    const float projection[16] = {2.0f / WIDTH, 0, 0, 0, 0, -2.0f / HEIGHT, 0, 0, 0, 0, 1, 0,
                                  -1,           1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "image"), 0);

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    Random random(SEED);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t first = uint32_t(vertices.size());
        AppendSprite(vertices, MakeSprite(random), size);
        for (uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(first + corner);
    }
    // The engine draws the scene's children last to first: so does the buffer.
    std::vector<uint32_t> drawOrder;
    for (int i = count - 1; i >= 0; --i)
        drawOrder.insert(drawOrder.end(), indices.begin() + i * 6, indices.begin() + i * 6 + 6);

    GLuint vertexArray = 0, buffers[2] = {};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(drawOrder.size() * sizeof(uint32_t)),
                 drawOrder.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, WIDTH, HEIGHT);

    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    Clock::time_point last = Clock::now();
    SDL_Event event;
    for (int frame = 0; frame < warmup + frames; ++frame)
    {
        while (SDL_PollEvent(&event))
        {
        }
        // As the engine does: the frame before is shown just before the next
        // one's first clear, so that the rasterizer draws while the loop goes
        // round.
        if (frame > 0)
            SDL_GL_SwapWindow(window);
        glClearColor(0x1A / 255.0f, 0x1A / 255.0f, 0x26 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawElements(GL_TRIANGLES, GLsizei(drawOrder.size()), GL_UNSIGNED_INT, nullptr);
        glFlush();
        const Clock::time_point now = Clock::now();
        if (frame >= warmup)
            times.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
    std::printf("engine=limit n=%d size=%g frames=%zu mean_ms=%.3f median_ms=%.3f p95_ms=%.3f "
                "gl_draws=1\n",
                count, size, times.size(), mean, Percentile(times, 0.5), Percentile(times, 0.95));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
