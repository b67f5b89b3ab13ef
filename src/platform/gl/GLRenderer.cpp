/*
 * Draws the engine's 2D primitives with OpenGL by batching them. Each primitive's vertices are
 * transformed by the world matrix on the CPU and dropped when wholly off screen. The rest go into
 * the vertex stream with a draw state built from the bound texture names, the combine kind and the
 * blend factors. Flush runs pending work in order: it shows the frame waiting on the current
 * context, then does a queued clear, then submits the stream. Viewport, projection and
 * render-target changes flush first; texture, blend and combine changes only enter later
 * primitives' state.
 */
#include "platform/gl/GLRenderer.hpp"

#include "core/Debug.hpp"
#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "platform/gl/GLRenderContext.hpp"
#include "platform/gl/GLTexture.hpp"
#include "render/GameRenderWindow.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlatformVideoSystem.hpp"

#include <algorithm>
#include <cmath>
#include <malloc.h>

using namespace Velk;

namespace
{

constexpr float PI = 3.14159265358979323846f;

// The renderers that device textures tell when they go away.
std::vector<GLRenderer*> liveRenderers;

// Indexes the table by the factor's own value, so the engine's blend-factor constants are taken to
// run from BLEND_FACTOR_ZERO in the table's order. Any value outside that range panics.
GLenum GetGLBlendFactor(int factor)
{
    static constexpr GLenum FACTORS[] = {
        GL_ZERO,      GL_ONE,
        GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
        GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
        GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR,
        GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
    };
    if (factor < BLEND_FACTOR_ZERO || factor > BLEND_FACTOR_INV_DEST_ALPHA)
        VELK_PANIC(
            Sprintf("`anonymous-namespace'::GetGLBlendFactor: Invalid blend factor %d", factor));
    return FACTORS[factor];
}

// A bound managed texture holds a reference, so that it counts as in use.
void MarkInUse(Texture* texture)
{
    // Textures that are not managed, and null, are left alone. Each MarkInUse is paired with one
    // ReleaseFromUse when the texture stops being bound.
    if (auto* managed = dynamic_cast<ManagedTexture*>(texture))
        managed->AddReference();
}

void ReleaseFromUse(Texture* texture)
{
    if (auto* managed = dynamic_cast<ManagedTexture*>(texture))
        managed->ReleaseReference();
}

// Widens a 2D affine matrix to a 4x4 with the translation in elements 12 and 13, so that it can
// share the transform stack with the projection. ToMatrix32 reads the same six elements back.
std::array<float, 16> ToMatrix4(const Matrix32& m)
{
    return {m._11, m._12, 0.0f, 0.0f, m._21, m._22, 0.0f, 0.0f,
            0.0f,  0.0f,  1.0f, 0.0f, m._31, m._32, 0.0f, 1.0f};
}

Matrix32 ToMatrix32(const std::array<float, 16>& m)
{
    return Matrix32(m[0], m[1], m[4], m[5], m[12], m[13]);
}

GLVertex MakeVertex(const Vector2& position, Color color, float u = 0.0f, float v = 0.0f)
{
    // Mask coordinates start at zero; only masked fans set them.
    return GLVertex{position.x, position.y, color.bgra, u, v, 0.0f, 0.0f};
}

int DefaultSegments(float radius)
{
    // Segments grow with the radius, but never fall below 12: a radius of 100 gives 8 + 20 = 28
    // segments, and a radius of 10 gives 10, which is raised to 12.
    return std::max(12, 8 + static_cast<int>(radius * 0.2));
}

} // namespace

// Starts with ordinary alpha blending and registers with liveRenderers, so deleted device textures
// are reported to this renderer.
GLRenderer::GLRenderer() : blendSource(GL_SRC_ALPHA), blendDestination(GL_ONE_MINUS_SRC_ALPHA)
{
    liveRenderers.push_back(this);
}

GLRenderer::~GLRenderer()
{
    std::erase(liveRenderers, this);
}

// ---------------------------------------------------------------------------
// Device and contexts

