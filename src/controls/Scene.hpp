// Scenes group controls and hear their notifications (a button's click, a
// slider's or an edit box's change); a modal scene keeps them, any other
// passes them on to its parent scene. A scene can draw its content into one
// of the render-target textures "#a".."#d" instead of the screen, where
// other graphics show it through that texture path.
#pragma once

#include "controls/Control.hpp"

namespace Velk
{

class Button;
class Edit;
class ManagedTexture;
class Slider;

enum RenderTargetNumber
{
    RENDER_TARGET_NONE = 0,
    RENDER_TARGET_A = 1,
    RENDER_TARGET_B = 2,
    RENDER_TARGET_C = 3,
    RENDER_TARGET_D = 4,
};

class Scene : public RTTIClass<Scene, SkinnedControl>
{
public:
    Scene();
    // Lets its render texture go.
    ~Scene() override;

    // A modal scene stops a notification; any other hands it to its parent
    // when that is a scene. Script scenes override them to act.
    virtual void OnButtonClick(Button* button);
    virtual void OnSliderChange(Slider* slider);
    virtual void OnEditChange(Edit* edit);

    // With a render target: nothing at all unless the size is positive on
    // both axes; else the content is drawn into the target's texture (the
    // size mapped onto the whole texture), whose scale factors become
    // texture size / scene size, and nothing reaches the screen.
    void RenderInContext(const RenderContext& context) override;
    // Takes the render texture before the frame, so that none is made
    // inside it.
    void AcquireResources() override;

    RenderTargetNumber GetRenderTarget() const { return renderTarget; }
    // Drops the texture of the previous target.
    void SetRenderTarget(RenderTargetNumber value);
    // The target's texture, taken on first use; null without a target.
    ManagedTexture* GetRenderTexture();

    static void RegisterMembers(ClassInfo& info);

protected:
    RenderTargetNumber renderTarget = RENDER_TARGET_NONE;

private:
    void ReleaseRenderTexture();

    ManagedTexture* renderTexture = nullptr;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Scene);
