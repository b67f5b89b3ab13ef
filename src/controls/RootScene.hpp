// The root scene: the top of the screen's actor tree, which the
// application updates and draws every frame, and the top of the skin scene.
// It is a modal scene: notifications stop there.
#pragma once

#include "controls/Scene.hpp"

namespace Velk
{

class RootScene : public RTTIClass<RootScene, Scene>
{
public:
    RootScene();
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::RootScene);
