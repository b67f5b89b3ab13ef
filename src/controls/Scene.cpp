/*
 * Implements scenes: controls that pass button, slider and edit notifications up the chain of
 * parent scenes until a modal one stops them. A scene can also draw its subtree into a managed
 * render-target texture instead of the screen. RenderTargetKey names that texture,
 * GetRenderTexture fetches it on first use, and it is released whenever the target is set or the
 * scene is destroyed. RenderInContext saves the renderer's viewport and transforms, points output
 * at the texture with a projection matching the scene's size, draws, then restores them. The root
 * scene is made modal here, so notifications end there.
 */
#include "controls/Scene.hpp"

#include "controls/RootScene.hpp"
#include "render/ManagedTexture.hpp"
#include "render/PlatformRenderer.hpp"
#include "render/TextureManager.hpp"

VELK_DEFINE_CLASS(Velk::Scene, "Velk::Scene", &Velk::Scene::RegisterMembers);
VELK_DEFINE_CLASS(Velk::RootScene, "Velk::RootScene", nullptr);

namespace Velk
{

namespace
{

// Maps the target to the texture manager's key; RENDER_TARGET_NONE and any other value give null,
// meaning no texture.
const char* RenderTargetKey(RenderTargetNumber target)
{
    switch (target)
    {
    case RENDER_TARGET_A:
        return "#a";
    case RENDER_TARGET_B:
        return "#b";
    case RENDER_TARGET_C:
        return "#c";
    case RENDER_TARGET_D:
        return "#d";
    default:
        return nullptr;
    }
}

} // namespace

Scene::Scene()
{
    SetCompound(true);
}

Scene::~Scene()
{
    // The texture fetched by GetRenderTexture is handed back to the manager.
    ReleaseRenderTexture();
}

void Scene::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("RenderTarget", &Scene::GetRenderTarget, &Scene::SetRenderTarget);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::EnumProperty' { Name 'RenderTarget' Values "
                     "'None,A (256x256),B (256x256),C (512x512),D (1024x1024)' }\t]}");
}

void Scene::OnButtonClick(Button* button)
{
    // A modal scene swallows the notification. A non-modal one forwards it only when its parent is
    // a scene, so a non-scene parent also ends the chain.
    if (modal)
        return;
    if (Scene* parentScene = dynamic_cast<Scene*>(GetParent()))
        parentScene->OnButtonClick(button);
}

void Scene::OnSliderChange(Slider* slider)
{
    // Same rule as for button clicks.
    if (modal)
        return;
    if (Scene* parentScene = dynamic_cast<Scene*>(GetParent()))
        parentScene->OnSliderChange(slider);
}

void Scene::OnEditChange(Edit* edit)
{
    // Same rule as for button clicks.
    if (modal)
        return;
    if (Scene* parentScene = dynamic_cast<Scene*>(GetParent()))
        parentScene->OnEditChange(edit);
}

void Scene::SetRenderTarget(RenderTargetNumber value)
{
    renderTarget = value;
    // Released even when the value is unchanged; the next GetRenderTexture fetches by the new key.
    ReleaseRenderTexture();
}

void Scene::ReleaseRenderTexture()
{
    if (!renderTexture)
        return;
    // The manager goes at exit before scenes that outlive the application.
    if (TextureManager::IsAlive())
        TextureManager::GetInstance()->ReleaseTexture(renderTexture);
    renderTexture = nullptr;
}

ManagedTexture* Scene::GetRenderTexture()
{
    const char* key = RenderTargetKey(renderTarget);
    if (!key)
        return nullptr;
    // Fetched once and kept until released; if the manager returns null, the next call asks again.
    if (!renderTexture)
        renderTexture = TextureManager::GetInstance()->GetTexture(key);
    return renderTexture;
}

void Scene::AcquireResources()
{
    SkinnedControl::AcquireResources();
    // Fetches the texture ahead of time when a renderer exists, so the first render need not.
    if (renderTarget != RENDER_TARGET_NONE && gRenderer)
        GetRenderTexture();
}

void Scene::RenderInContext(const RenderContext& context)
{
    if (renderTarget == RENDER_TARGET_NONE)
    {
        SkinnedControl::RenderInContext(context);
        return;
    }
    const Vector2 size = GetSize();
    // Written as negations so that a NaN size is rejected too; a zero-sized scene draws nothing.
    if (!(size.x > 0.0f) || !(size.y > 0.0f) || !gRenderer)
        return;
    ManagedTexture* texture = GetRenderTexture();
    if (!texture)
        return;
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    // Maps scene units to texture pixels: a 256x256 texture on a 512x128 scene gives a scale of
    // 0.5 by 2.
    texture->SetScale(float(width) / size.x, float(height) / size.y);

    PlatformRenderer& renderer = *gRenderer;
    // Both transforms and the viewport are saved here and restored below, so the caller's
    // rendering resumes unchanged.
    renderer.PushTransform(TRANSFORM_PROJECTION);
    renderer.PushTransform(TRANSFORM_WORLD);
    IntVector2 viewportPosition;
    IntVector2 viewportSize;
    renderer.GetViewport(viewportPosition, viewportSize);
    renderer.SetRenderTargetTexture(texture);
    renderer.SetViewport(IntVector2(0, 0), IntVector2(width, height));
    // The projection spans the scene's own size, so children drawn in scene coordinates fill the
    // whole texture.
    renderer.SetProjection2D(0.0f, 0.0f, size.x, size.y);
    // The caller's context is not carried into the texture; the subtree draws with a default one.
    SkinnedControl::RenderInContext(RenderContext());
    renderer.SetRenderTargetTexture(nullptr);
    renderer.SetViewport(viewportPosition, viewportSize);
    renderer.PopTransform(TRANSFORM_WORLD);
    renderer.PopTransform(TRANSFORM_PROJECTION);
}

RootScene::RootScene()
{
    // Modal, so the notification methods above stop at the root scene.
    SetModal(true);
}

} // namespace Velk
