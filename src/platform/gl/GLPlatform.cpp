#include "platform/gl/GLPlatform.hpp"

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
}

} // namespace Velk::GL