::RenderContext* GLRenderer::CreateRenderContext(void* windowHandle, bool fullScreen)
{
    // An index of -1 means a null window or a display the video system does not know; either is
    // asserted.
    const int adapter = GetAdapterIndex(windowHandle);
    VELK_ASSERT(adapter != -1);
    SDL_Window* window = static_cast<SDL_Window*>(windowHandle);
    // The device, shared by every context, is set up once, with the first context's window.
    if (!deviceCreated)
        CreateDevice(window);

    // The first context is primary, so SetFullScreen below only asserts when a later context asks
    // for full screen.
    const bool primary = contexts.empty();
    contexts.push_back(
        std::make_unique<GLRenderContext>(*this, window, glContext, adapter, primary));
    GLRenderContext* context = contexts.back().get();
    context->SetFullScreen(fullScreen);
    // The game render window's context becomes the default one, the one that OnWindowResize and
    // ResetViewport work with.
    if (gGameRenderWindow && gGameRenderWindow->GetHandle() == windowHandle)
        defaultRenderContext = context;
    return context;
}

void GLRenderer::CreateDevice(SDL_Window* window)
{
    // The render window made the GL context; every context draws with it.
    glContext = SDL_GL_GetCurrentContext();
    // The GL context must already be current on some window; without one, or when it cannot be
    // made current here, the device fails.
    if (!glContext || SDL_GL_MakeCurrent(window, glContext) != 0)
    {
        DebugError(Sprintf("GLRenderer: no OpenGL context for the window: %s\n", SDL_GetError()));
        VELK_PANIC("Failed to create GL device");
    }
    // Epoxy reports the version as major * 10 + minor, so 3.3 is 33; OpenGL ES contexts are
    // refused.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
    {
        DebugError(Sprintf("GLRenderer: OpenGL 3.3 core is needed, the context offers %d.%d\n",
                           epoxy_gl_version() / 10, epoxy_gl_version() % 10));
        VELK_PANIC("Failed to create GL device");
    }
    // Mesa's software rasterizer bins each frame's triangles into memory it
    // mallocs and frees again when the frame is drawn. With glibc's default
    // thresholds the freed top of the heap goes back to the kernel (and
    // large blocks are mapped and unmapped on their own), so the next frame
    // faults every page in again: at 50,000 sprites that was three quarters
    // of the time the draws took to submit. The heap keeps up to 256 MiB of free
    // memory instead, and blocks up to 32 MiB come from it. (Setting one
    // threshold turns glibc's adaptive mapping threshold off, hence both.)
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    std::string error;
    // Builds the stream's shaders; the error text is reported before the panic.
    if (!stream.Create(error))
    {
        DebugError(Sprintf("GLRenderer: shaders failed to build: %s\n", error.c_str()));
        VELK_PANIC("Failed to create GL device");
    }
    // This one framebuffer object serves every render texture; SetRenderTargetTexture attaches
    // each texture to it in turn.
    glGenFramebuffers(1, &framebuffer);

    // Blending stays on for all drawing. Depth testing stays off until SetDepthClipRect turns it
    // on. With culling off, a fan's winding does not matter. Scissoring is on only inside clears.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    blendSource = GL_SRC_ALPHA;
    blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    combineKind = COMBINE_NORMAL;
    // The projection reaches the stream now that the stream exists. deviceCreated is set last, so
    // ApplyViewport and the clears stay inert until now.
    UpdateProjection();
    deviceCreated = true;
}

void GLRenderer::DestroyRenderContext(::RenderContext* context)
{
    auto found = std::find_if(contexts.begin(), contexts.end(),
                              [context](const auto& c) { return c.get() == context; });
    // The context must belong to this renderer.
    VELK_ASSERT(found != contexts.end());
    if (context == currentRenderContext)
    {
        // For the current context, queued draws are flushed and its waiting frame shown while its
        // window still has a context.
        Flush();
        (*found)->Present();
        currentRenderContext = nullptr;
    }
    if (context == defaultRenderContext)
        defaultRenderContext = nullptr;
    const bool wasPrimary = (*found)->IsPrimary();
    contexts.erase(found);
    // The primary role passes to the oldest remaining context, so that some context may still go
    // full screen.
    if (wasPrimary && !contexts.empty())
        contexts.front()->SetPrimary(true);
}

