#include "scene/ActorCollection.hpp"

#include "scene/Actor.hpp"

namespace Velk
{

ActorCollection::~ActorCollection()
{
    Clear();
}

Actor* ActorCollection::FindByName(const std::string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        Actor* actor = GetItem(i);
        if (actor && actor->GetName() == name)
            return actor;
    }
    return nullptr;
}

Actor* ActorCollection::FindByNameSafe(const std::string& name) const
{
    Actor* actor = FindByName(name);
    VELK_ASSERT_MSG(actor != nullptr, "Object not found: " + name);
    return actor;
}

void ActorCollection::OnInsert(int index)
{
    if (!owner->GetCompound())
        VELK_PANIC("Owner actor isn't a container");
    Actor* actor = GetItem(index);
    if (!actor)
        return;
    VELK_ASSERT_MSG(actor->GetParent() == nullptr, "Actor already in collection");
    actor->SetParent(owner);
}

void ActorCollection::OnRemove(int index)
{
    // Extracting an empty slot announces it too.
    if (Actor* actor = GetItem(index))
        actor->SetParent(nullptr);
}

} // namespace Velk
