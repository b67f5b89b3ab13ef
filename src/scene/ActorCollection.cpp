/*
 * Keeps each child's parent link in step with the collection: CheckItem runs before an actor
 * joins, OnInsert sets its parent, and OnRemove clears it, while the dropping flag, raised only by
 * Forget and DeleteAll, makes removal just forget the link instead of calling SetParent.
 */
#include "scene/ActorCollection.hpp"

#include "scene/Actor.hpp"

#include "core/StringUtils.hpp"

namespace Velk
{

ActorCollection::~ActorCollection()
{
    // dropping is false here, so each child gets SetParent(nullptr) as Clear removes it.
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

void ActorCollection::CheckOwnerTakes(const Actor* actor) const
{
    if (!owner->GetCompound())
        VELK_PANIC("Owner actor isn't a container");
    // A null item skips the ancestor walk; only the compound check applies to it.
    if (!actor)
        return;
    // The walk up is as long as the owner is deep: reading a document
    // builds each subtree before its parent has one, so it stays short.
    for (const Actor* ancestor = owner; ancestor; ancestor = ancestor->GetParent())
        if (ancestor == actor)
            ReportAssertion(
                __FILE__, __LINE__,
                Sprintf("Velk::ActorCollection: %s \"%s\" would become its own ancestor",
                        actor->GetClassName().c_str(), actor->GetName().c_str()));
}

void ActorCollection::CheckItem(const Actor* actor) const
{
    CheckOwnerTakes(actor);
    if (actor)
        VELK_ASSERT_MSG(actor->GetParent() == nullptr, "Actor already in collection");
}

void ActorCollection::OnInsert(int index)
{
    if (Actor* actor = GetItem(index))
        actor->SetParent(owner);
}

void ActorCollection::OnRemove(int index)
{
    // Extracting an empty slot announces it too.
    Actor* actor = GetItem(index);
    if (!actor)
        return;
    // The actor is being deleted, so its link is dropped without SetParent telling its subtree of
    // a base path change.
    if (dropping)
        actor->ForgetParent();
    else
        actor->SetParent(nullptr);
}

void ActorCollection::Forget(int index)
{
    dropping = true;
    Extract(index);
    dropping = false;
}

void ActorCollection::DeleteAll()
{
    dropping = true;
    Clear();
    dropping = false;
}

} // namespace Velk