// GLRenderContext::Activate calls this once the GL context is current on the new window. A bound
// render target is released with its reference.
void GLRenderer::OnContextActivated(GLRenderContext&)
{
    // The window's back buffer is drawn into from now on.
    if (renderTarget)
    {
        ReleaseFromUse(renderTarget);
        renderTarget = nullptr;
        renderTargetName = 0;
        UpdateProjection();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The viewport is re-applied because its place in the bottom-up framebuffer depends on the new
    // context's height.
    ApplyViewport();
}

// Finds a context by linear search; returns null when the window has none, a null window included.
GLRenderContext* GLRenderer::FindContext(SDL_Window* window) const
{
    for (const auto& context : contexts)
        if (context->GetWindow() == window)
            return context.get();
    return nullptr;
}

// Order matters. Draws are flushed and the last frame shown while the context is still valid.
// Unbinding both texture stages and the target then drops their references. GL objects are deleted
// only when the device was created. The game render window is detached from any context of this
// renderer before the contexts are freed.
void GLRenderer::Shutdown()
{
    Flush();
    if (currentRenderContext)
        static_cast<GLRenderContext*>(currentRenderContext)->Present();
    SetCurrentTexture(nullptr, 0);
    SetCurrentTexture(nullptr, 1);
    SetRenderTargetTexture(nullptr);
    if (deviceCreated)
    {
        stream.Destroy();
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
        deviceCreated = false;
    }
    if (gGameRenderWindow)
        for (const auto& context : contexts)
            if (gGameRenderWindow->GetRenderContext() == context.get())
                gGameRenderWindow->SetRenderContext(nullptr);
    contexts.clear();
    currentRenderContext = nullptr;
    defaultRenderContext = nullptr;
    glContext = nullptr;
    transformStack.clear();
}

int GLRenderer::GetAdapterIndex(void* windowHandle) const
{
    if (!windowHandle)
        return -1;
    // The adapter is the display the window is on; SDL returns a negative index on failure.
    const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(windowHandle));
    if (display < 0 || (gVideoSystem && display >= gVideoSystem->GetDeviceCount()))
        return -1;
    return display;
}

bool GLRenderer::HasAdapterChanged(::RenderContext* context) const
{
    const auto* glContext = static_cast<GLRenderContext*>(context);
    // True when the window has moved to another display since its context was made.
    return GetAdapterIndex(glContext->GetWindow()) != glContext->GetAdapterIndex();
}

void GLRenderer::OnWindowResize(int width, int height, bool fullScreen)
{
    // Only the default context follows the window's size.
    if (!defaultRenderContext)
        return;
    // Queued draws and a queued clear rectangle were placed using the old height, so they go out
    // first.
    Flush();
    auto* context = static_cast<GLRenderContext*>(defaultRenderContext);
    context->Resize(width, height);
    context->SetFullScreen(fullScreen);
    // The viewport is kept in pixels from the top; its place in GL's
    // bottom-up framebuffer moved with the height.
    if (context == currentRenderContext && !renderTarget)
        ApplyViewport();
}

void GLRenderer::OnBeforeScene()
{
    // Triangle and line counts are kept per scene.
    triangleCount = 0;
    lineCount = 0;
}

void GLRenderer::OnAfterScene()
{
    // The last batch of the scene is submitted here.
    Flush();
    // The context flushes OpenGL as the frame ends.
    stream.OnFrameSubmitted();
}

// ---------------------------------------------------------------------------
// State

void GLRenderer::SetBatching(bool enabled)
{
    // Primitives queued under the old mode go out first. With batching off, EndPrimitive flushes
    // after every primitive.
    Flush();
    batching = enabled;
}

