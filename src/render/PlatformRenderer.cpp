/*
 * Holds the parts of the renderer shared by every platform: opening and closing frames, setting up
 * the default context, laying out text, and pushing and popping render contexts. All of it runs
 * through the platform's virtual operations. The open-frame flag is one file-level value shared by
 * every renderer instance, so BeginFrame and EndFrame must alternate across all of them.
 */
#include "render/PlatformRenderer.hpp"

#include "core/Failure.hpp"
#include "core/SinCos.hpp"
#include "render/FontBase.hpp"
#include "render/TextAlignment.hpp"
#include "render/VelkRenderContext.hpp"

RendererSubsystem gRendererSubsystem;
PlatformRenderer* gRenderer = nullptr;

using namespace Velk;

namespace
{

bool inFrame = false;

} // namespace

PlatformRenderer::~PlatformRenderer() = default;

bool PlatformRenderer::IsInFrame()
{
    return inFrame;
}

void PlatformRenderer::BeginFrame()
{
    VELK_ASSERT(!inFrame);
    inFrame = true;
    // The counters restart each frame, so they report only the current one.
    drawCallCount = 0;
    deviceDrawCallCount = 0;
    // When the device cannot render, the frame still opens and OnBeforeScene still runs, so
    // callers need not check.
    if (CanRender())
        currentRenderContext->BeginRenderFrame();
    OnBeforeScene();
}

void PlatformRenderer::EndFrame()
{
    VELK_ASSERT(inFrame);
    // Only the default context's viewport is reset; another current context keeps its viewport as
    // set.
    if (currentRenderContext == defaultRenderContext)
        ResetViewport();
    // Unbinds stage 0 so that no managed texture stays counted as in use between frames.
    SetCurrentTexture(nullptr, 0);
    OnAfterScene();
    // A frame that could not be drawn counts as presented.
    const bool presented = CanRender() ? currentRenderContext->EndRenderFrame() : true;
    AfterPresent(presented);
    // Cleared last, so IsInFrame stays true through OnAfterScene and AfterPresent.
    inFrame = false;
}

void PlatformRenderer::SetDefaultRenderContext(::RenderContext* context)
{
    defaultRenderContext = context;
    // Activate runs only when the context changes, while the viewport is reset either way.
    // BeginFrame asserts that no frame is open, so this must be called outside a frame.
    if (context != currentRenderContext)
    {
        currentRenderContext = context;
        context->Activate();
    }
    ResetViewport();
    for (int frame = 0; frame < 2; ++frame)
    {
        BeginFrame();
        ClearScreen(Color(0xFF000000));
        EndFrame();
    }
}

void PlatformRenderer::DrawTexturedRectCentered(Texture* texture, const Vector2& centre,
                                                const Vector2& size, const Vector2& texMins,
                                                const Vector2& texMaxs, float angle,
                                                const Vector2& scale, Color color, int combineKind)
{
    // A centre of (100, 50) and a size of (40, 20) give corners (80, 40) and (120, 60).
    const Vector2 half = size * 0.5f;
    DrawTexturedRect2d(texture, centre - half, centre + half, texMins, texMaxs, angle, scale, color,
                       combineKind);
}

void PlatformRenderer::DrawText(const Vector2& start, std::u16string_view text,
                                const FontBase& font, Color color, float size, float angle)
{
    // The engine's own sine and cosine, so that text turns exactly as the
    // actors around it do.
    float sine = 0.0f;
    float cosine = 1.0f;
    // Degrees become radians by pi / 180: 90 degrees gives a direction of about (0, 1), so the
    // text runs down the screen.
    SinCos(static_cast<float>(angle * 0.017453292519943295), sine, cosine);
    const Vector2 direction(cosine, sine);
    Texture* texture = font.GetTexture();

    Vector2 pen = start;
    uint16_t previous = 0;
    for (char16_t code : text)
    {
        const GlyphMetrics& glyph = font.GetGlyph(code);
        // Each glyph moves the pen three times along the line, all scaled by size: the leading
        // width plus kerning before drawing, then the cell width and the trailing width after.
        pen = pen +
              direction * ((glyph.acWidths.x + font.GetKerning(previous, glyph.charCode)) * size);
        // Without a font texture the pen still advances, so the layout is unchanged.
        if (texture)
            DrawTexturedRect2d(texture, pen, pen + glyph.cellSize * size, glyph.texPosition,
                               glyph.texPosition + glyph.texSize, angle, Vector2(1.0f, 1.0f), color,
                               COMBINE_NORMAL);
        pen = pen + direction * (glyph.cellSize.x * size);
        pen = pen + direction * (glyph.acWidths.y * size);
        previous = glyph.charCode;
    }
}

void PlatformRenderer::DrawTextBox(const Aabb2& rect, std::u16string_view text, Color color,
                                   float size, const FontBase& font, int hAlign, int vAlign,
                                   float spacing)
{
    if (text.empty())
        return;
    const float width = rect.maxs.x - rect.mins.x;
    float y = rect.mins.y;
    // With rect y 0..100 and text 30 tall, bottom alignment starts at 70 and centre at 35; any
    // other value keeps the top.
    if (vAlign == ALIGN_VERTICAL_BOTTOM)
        y = rect.maxs.y - font.CalcTextHeight(text, width, size, spacing);
    else if (vAlign == ALIGN_VERTICAL_CENTER)
        y = (rect.mins.y + rect.maxs.y) * 0.5f -
            font.CalcTextHeight(text, width, size, spacing) * 0.5f;

    // Line after line until the text ends, or until a break would not move
    // on: in a box with no width, a line that takes no character would
    // otherwise come back forever.
    for (int start = 0;;)
    {
        const int end = font.FindLineBreak(start, width, text, size);
        const std::u16string_view line = text.substr(start, end - start);
        float offset = 0.0f;
        if (hAlign == ALIGN_HORIZONTAL_RIGHT)
            offset = width - font.MeasureText(line, size).x;
        else if (hAlign == ALIGN_HORIZONTAL_CENTER)
            offset = (width - font.MeasureText(line, size).x) * 0.5f;
        DrawText(Vector2(rect.mins.x + offset, y), line, font, color, size, 0.0f);
        y += size + spacing;
        const int next = font.NextLineStart(end, text);
        if (next <= start)
            break;
        start = next;
    }
}

void PlatformRenderer::PushRenderContext(const Velk::RenderContext& context)
{
    // The transform is saved before multiplying, so PopRenderContext restores the one from before
    // the context; the blend factors are not restored.
    PushTransform(TRANSFORM_WORLD);
    MultiplyTransform(context.transform);
    SetBlendMode(context.blendMode);
}

void PlatformRenderer::PopRenderContext()
{
    PopTransform(TRANSFORM_WORLD);
}

void PlatformRenderer::SetBlendMode(int mode)
{
    const BlendFactors factors = GetBlendModeFactors(mode);
    SetBlendFactors(factors.source, factors.destination);
}
