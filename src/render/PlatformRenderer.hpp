// The renderer: everything the engine shows is drawn through it, in immediate
// mode at this interface, between BeginFrame and EndFrame. It offers textured
// rectangles and quads, masked triangle fans, lines, rectangles, circles and
// text; a world-transform stack; blend factors; viewports; drawing into
// render-target textures; and one render context (RenderContext.hpp) per
// window drawn into. Positions are pixels of the current 2-D projection,
// colours 32-bit ARGB. The platform implements it (platform/gl); this class
// keeps what every implementation shares: frames, the draw-call count, the
// current and default render contexts, text and Velk::RenderContext.
//
// The application creates it through gRendererSubsystem, initialises it,
// creates the render window's context once the window exists and makes that
// the default; at teardown it shuts it down before the window goes.
//
// Virtual operations are declared in the order of the renderer's slots.
#pragma once

#include "core/Aabb2.hpp"
#include "core/Color.hpp"
#include "core/CoreUtils.hpp"
#include "core/IntVector2.hpp"
#include "core/Matrix32.hpp"
#include "core/Vector2.hpp"
#include "render/BlendMode.hpp"
#include "render/RenderContext.hpp"

#include <string_view>

namespace Velk
{
class FontBase;
class Texture;
struct RenderContext;
} // namespace Velk

// How a texture and the vertex colour make a pixel's colour.
enum TextureCombine
{
    // texture x vertex colour, alpha likewise.
    COMBINE_NORMAL = 0,
    // The vertex colour with the texture's shape: colour from the vertex,
    // alpha = texture alpha x vertex alpha. Silhouettes draw with it.
    COMBINE_FLAT_COLOR = 1,
    // As COMBINE_NORMAL, then x the mask texture (colour and alpha).
    COMBINE_MASKED = 3,
};

// Which matrix PushTransform and PopTransform save and restore.
enum TransformKind
{
    TRANSFORM_WORLD = 0,
    TRANSFORM_PROJECTION = 1,
};

class PlatformRenderer
{
public:
    virtual ~PlatformRenderer();

    // The viewport becomes the whole render window.
    virtual void ResetViewport() = 0;
    // World transform becomes identity; (left, top) is the viewport's
    // top-left corner and (right, bottom) its bottom-right one, so that with
    // (0, 0, width, height) a pixel's centre is at (x + 0.5, y + 0.5).
    virtual void SetProjection2D(float left, float top, float right, float bottom) = 0;
    // Filled: two triangles; otherwise the four edges as lines.
    virtual void DrawAabb2d(const Velk::Vector2& mins, const Velk::Vector2& maxs, Velk::Color color,
                            bool filled) = 0;
    // Corners in fan order; texture coordinates in the image's 0..1 range.
    virtual void DrawTexturedQuad2D(Velk::Texture* texture, const Velk::Vector2 positions[4],
                                    const Velk::Vector2 texCoords[4], const Velk::Color colors[4],
                                    int combineKind) = 0;
    // The texture's source rectangle (image 0..1 range) into the rectangle;
    // with an angle (degrees) or a scale other than (1, 1), scaled and then
    // rotated about the rectangle's centre. The texture is required.
    virtual void DrawTexturedRect2d(Velk::Texture* texture, const Velk::Vector2& mins,
                                    const Velk::Vector2& maxs, const Velk::Vector2& texMins,
                                    const Velk::Vector2& texMaxs, float angle,
                                    const Velk::Vector2& scale, Velk::Color color,
                                    int combineKind) = 0;
    // One fan of count - 2 triangles, 3 <= count < 100 (an assertion failure
    // otherwise), textured and masked; both sets of texture coordinates are
    // already in the textures' allocated 0..1 range.
    virtual void DrawMaskedTriangleFans2d(Velk::Texture* texture, Velk::Texture* mask,
                                          const Velk::Vector2* positions,
                                          const Velk::Vector2* texCoords,
                                          const Velk::Vector2* maskCoords, int count,
                                          Velk::Color color) = 0;
    // The render window's new client size and mode.
    virtual void OnWindowResize(int width, int height, bool fullScreen) = 0;
    virtual void GetViewport(Velk::IntVector2& position, Velk::IntVector2& size) const = 0;
    // In pixels of the render target, from its top-left corner.
    virtual void SetViewport(const Velk::IntVector2& position, const Velk::IntVector2& size) = 0;
    // From here on only the rectangle (pixels of the render target) is drawn
    // into: the depth buffer is cleared to 0 and the rectangle to 1, and
    // draws pass a less-than depth test.
    virtual void SetDepthClipRect(const Velk::IntVector2& position,
                                  const Velk::IntVector2& size) = 0;
    // The viewport of the render target becomes the colour.
    virtual void ClearScreen(Velk::Color color) = 0;
    // world = matrix x world: the matrix applies first.
    virtual void MultiplyTransform(const Velk::Matrix32& matrix) = 0;
    // One stack for both kinds (TransformKind).
    virtual void PushTransform(int which) = 0;
    virtual void PopTransform(int which) = 0;
    // Stage 0 is the texture, stage 1 the mask. A managed texture counts as
    // in use while it is bound.
    virtual void SetCurrentTexture(Velk::Texture* texture, int stage) = 0;
    // One line with a colour at each end.
    virtual void DrawVector2d(const Velk::Vector2& from, const Velk::Vector2& to,
                              Velk::Color fromColor, Velk::Color toColor) = 0;
    // A closed line strip; segments -1 takes 8 + radius / 5, at least 12.
    virtual void DrawCircle2d(const Velk::Vector2& centre, float radius, Velk::Color color,
                              int segments = -1) = 0;
    // A fan from the inner colour at the centre to the outer one at the rim;
    // segments -1 as for DrawCircle2d, at most 32.
    virtual void DrawGradientCircle2d(const Velk::Vector2& centre, float radius,
                                      Velk::Color innerColor, Velk::Color outerColor,
                                      int segments = -1) = 0;
    // count / 2 separate lines; an odd count is an assertion failure.
    virtual void DrawLines(const Velk::Vector2* positions, int count, int reserved,
                           Velk::Color color) = 0;
    // Velk::BlendFactor values; any other value is a panic.
    virtual void SetBlendFactors(int source, int destination) = 0;
    // The video device (display) nearest to the window, or -1.
    virtual int GetAdapterIndex(void* windowHandle) const = 0;
    // True when the context's window is now on another display.
    virtual bool HasAdapterChanged(RenderContext* context) const = 0;
    // Null draws into the current context's back buffer again. A texture is
    // cleared to transparent black when it becomes the target; the viewport
    // becomes the whole target either way.
    virtual void SetRenderTargetTexture(Velk::Texture* texture) = 0;
    virtual void Initialize() = 0;
    // Unbinds every texture and lets go of the device and the contexts.
    virtual void Shutdown() = 0;
    virtual void OnBeforeScene() {}
    virtual void OnAfterScene() {}
    // After every frame, with what EndRenderFrame answered.
    virtual void AfterPresent(bool presented) = 0;
    virtual void DestroyRenderContext(RenderContext* context) = 0;
    // False while frames cannot be drawn; they still begin and end.
    virtual bool CanRender() const = 0;
    // The context for a window; the render window's becomes the default one.
    virtual RenderContext* CreateRenderContext(void* windowHandle, bool fullScreen) = 0;