void GLRenderer::Flush()
{
    // Returns at once when nothing is queued, so every state change can call it freely.
    if (!clearPending && !stream.IsPending())
        return;
    // The swap happens here, so the frame waiting is shown just before the next frame's first
    // pixels are written.
    if (currentRenderContext)
        static_cast<GLRenderContext*>(currentRenderContext)->Present();
    if (clearPending)
    {
        clearPending = false;
        auto clear = [&]
        {
            glEnable(GL_SCISSOR_TEST);
            // The clear covers only clearRect, which ClearScreen stored already in device
            // coordinates, because glClear obeys the scissor box.
            glScissor(clearRect[0], clearRect[1], clearRect[2], clearRect[3]);
            glClearColor(clearColor.r / 255.0f, clearColor.g / 255.0f, clearColor.b / 255.0f,
                         clearColor.a / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            return glGetError() == GL_NO_ERROR;
        };
        // On a GL error the clear is tried once more and the second attempt is asserted.
        if (!clear())
            VELK_ASSERT_MSG(clear(), "GLRenderer::ClearScreen failed");
    }
    // Only submissions that drew something count as device draw calls; drawCallCount counts
    // primitives instead.
    if (stream.Flush())
        ++deviceDrawCallCount;
}

void GLRenderer::ResetViewport()
{
    // The whole area is the default context's size, or the current context's when there is no
    // default; with neither, the viewport stays as it is.
    const ::RenderContext* whole =
        defaultRenderContext ? defaultRenderContext : currentRenderContext;
    if (!whole)
        return;
    const auto* context = static_cast<const GLRenderContext*>(whole);
    SetViewport(IntVector2(0, 0), IntVector2(context->GetWidth(), context->GetHeight()));
}

void GLRenderer::GetViewport(IntVector2& position, IntVector2& size) const
{
    position = viewportPosition;
    size = viewportSize;
}

void GLRenderer::SetViewport(const IntVector2& position, const IntVector2& size)
{
    // An unchanged viewport returns before flushing, so repeated calls do not split a batch.
    if (position == viewportPosition && size == viewportSize)
        return;
    Flush();
    viewportPosition = position;
    viewportSize = size;
    ApplyViewport();
}

GLRenderContext* GLRenderer::GetTargetContext() const
{
    return static_cast<GLRenderContext*>(currentRenderContext);
}

// With a window height of 600, a rectangle at y 100 with height 200 becomes y = 600 - 100 - 200 =
// 300 in GL's bottom-up rows. With no current context the height counts as 0.
void GLRenderer::ToDeviceRect(const IntVector2& position, const IntVector2& size, int rect[4]) const
{
    // Render targets are drawn upside down, so their rows already run from
    // the top; the window's framebuffer counts rows from the bottom.
    int y = position.y;
    if (!renderTarget)
    {
        const GLRenderContext* context = GetTargetContext();
        y = (context ? context->GetHeight() : 0) - position.y - size.y;
    }
    rect[0] = position.x;
    rect[1] = y;
    rect[2] = size.x;
    rect[3] = size.y;
}

void GLRenderer::ApplyViewport()
{
    // Before the device exists the values are only kept; OnContextActivated or
    // SetRenderTargetTexture applies them later.
    if (!deviceCreated)
        return;
    int rect[4];
    ToDeviceRect(viewportPosition, viewportSize, rect);
    glViewport(rect[0], rect[1], rect[2], rect[3]);
}

void GLRenderer::SetProjection2D(float left, float top, float right, float bottom)
{
    // Setting a projection resets the world transform to identity.
    world = Matrix32();
    // Orthographic from (left, top)..(right, bottom) onto the viewport, depth
    // kept as it is: with pixel centres at half-integers, (x + 0.5, y + 0.5)
    // is the centre of pixel (x, y) and needs no offset.
    Matrix4 matrix{};
    // For left 0, right 800, top 0, bottom 600: element 0 is 2/800, element 5 is -1/300, element
    // 12 is -1 and element 13 is 1. So (0, 0) maps to (-1, 1), the top left, and (800, 600) maps
    // to (1, -1).
    matrix[0] = 2.0f / (right - left);
    matrix[5] = 2.0f / (top - bottom);
    matrix[10] = 1.0f;
    matrix[12] = (left + right) / (left - right);
    matrix[13] = (top + bottom) / (bottom - top);
    matrix[15] = 1.0f;
    // An identical projection keeps the current batch.
    if (matrix == projection)
        return;
    Flush();
    projection = matrix;
    UpdateProjection();
}

void GLRenderer::UpdateProjection()
{
    Matrix4 matrix = projection;
    // For a render target the output y (elements 1, 5, 9 and 13) is negated, so the top of the
    // view lands on the texture's first row. The stored projection stays unflipped, so push, pop
    // and IsOutsideView see the same matrix either way.
    if (renderTarget)
        for (int row = 0; row < 4; ++row)
            matrix[row * 4 + 1] = -matrix[row * 4 + 1];
    stream.SetProjection(matrix.data());
}

void GLRenderer::MultiplyTransform(const Matrix32& matrix)
{
    // Transform uses row vectors, so the new matrix applies to vertices before the existing world
    // transform.
    world = matrix * world;
}

void GLRenderer::PushTransform(int which)
{
    // World and projection share one stack, and a saved matrix carries no tag, so pops must mirror
    // pushes in reverse order with the same which.
    transformStack.push_back(which == TRANSFORM_WORLD ? ToMatrix4(world) : projection);
}

void GLRenderer::PopTransform(int which)
{
    VELK_ASSERT(!transformStack.empty());
    const Matrix4 saved = transformStack.back();
    transformStack.pop_back();
    // Popping the world needs no flush, because the world matrix is applied to vertices on the CPU
    // as they are added.
    if (which == TRANSFORM_WORLD)
    {
        world = ToMatrix32(saved);
        return;
    }
    if (saved == projection)
        return;
    Flush();
    projection = saved;
    UpdateProjection();
}

void GLRenderer::SetBlendFactors(int source, int destination)
{
    // Nothing is flushed here; the factors enter the draw state of later primitives.
    blendSource = GetGLBlendFactor(source);
    blendDestination = GetGLBlendFactor(destination);
}

void GLRenderer::SetCombineKind(int kind)
{
    VELK_ASSERT(kind == COMBINE_NORMAL || kind == COMBINE_FLAT_COLOR || kind == COMBINE_MASKED);
    // Only stored: primitives read it in MakeDrawState, and the draw calls set it back to normal
    // after themselves.
    combineKind = kind;
}

void GLRenderer::SetCurrentTexture(Texture* texture, int stage)
{
    VELK_ASSERT_MSG(stage == 0 || stage == 1, "GLRenderer::SetCurrentTexture failed");
    // Nothing is flushed and nothing goes to GL. The name is recorded for MakeDrawState, and the
    // stream keeps earlier primitives' own names.
    if (boundTextures[stage] == texture)
        return;
    unsigned name = 0;
    if (texture)
    {
        name = GL::GetTextureName(texture->GetSystemHandle());
        VELK_ASSERT_MSG(name != 0, "GLRenderer::SetCurrentTexture failed");
        // The new texture gains its reference before the old one loses its own.
        MarkInUse(texture);
    }
    ReleaseFromUse(boundTextures[stage]);
    boundTextures[stage] = texture;
    boundNames[stage] = name;
}

void GLRenderer::SetRenderTargetTexture(Texture* texture)
{
    if (texture == renderTarget)
        return;
    // Queued draws go to the old target before the framebuffer changes.
    Flush();
    unsigned name = 0;
    if (texture)
    {
        name = GL::GetTextureName(texture->GetSystemHandle());
        VELK_ASSERT_MSG(name != 0 && deviceCreated, "GLRenderer::SetRenderTargetTexture failed");
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Level 0 of the texture becomes colour attachment 0, and the framebuffer must then be
        // complete.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        VELK_ASSERT_MSG(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE,
                        "GLRenderer::SetRenderTargetTexture failed");
        MarkInUse(texture);
    }
    else if (deviceCreated)
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ReleaseFromUse(renderTarget);
    renderTarget = texture;
    renderTargetName = name;
    UpdateProjection();

    // The viewport covers the new target.
    viewportPosition = IntVector2(0, 0);
    // The viewport spans the texture's allocated storage, not only its image. It is set directly,
    // without SetViewport, because the flush already happened.
    if (texture)
        viewportSize = IntVector2(texture->GetAllocatedWidth(), texture->GetAllocatedHeight());
    else if (const GLRenderContext* context = GetTargetContext())
        viewportSize = IntVector2(context->GetWidth(), context->GetHeight());
    ApplyViewport();
    // A new target starts transparent black; the clear is queued for the next Flush.
    if (texture)
        ClearScreen(Color(0x00000000));
}

