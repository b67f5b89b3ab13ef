// The engine-drawn mouse cursors. Graphics register cursor templates (actors
// whose timelines hold the markers "Loop" and "FadeOut"); each player's
// pointer shows an instance cloned from the template of the graphic under
// it. When the cursor changes, the old instance plays from "FadeOut" (and
// normally kills itself at the end) while the new one plays from "Loop".
//
// The first player's cursor may hand its picture to the operating system: a
// descendant image named "SystemCursor" becomes the system cursor (and is
// hidden) while system cursors are enabled; a descendant named
// "StandardCursor" is hidden while they are.
#pragma once

#include "scene/CursorRegistry.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace Velk
{

class Actor;
class Application;

class CursorManager : public CursorRegistry
{
public:
    static constexpr int deviceCount = 4;

    explicit CursorManager(Application& application);
    virtual ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // A template without the "Loop" or "FadeOut" marker is an assertion
    // failure.
    int RegisterCursor(Actor* cursor) override;
    void UnregisterCursor(int id) override;
    // Shows the template `id` (0: none) on the device's pointer; the same id
    // again changes nothing.
    void SetCursor(int device, int id);
    int GetCurrentCursor(int device) const;
    void UpdateCursors(int timeDelta);
    void DrawCursors();
    // The passes around drawing a frame: the instances take their textures
    // before it and drop them after.
    void AcquireResources();
    void ReleaseResources();
    // Destroys every instance and template.
    void Cleanup();

    bool GetSystemCursorsEnabled() const { return systemCursorsEnabled; }
    // Re-applies the first device's cursor under the new rule.
    void SetSystemCursorsEnabled(bool value);

    // The device's instances, oldest first (the last one is the current).
    const std::vector<std::unique_ptr<Actor>>& GetInstances(int device) const;
    int GetTemplateCount() const { return int(templates.size()); }

private:
    Actor* FindTemplate(int id) const;
    // Hands the instance's "SystemCursor" image to the operating system, or
    // blanks the system cursor.
    void ApplySystemCursor(Actor& instance);

    Application& application;
    bool systemCursorsEnabled = true;
    std::vector<std::unique_ptr<Actor>> instances[deviceCount];
    std::vector<std::pair<int, std::unique_ptr<Actor>>> templates;
    int nextId = 1;
    int currentIds[deviceCount] = {};
};

} // namespace Velk
