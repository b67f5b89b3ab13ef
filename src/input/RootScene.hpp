// Scenes group controls and hear their notifications; a scene can draw its
// content into a render-target texture. The root scene is the top of the
// screen's actor tree: the application updates and draws it every frame.
#pragma once

#include "input/Control.hpp"

namespace Velk
{

class Button;
class Edit;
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

    virtual void OnButtonClick(Button* button) { (void)button; }
    virtual void OnSliderChange(Slider* slider) { (void)slider; }
    virtual void OnEditChange(Edit* edit) { (void)edit; }

    RenderTargetNumber GetRenderTarget() const { return renderTarget; }
    void SetRenderTarget(RenderTargetNumber value) { renderTarget = value; }

    static void RegisterMembers(ClassInfo& info);

protected:
    RenderTargetNumber renderTarget = RENDER_TARGET_NONE;
};

class RootScene : public RTTIClass<RootScene, Scene>
{
public:
    RootScene();
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Scene);
VELK_DECLARE_CLASS(Velk::RootScene);