void GLRenderer::ClearScreen(Color color)
{
    VELK_ASSERT_MSG(deviceCreated, "GLRenderer::ClearScreen failed");
    // Earlier draws go out before the clear, which waits for the next Flush.
    Flush();
    // Only the viewport is cleared, by the next Flush: every change of the
    // framebuffer or of what it shows flushes first.
    ToDeviceRect(viewportPosition, viewportSize, clearRect);
    clearColor = color;
    clearPending = true;
}

// Depth is cleared to 0 everywhere, then to 1.0 inside the rectangle by scissoring the clear.
// Under GL_LESS, fragments outside it then always fail, and fragments inside pass when their depth
// is below 1.0. The depth test stays on after this call.
void GLRenderer::SetDepthClipRect(const IntVector2& position, const IntVector2& size)
{
    VELK_ASSERT(deviceCreated);
    Flush();
    glDepthMask(GL_TRUE);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    int rect[4];
    ToDeviceRect(position, size, rect);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect[0], rect[1], rect[2], rect[3]);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Draws test against the rectangle without writing depth themselves,
    // so that overlapping draws inside it all show.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
}

void GLRenderer::OnDeviceTextureDeleted(unsigned name)
{
    // Every live renderer is told, since the texture may be bound or queued in any of them.
    for (GLRenderer* renderer : liveRenderers)
        renderer->ForgetDeviceTexture(name);
}

