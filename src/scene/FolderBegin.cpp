#include "scene/FolderBegin.hpp"

#include "scene/FolderEnd.hpp"

VELK_DEFINE_CLASS(Velk::FolderBegin, "Velk::FolderBegin", &Velk::FolderBegin::RegisterMembers);

namespace Velk
{

void FolderBegin::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Expanded", &FolderBegin::GetExpanded, &FolderBegin::SetExpanded);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::BoolProperty' { Name 'Expanded' }\t]}");
}

} // namespace Velk

// Nothing calls the folder classes: scene files name them. The scene
// library's users are linked with this symbol marked undefined, which keeps
// both classes (and so their registration) in every program (see
// src/scene/CMakeLists.txt).
extern "C" Velk::ClassInfo* const velk_scene_folder_classes[] = {
    &Velk::FolderBegin::GetStaticClassInfo(), &Velk::FolderEnd::GetStaticClassInfo()};
