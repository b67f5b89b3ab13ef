#include "input/RootScene.hpp"

VELK_DEFINE_CLASS(Velk::Scene, "Velk::Scene", &Velk::Scene::RegisterMembers);
VELK_DEFINE_CLASS(Velk::RootScene, "Velk::RootScene", nullptr);

// Nothing refers to the scene classes by name but scene files: every program
// that links the library keeps them.
extern "C" Velk::ClassInfo* const velk_input_scene_classes[] = {
    &Velk::Control::GetStaticClassInfo(), &Velk::SkinnedControl::GetStaticClassInfo(),
    &Velk::Scene::GetStaticClassInfo(), &Velk::RootScene::GetStaticClassInfo()};

namespace Velk
{

Scene::Scene()
{
    SetCompound(true);
}

RootScene::RootScene()
{
    SetModal(true);
}

void Scene::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("RenderTarget", &Scene::GetRenderTarget, &Scene::SetRenderTarget);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::EnumProperty' { Name 'RenderTarget' Values "
                     "'None,A (256x256),B (256x256),C (512x512),D (1024x1024)' } \t]}");
}

} // namespace Velk