void GLRenderer::ForgetDeviceTexture(unsigned name)
{
    // Name 0 is never a texture, and before the device exists there is nothing to forget.
    if (!deviceCreated || name == 0)
        return;
    // Queued draws that use the texture, or draw into it, run while it still exists.
    if (stream.UsesTexture(name) || renderTargetName == name)
        Flush();
    for (int stage = 0; stage < 2; ++stage)
        if (boundNames[stage] == name)
        {
            // The stages are cleared without ReleaseFromUse, since the texture is going away.
            boundTextures[stage] = nullptr;
            boundNames[stage] = 0;
        }
    if (renderTargetName == name)
    {
        // Drawing goes back to the window, as after SetRenderTargetTexture
        // (null); the texture is going away, so it is not released.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        renderTarget = nullptr;
        renderTargetName = 0;
        UpdateProjection();
        viewportPosition = IntVector2(0, 0);
        if (const GLRenderContext* context = GetTargetContext())
            viewportSize = IntVector2(context->GetWidth(), context->GetHeight());
        ApplyViewport();
    }
    // Finally the stream drops the name.
    stream.ForgetTexture(name);
}

// ---------------------------------------------------------------------------
// Primitives

GLDrawState GLRenderer::MakeDrawState(unsigned mode) const
{
    // The stage-1 texture enters the state only for masked draws, so a mask left bound plays no
    // part in other draws' state.
    GLDrawState state;
    state.textures[0] = boundNames[0];
    state.textures[1] = combineKind == COMBINE_MASKED ? boundNames[1] : 0;
    state.combineKind = combineKind;
    state.blendSource = blendSource;
    state.blendDestination = blendDestination;
    state.mode = mode;
    return state;
}

void GLRenderer::Transform(GLVertex* vertices, int count, const Matrix32* local) const
{
    // The local matrix applies before the world transform. Only positions change; texture
    // coordinates pass through.
    const Matrix32 m = local ? *local * world : world;
    for (int i = 0; i < count; ++i)
    {
        const float x = vertices[i].x;
        const float y = vertices[i].y;
        vertices[i].x = x * m._11 + y * m._21 + m._31;
        vertices[i].y = x * m._12 + y * m._22 + m._32;
    }
}

bool GLRenderer::IsOutsideView(const GLVertex* vertices, int count) const
{
    // Each vertex in clip coordinates (x, y, w) against the planes
    // -w <= x <= w and -w <= y <= w, counting those beyond each.
    const Matrix4& p = projection;
    int left = 0, right = 0, below = 0, above = 0;
    for (int i = 0; i < count; ++i)
    {
        const float x = vertices[i].x;
        const float y = vertices[i].y;
        const float w = x * p[3] + y * p[7] + p[15];
        // A vertex with w at or below zero, or NaN, stops the test, and the fan is drawn.
        if (!(w > 0.0f))
            return false;
        const float cx = x * p[0] + y * p[4] + p[12];
        const float cy = x * p[1] + y * p[5] + p[13];
        left += cx < -w;
        right += cx > w;
        below += cy < -w;
        above += cy > w;
    }
    // A fan is dropped only when every vertex lies beyond the same plane. A fan whose vertices lie
    // beyond different edges is kept even if it covers nothing.
    return left == count || right == count || below == count || above == count;
}

void GLRenderer::AddFan(const char* name, GLVertex* vertices, int count, const Matrix32* local)
{
    Transform(vertices, count, local);
    // A fan wholly beyond one edge of the viewport covers no pixel: OpenGL
    // would transform, clip and drop it on this thread. Particles and
    // sprites that have wandered off the screen cost nothing more here.
    if (count > 0 && IsOutsideView(vertices, count))
    {
        // Dropped fans still count their triangles and their primitive.
        triangleCount += std::max(count - 2, 0);
        EndPrimitive();
        return;
    }
    const GLDrawState state = MakeDrawState(GL_TRIANGLES);
    // When the stream cannot take this state or this many vertices, the queued batch goes out
    // first. Begin returns the stream index of the fan's first vertex.
    if (!stream.Accepts(state, count))
        Flush();
    const uint16_t base = stream.Begin(state, count, name);
    for (int i = 0; i < count; ++i)
        stream.AddVertex(vertices[i]);
    // Fan triangulation: with 4 vertices from base b this gives the triangles (b, b+1, b+2) and
    // (b, b+2, b+3), that is count - 2 triangles.
    for (int i = 1; i + 1 < count; ++i)
    {
        stream.AddIndex(base);
        stream.AddIndex(static_cast<uint16_t>(base + i));
        stream.AddIndex(static_cast<uint16_t>(base + i + 1));
    }
    triangleCount += std::max(count - 2, 0);
    EndPrimitive();
}

