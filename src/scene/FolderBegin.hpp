// Editor markers that bracket a range of siblings into a folder:
// FolderBegin opens it (and remembers whether the editor shows it
// expanded), FolderEnd closes it. Neither does anything in a running game.
#pragma once

#include "scene/Actor.hpp"

namespace Velk
{

class FolderBegin : public RTTIClass<FolderBegin, Actor>
{
public:
    bool GetExpanded() const { return expanded; }
    void SetExpanded(bool value) { expanded = value; }

    static void RegisterMembers(ClassInfo& info);

private:
    bool expanded = true;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::FolderBegin);
