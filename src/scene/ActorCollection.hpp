// The children of an actor: a collection that owns its actors and knows the
// actor it belongs to. An actor joins only a parent that may hold children
// (its compound flag) and only when it has no parent yet; joining and
// leaving set its parent.
#pragma once

#include "objects/Collection.hpp"

#include <string>

namespace Velk
{

class Actor;

class ActorCollection : public Collection<ActorCollection, Actor>
{
public:
    explicit ActorCollection(Actor* owner) : Collection(true), owner(owner) {}
    // The children must see themselves leave (their parent is cleared).
    ~ActorCollection();

    Actor* GetOwner() const { return owner; }

    // The first actor of this name; null when there is none.
    Actor* FindByName(const std::string& name) const;
    // The same, but a missing actor is an assertion failure.
    Actor* FindByNameSafe(const std::string& name) const;

    void OnInsert(int index);
    void OnRemove(int index);

private:
    Actor* owner;
};

} // namespace Velk
