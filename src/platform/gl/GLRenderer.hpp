// The renderer over OpenGL 3.3 core (through libepoxy), drawing into SDL
// windows with the GL context the render window made.
//
// Primitives stay immediate at the interface, but the GL side batches: each
// primitive's vertices are transformed by the current world matrix on the
// CPU and appended to one stream (GLDrawStream.hpp), which goes to OpenGL
// only when the textures, blend factors, combine kind or kind of primitive
// (lines or triangles) change, when the projection, viewport or render
// target change, before a clear or a capture, and at the end of the frame.
// The draw-call count counts primitives; GetDeviceDrawCallCount counts the
// GL draws. With batching off every primitive is a GL draw of its own.
// Clears wait in the same way, so that a frame's first GL command that
// writes pixels, the one that must wait for the frame before to be shown
// (GLRenderContext), comes as late as it can.
//
// GL's pixel centres are at half-integers, so the 2-D projection needs no
// offset for a texel to land on a pixel. Render-target textures are drawn
// into through one framebuffer object with the projection turned upside
// down, so that their first row is the top of what was drawn, as in any
// other texture. Blend factors map one to one onto glBlendFunc; combine kinds
// are shader programs. A GL context is not lost the way some devices are:
// frames can always be drawn while a context is current.
//
// The GL objects (the "device") are made with the first render context,
// when a GL context exists, and deleted by Shutdown.
#pragma once

#include "platform/gl/GLDrawStream.hpp"
#include "render/PlatformRenderer.hpp"

#include <SDL.h>
#include <array>
#include <memory>
#include <vector>

class GLRenderContext;

class GLRenderer : public PlatformRenderer
{
public:
    GLRenderer();
    ~GLRenderer() override;

    void ResetViewport() override;
    void SetProjection2D(float left, float top, float right, float bottom) override;
    void DrawAabb2d(const Velk::Vector2& mins, const Velk::Vector2& maxs, Velk::Color color,
                    bool filled) override;
    void DrawTexturedQuad2D(Velk::Texture* texture, const Velk::Vector2 positions[4],
                            const Velk::Vector2 texCoords[4], const Velk::Color colors[4],
                            int combineKind) override;
    void DrawTexturedRect2d(Velk::Texture* texture, const Velk::Vector2& mins,
                            const Velk::Vector2& maxs, const Velk::Vector2& texMins,
                            const Velk::Vector2& texMaxs, float angle, const Velk::Vector2& scale,
                            Velk::Color color, int combineKind) override;
    void DrawMaskedTriangleFans2d(Velk::Texture* texture, Velk::Texture* mask,
                                  const Velk::Vector2* positions, const Velk::Vector2* texCoords,
                                  const Velk::Vector2* maskCoords, int count,
                                  Velk::Color color) override;
    void OnWindowResize(int width, int height, bool fullScreen) override;
    void GetViewport(Velk::IntVector2& position, Velk::IntVector2& size) const override;
    void SetViewport(const Velk::IntVector2& position, const Velk::IntVector2& size) override;
    void SetDepthClipRect(const Velk::IntVector2& position, const Velk::IntVector2& size) override;
    void ClearScreen(Velk::Color color) override;
    void MultiplyTransform(const Velk::Matrix32& matrix) override;
    void PushTransform(int which) override;
    void PopTransform(int which) override;
    void SetCurrentTexture(Velk::Texture* texture, int stage) override;
    void DrawVector2d(const Velk::Vector2& from, const Velk::Vector2& to, Velk::Color fromColor,
                      Velk::Color toColor) override;
    void DrawCircle2d(const Velk::Vector2& centre, float radius, Velk::Color color,
                      int segments = -1) override;
    void DrawGradientCircle2d(const Velk::Vector2& centre, float radius, Velk::Color innerColor,
                              Velk::Color outerColor, int segments = -1) override;
    void DrawLines(const Velk::Vector2* positions, int count, int reserved,
                   Velk::Color color) override;
    void SetBlendFactors(int source, int destination) override;
    int GetAdapterIndex(void* windowHandle) const override;
    bool HasAdapterChanged(RenderContext* context) const override;
    void SetRenderTargetTexture(Velk::Texture* texture) override;
    void Initialize() override {}
    void Shutdown() override;
    void OnBeforeScene() override;
    void OnAfterScene() override;
    void AfterPresent(bool) override {}
    void DestroyRenderContext(RenderContext* context) override;
    bool CanRender() const override { return currentRenderContext != nullptr; }
    RenderContext* CreateRenderContext(void* windowHandle, bool fullScreen) override;