void GLRenderer::AddLineStrip(const char* name, GLVertex* vertices, int count)
{
    // Line strips are neither culled nor given a local matrix.
    Transform(vertices, count, nullptr);
    const GLDrawState state = MakeDrawState(GL_LINES);
    if (!stream.Accepts(state, count))
        Flush();
    const uint16_t base = stream.Begin(state, count, name);
    for (int i = 0; i < count; ++i)
        stream.AddVertex(vertices[i]);
    // Each segment is its own index pair for GL_LINES: 5 vertices give 4 lines.
    for (int i = 0; i + 1 < count; ++i)
    {
        stream.AddIndex(static_cast<uint16_t>(base + i));
        stream.AddIndex(static_cast<uint16_t>(base + i + 1));
    }
    lineCount += std::max(count - 1, 0);
    EndPrimitive();
}

void GLRenderer::EndPrimitive()
{
    // Counts every primitive; with batching off each one is submitted on its own.
    ++drawCallCount;
    if (!batching)
        Flush();
}

void GLRenderer::DrawTexturedRect2d(Texture* texture, const Vector2& mins, const Vector2& maxs,
                                    const Vector2& texMins, const Vector2& texMaxs, float angle,
                                    const Vector2& scale, Color color, int kind)
{
    // A texture is required here, unlike in DrawTexturedQuad2D.
    VELK_ASSERT(texture != nullptr);
    SetCurrentTexture(texture, 0);
    SetCombineKind(kind);
    // Coordinates of the image into coordinates of its storage.
    const float su = float(texture->GetWidth()) / float(texture->GetAllocatedWidth());
    const float sv = float(texture->GetHeight()) / float(texture->GetAllocatedHeight());
    const float u0 = texMins.x * su;
    const float v0 = texMins.y * sv;
    const float u1 = texMaxs.x * su;
    const float v1 = texMaxs.y * sv;
    GLVertex vertices[4] = {
        MakeVertex(mins, color, u0, v0),
        MakeVertex(Vector2(maxs.x, mins.y), color, u1, v0),
        MakeVertex(maxs, color, u1, v1),
        MakeVertex(Vector2(mins.x, maxs.y), color, u0, v1),
    };
    if (angle != 0.0f || scale.x != 1.0f || scale.y != 1.0f)
    {
        // Scaled, then rotated, about the rectangle's centre: the product
        // of moving the centre to the origin, scaling, rotating and moving
        // it back, written out (the same sums of the same products, without
        // the terms that multiply by zero; sprites and particles draw many).
        const Vector2 centre = (mins + maxs) * 0.5f;
        // The angle is in degrees. The matrix takes each point to (p - centre) * scale, rotated,
        // plus centre.
        const float radians = angle * PI / 180.0f;
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        const float x = -centre.x * scale.x;
        const float y = -centre.y * scale.y;
        const Matrix32 local(scale.x * c, scale.x * s, scale.y * -s, scale.y * c,
                             x * c + y * -s + centre.x, x * s + y * c + centre.y);
        AddFan("DrawTexturedRect2d", vertices, 4, &local);
    }
    else
        AddFan("DrawTexturedRect2d", vertices, 4);
    // The combine kind is set back to normal, so it does not leak into later draws.
    SetCombineKind(COMBINE_NORMAL);
}

void GLRenderer::DrawTexturedQuad2D(Texture* texture, const Vector2 positions[4],
                                    const Vector2 texCoords[4], const Color colors[4], int kind)
{
    // A null texture draws untextured, and the coordinate scales stay at 1.
    SetCurrentTexture(texture, 0);
    SetCombineKind(kind);
    float su = 1.0f;
    float sv = 1.0f;
    if (texture)
    {
        su = float(texture->GetWidth()) / float(texture->GetAllocatedWidth());
        sv = float(texture->GetHeight()) / float(texture->GetAllocatedHeight());
    }
    GLVertex vertices[4];
    for (int i = 0; i < 4; ++i)
        vertices[i] = MakeVertex(positions[i], colors[i], texCoords[i].x * su, texCoords[i].y * sv);
    AddFan("DrawTexturedQuad2D", vertices, 4);
    SetCombineKind(COMBINE_NORMAL);
}

