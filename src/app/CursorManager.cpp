/*
 * Keeps, for each of four pointer devices, a list of cursor instances cloned from registered
 * templates, and keeps the first device's system cursor in step with them. RegisterCursor takes
 * ownership of a template and returns an id. SetCursor fades out the newest instance and pushes a
 * fresh clone. Each frame, UpdateCursors moves, advances and prunes the instances, and DrawCursors
 * renders them. The manager installs itself as the current CursorRegistry when it is built.
 */
#include "app/CursorManager.hpp"

#include "app/Application.hpp"
#include "core/Failure.hpp"
#include "graphics/Graphic.hpp"
#include "graphics/Image.hpp"
#include "scene/Actor.hpp"

namespace Velk
{

namespace
{

const char* const kLoopMarker = "Loop";
const char* const kFadeOutMarker = "FadeOut";
// Both names are searched at any depth in an instance: the first names the image handed to the
// system, the second is hidden while system cursors are enabled.
const char* const kSystemCursor = "SystemCursor";
const char* const kStandardCursor = "StandardCursor";

void PlaceAt(Actor& actor, const Vector2& position)
{
    if (Graphic* graphic = dynamic_cast<Graphic*>(&actor))
        graphic->SetPosition(position);
}

void HideDescendant(Actor& actor, const char* name)
{
    if (Graphic* graphic = dynamic_cast<Graphic*>(actor.FindChild(name, true)))
        graphic->SetVisible(false);
}

} // namespace

CursorManager::CursorManager(Application& application) : application(application)
{
    CursorRegistry::SetCurrent(this);
}

// The registry is cleared only while it still points here, so a newer manager that took over stays
// registered.
CursorManager::~CursorManager()
{
    Cleanup();
    if (CursorRegistry::GetCurrent() == this)
        CursorRegistry::SetCurrent(nullptr);
}

int CursorManager::RegisterCursor(Actor* cursor)
{
    VELK_ASSERT(cursor != nullptr);
    VELK_ASSERT_MSG(cursor->markers.FindByName(kLoopMarker) != nullptr,
                    "Marker 'Loop' not found in cursor");
    VELK_ASSERT_MSG(cursor->markers.FindByName(kFadeOutMarker) != nullptr,
                    "Marker 'FadeOut' not found in cursor");
    // Ids start at 1 and are never reused, so 0 can mean no cursor; the manager owns the template
    // from here on.
    const int id = nextId++;
    templates.emplace_back(id, std::unique_ptr<Actor>(cursor));
    return id;
}

void CursorManager::UnregisterCursor(int id)
{
    for (auto it = templates.begin(); it != templates.end(); ++it)
        if (it->first == id)
        {
            templates.erase(it);
            return;
        }
}

Actor* CursorManager::FindTemplate(int id) const
{
    for (const auto& [templateId, actor] : templates)
        if (templateId == id)
            return actor.get();
    return nullptr;
}

int CursorManager::GetCurrentCursor(int device) const
{
    VELK_ASSERT(device >= 0 && device < deviceCount);
    return currentIds[device];
}

const std::vector<std::unique_ptr<Actor>>& CursorManager::GetInstances(int device) const
{
    VELK_ASSERT(device >= 0 && device < deviceCount);
    return instances[device];
}

void CursorManager::SetCursor(int device, int id)
{
    VELK_ASSERT(device >= 0 && device < deviceCount);
    if (currentIds[device] == id)
        return;
    currentIds[device] = id;
    std::vector<std::unique_ptr<Actor>>& list = instances[device];
    // The newest instance is the one showing; it fades out and stays in the list until it is no
    // longer alive.
    if (!list.empty())
        list.back()->PlayAnimation(std::string(kFadeOutMarker));

    const Actor* cursorTemplate = FindTemplate(id);
    // An id of 0, or one that was unregistered, leaves only the fade-out and pushes no new
    // instance.
    if (!cursorTemplate)
        return;
    std::unique_ptr<Actor> instance(cursorTemplate->CloneRecursive());
    if (device == 0)
        ApplySystemCursor(*instance);
    instance->PlayAnimation(std::string(kLoopMarker));
    PlaceAt(*instance, application.GetPointerPosition(device));
    // A zero-length update applies the Loop start and the position before the first draw.
    instance->Update(0);
    list.push_back(std::move(instance));
}

void CursorManager::ApplySystemCursor(Actor& instance)
{
    Image* image = dynamic_cast<Image*>(instance.FindChild(kSystemCursor, true));
    if (!systemCursorsEnabled || !image)
    {
        // An empty path with 0, 0 blanks the system cursor, both when it is disabled and when the
        // instance has no such image.
        application.SetSystemCursor(std::string(), 0, 0);
        return;
    }
    image->SetVisible(false);
    // The hot spot is the pivot's share of the size: a 32 by 32 image with pivot (0.5, 0.25) gives
    // (16, 8).
    const Vector2 size = image->GetSize();
    const Vector2 pivot = image->GetPivot();
    // The image's texture key; the application finds its file.
    application.SetSystemCursor(image->GetResolvedPath(), int(size.x * pivot.x),
                                int(size.y * pivot.y));
}

void CursorManager::UpdateCursors(int timeDelta)
{
    for (int device = 0; device < deviceCount; ++device)
    {
        std::vector<std::unique_ptr<Actor>>& list = instances[device];
        for (size_t i = 0; i < list.size();)
        {
            Actor& instance = *list[i];
            PlaceAt(instance, application.GetPointerPosition(device));
            instance.SafeUpdate(timeDelta);
            // Hiding after the update keeps these descendants hidden whatever the update changed.
            HideDescendant(instance, kSystemCursor);
            if (systemCursorsEnabled)
                HideDescendant(instance, kStandardCursor);
            // A dead instance is erased in place and i is not advanced, so the next instance, now
            // in slot i, is visited too.
            if (!instance.IsAlive())
                list.erase(list.begin() + std::ptrdiff_t(i));
            else
                ++i;
        }
    }
}

void CursorManager::DrawCursors()
{
    for (int device = 0; device < deviceCount; ++device)
        if (application.IsPlayerEnabled(device))
            for (const std::unique_ptr<Actor>& instance : instances[device])
                instance->Render();
}

void CursorManager::AcquireResources()
{
    for (const auto& list : instances)
        for (const std::unique_ptr<Actor>& instance : list)
            instance->AcquireResources();
}

void CursorManager::ReleaseResources()
{
    for (const auto& list : instances)
        for (const std::unique_ptr<Actor>& instance : list)
            instance->ReleaseResources();
}

void CursorManager::SetSystemCursorsEnabled(bool value)
{
    if (value == systemCursorsEnabled)
        return;
    systemCursorsEnabled = value;
    // SetCursor ignores a repeated id, so going through 0 and back forces a fresh instance under
    // the new rule; the toggle also fades out the current one.
    const int previous = currentIds[0];
    SetCursor(0, 0);
    SetCursor(0, previous);
}

void CursorManager::Cleanup()
{
    // The current ids are left as they were, so a later SetCursor with the same id is ignored.
    for (auto& list : instances)
        list.clear();
    templates.clear();
}

} // namespace Velk
