/*
 * InstallPlatform plugs the OpenGL classes into the engine's interfaces: it installs a factory
 * that makes the GL renderer, then factories that make the GL plain, render-target and movie
 * textures, each as a new object.
 */
#include "platform/gl/GLPlatform.hpp"

#include "platform/gl/GLMovieTexture.hpp"
#include "platform/gl/GLPlainTexture.hpp"
#include "platform/gl/GLRenderer.hpp"

namespace Velk::GL
{

void InstallPlatform()
{
    gRendererSubsystem.Install([]() -> PlatformRenderer* { return new GLRenderer(); });
    PlainTexture::InstallFactory([]() -> std::unique_ptr<PlainTexture>
                                 { return std::make_unique<GLPlainTexture>(); });
    RenderTargetTexture::InstallFactory(
        [](int width, int height) -> std::unique_ptr<RenderTargetTexture>
        { return std::make_unique<GLManagedRenderTarget>(width, height); });
    MovieTexture::InstallFactory([]() -> std::unique_ptr<MovieTexture>
                                 { return std::make_unique<GLMovieTexture>(); });
}

} // namespace Velk::GL