void GLRenderer::DrawMaskedTriangleFans2d(Texture* texture, Texture* mask, const Vector2* positions,
                                          const Vector2* texCoords, const Vector2* maskCoords,
                                          int count, Color color)
{
    // The count must fit the fixed array of 100 vertices, and a fan needs at least 3.
    VELK_ASSERT_MSG(count >= 3 && count < 100, "GLRenderer::DrawMaskedTriangleFans2d failed");
    SetCurrentTexture(texture, 0);
    SetCurrentTexture(mask, 1);
    SetCombineKind(COMBINE_MASKED);
    GLVertex vertices[100];
    for (int i = 0; i < count; ++i)
    {
        vertices[i] = MakeVertex(positions[i], color, texCoords[i].x, texCoords[i].y);
        vertices[i].maskU = maskCoords[i].x;
        vertices[i].maskV = maskCoords[i].y;
    }
    AddFan("DrawMaskedTriangleFans2d", vertices, count);
    SetCombineKind(COMBINE_NORMAL);
    // The mask is unbound afterwards, so stage 1 drops its reference.
    SetCurrentTexture(nullptr, 1);
}

void GLRenderer::DrawVector2d(const Vector2& from, const Vector2& to, Color fromColor,
                              Color toColor)
{
    // Lines draw untextured.
    SetCurrentTexture(nullptr, 0);
    GLVertex vertices[2] = {MakeVertex(from, fromColor), MakeVertex(to, toColor)};
    AddLineStrip("DrawVector2d", vertices, 2);
}

void GLRenderer::DrawLines(const Vector2* positions, int count, int, Color color)
{
    // The third argument is ignored. Positions pair up as separate segments, each its own
    // primitive.
    VELK_ASSERT_MSG(count % 2 == 0, "GLRenderer::DrawLines : numPositions must be an even number");
    for (int i = 0; i + 1 < count; i += 2)
        DrawVector2d(positions[i], positions[i + 1], color, color);
}

void GLRenderer::DrawAabb2d(const Vector2& mins, const Vector2& maxs, Color color, bool filled)
{
    SetCurrentTexture(nullptr, 0);
    GLVertex vertices[5] = {
        MakeVertex(mins, color), MakeVertex(Vector2(maxs.x, mins.y), color),
        MakeVertex(maxs, color), MakeVertex(Vector2(mins.x, maxs.y), color),
        MakeVertex(mins, color),
    };
    // Filled draws the first four corners as a fan; an outline uses all five points, the fifth
    // closing the box.
    if (filled)
        AddFan("DrawAabb2d", vertices, 4);
    else
        AddLineStrip("DrawAabb2d", vertices, 5);
}

void GLRenderer::DrawCircle2d(const Vector2& centre, float radius, Color color, int segments)
{
    // A segment count of -1 picks one from the radius.
    if (segments == -1)
        segments = DefaultSegments(radius);
    SetCurrentTexture(nullptr, 0);
    // Closed: the last point is the first.
    std::vector<GLVertex> vertices(std::max(segments + 1, 0));
    for (int i = 0; i < segments; ++i)
    {
        const float angle = 2.0f * PI * float(i) / float(segments);
        vertices[i] = MakeVertex(
            Vector2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)),
            color);
    }
    if (segments > 0)
        vertices[segments] = vertices[0];
    AddLineStrip("DrawCircle2d", vertices.data(), static_cast<int>(vertices.size()));
}

void GLRenderer::DrawGradientCircle2d(const Vector2& centre, float radius, Color innerColor,
                                      Color outerColor, int segments)
{
    if (segments == -1)
        segments = std::min(DefaultSegments(radius), 32);
    SetCurrentTexture(nullptr, 0);
    // The centre, then the rim closed on its first point.
    std::vector<GLVertex> vertices(std::max(segments + 2, 1));
    vertices[0] = MakeVertex(centre, innerColor);
    for (int i = 0; i < segments; ++i)
    {
        const float angle = 2.0f * PI * float(i) / float(segments);
        vertices[i + 1] = MakeVertex(
            Vector2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)),
            outerColor);
    }
    if (segments > 0)
        vertices[segments + 1] = vertices[1];
    AddFan("DrawGradientCircle2d", vertices.data(), static_cast<int>(vertices.size()));
}
