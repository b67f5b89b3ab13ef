// Scene and skin files name these classes; no code needs to. Programs that
// link the library are linked with this symbol marked undefined, which keeps
// every class (and so its registration) in them.
#include "controls/Button.hpp"
#include "controls/Edit.hpp"
#include "controls/RootScene.hpp"
#include "controls/Slider.hpp"

extern "C" Velk::ClassInfo* const velk_controls_classes[] = {
    &Velk::Control::GetStaticClassInfo(),   &Velk::SkinnedControl::GetStaticClassInfo(),
    &Velk::Button::GetStaticClassInfo(),    &Velk::Edit::GetStaticClassInfo(),
    &Velk::Slider::GetStaticClassInfo(),    &Velk::Scene::GetStaticClassInfo(),
    &Velk::RootScene::GetStaticClassInfo(),
};
