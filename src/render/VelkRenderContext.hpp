// How an actor wants to be drawn: the transform into the screen, the colour
// that modulates its own and the blend mode. Composed down the actor tree and
// applied to each draw by the renderer (PlatformRenderer::PushRenderContext).
//
// Not to be confused with the renderer's ::RenderContext (RenderContext.hpp),
// the drawing target of one window; hence this file's name.
#pragma once

#include "core/Color.hpp"
#include "core/Matrix32.hpp"
#include "render/BlendMode.hpp"

namespace Velk
{

struct RenderContext
{
    Matrix32 transform;
    Color color{0xFFFFFFFF};
    BlendMode blendMode = BLEND_DEFAULT;
};

} // namespace Velk