    // A frame: opening one while one is open, or closing one when none is,
    // is an assertion failure. EndFrame presents it.
    void BeginFrame();
    void EndFrame();
    // Makes the context the default and current one, then draws two black
    // frames so that both of its buffers start black.
    void SetDefaultRenderContext(RenderContext* context);

    void DrawTexturedRectCentered(Velk::Texture* texture, const Velk::Vector2& centre,
                                  const Velk::Vector2& size, const Velk::Vector2& texMins,
                                  const Velk::Vector2& texMaxs, float angle,
                                  const Velk::Vector2& scale, Velk::Color color, int combineKind);
    // One line of text from its top-left corner along the angle (degrees),
    // each glyph turned about its own centre; size is the line height.
    void DrawText(const Velk::Vector2& start, std::u16string_view text, const Velk::FontBase& font,
                  Velk::Color color, float size, float angle);
    // The text wrapped into the rectangle's width, lines `size + spacing`
    // apart, aligned by Velk::HorizontalAlignment and VerticalAlignment
    // values (none is left or top).
    void DrawTextBox(const Velk::Aabb2& rect, std::u16string_view text, Velk::Color color,
                     float size, const Velk::FontBase& font, int hAlign, int vAlign, float spacing);

    // Around a graphic's draws: the world transform is saved and multiplied
    // by the context's, and the blend factors follow its blend mode.
    // PopRenderContext restores the world transform.
    void PushRenderContext(const Velk::RenderContext& context);
    void PopRenderContext();
    // The blend factors of a blend mode; a value that is no mode gives the
    // default mode's.
    void SetBlendMode(int mode);

    // Primitives drawn in the current frame.
    int GetDrawCallCount() const { return drawCallCount; }
    // Draw calls the device was actually given in the current frame; fewer
    // than primitives when they are batched.
    int GetDeviceDrawCallCount() const { return deviceDrawCallCount; }
    RenderContext* GetCurrentRenderContext() const { return currentRenderContext; }
    RenderContext* GetDefaultRenderContext() const { return defaultRenderContext; }
    // True between BeginFrame and EndFrame of any renderer.
    static bool IsInFrame();

protected:
    PlatformRenderer() = default;

    int drawCallCount = 0;
    int deviceDrawCallCount = 0;
    RenderContext* currentRenderContext = nullptr;
    RenderContext* defaultRenderContext = nullptr;
};

// Creates the platform's renderer (platform/gl installs it).
using RendererSubsystem = Velk::SubsystemBase<PlatformRenderer>;

extern RendererSubsystem gRendererSubsystem;
// The renderer the application created through gRendererSubsystem; null
// before Startup and after teardown. Reach it with Velk::CheckedService.
extern PlatformRenderer* gRenderer;
