// The end of an editor folder opened by a FolderBegin (see FolderBegin.hpp).
#pragma once

#include "scene/Actor.hpp"

namespace Velk
{

class FolderEnd : public RTTIClass<FolderEnd, Actor>
{
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::FolderEnd);