    // Off: every primitive is drawn at once with a GL draw of its own.
    void SetBatching(bool enabled);
    bool IsBatching() const { return batching; }
    // Hands the pending clear and vertices to OpenGL, showing the frame
    // before first when it still waits.
    void Flush();
    // Triangles and lines of the primitives drawn in the current frame.
    int GetTriangleCount() const { return triangleCount; }
    int GetLineCount() const { return lineCount; }
    Velk::Texture* GetCurrentTexture(int stage) const { return boundTextures[stage]; }
    Velk::Texture* GetRenderTargetTexture() const { return renderTarget; }
    const Velk::Matrix32& GetWorldTransform() const { return world; }

    // A device texture is about to be deleted: draws pending with it are
    // made first and no stage or target keeps it.
    static void OnDeviceTextureDeleted(unsigned name);
    // The context's window is now the one drawn into.
    void OnContextActivated(GLRenderContext& context);
    // The context drawing into `window`, or null.
    GLRenderContext* FindContext(SDL_Window* window) const;

private:
    using Matrix4 = std::array<float, 16>;

    void CreateDevice(SDL_Window* window);
    void ForgetDeviceTexture(unsigned name);
    void SetCombineKind(int kind);
    GLDrawState MakeDrawState(unsigned mode) const;
    // Appends a primitive: `count` vertices in model space, transformed by
    // `local` and then the world matrix, drawn as a fan of triangles, a
    // strip of lines, or (mode GL_LINES with count 2) one line.
    void AddFan(const char* name, GLVertex* vertices, int count,
                const Velk::Matrix32* local = nullptr);
    void AddLineStrip(const char* name, GLVertex* vertices, int count);
    void Transform(GLVertex* vertices, int count, const Velk::Matrix32* local) const;
    // Every one of the transformed vertices lies beyond the same edge of
    // the viewport.
    bool IsOutsideView(const GLVertex* vertices, int count) const;
    void EndPrimitive();
    void UpdateProjection();
    void ApplyViewport();
    void ToDeviceRect(const Velk::IntVector2& position, const Velk::IntVector2& size,
                      int rect[4]) const;
    GLRenderContext* GetTargetContext() const;

    std::vector<std::unique_ptr<GLRenderContext>> contexts;
    GLDrawStream stream;
    SDL_GLContext glContext = nullptr;
    bool deviceCreated = false;
    bool batching = true;
    unsigned framebuffer = 0;

    Velk::Matrix32 world;
    Matrix4 projection{};
    std::vector<Matrix4> transformStack;
    Velk::IntVector2 viewportPosition;
    Velk::IntVector2 viewportSize;

    Velk::Texture* boundTextures[2] = {nullptr, nullptr};
    unsigned boundNames[2] = {0, 0};
    Velk::Texture* renderTarget = nullptr;
    unsigned renderTargetName = 0;
    int combineKind = COMBINE_NORMAL;
    unsigned blendSource;
    unsigned blendDestination;

    int triangleCount = 0;
    int lineCount = 0;

    // The clear asked for last, waiting for the next Flush: the viewport's
    // rectangle in device pixels and the colour.
    bool clearPending = false;
    int clearRect[4] = {0, 0, 0, 0};
    Velk::Color clearColor;
};
