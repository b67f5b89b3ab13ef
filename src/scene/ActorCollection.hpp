// The children of an actor: a collection that owns its actors and knows the
// actor it belongs to. An actor joins only a parent that may hold children
// (its compound flag) and only when it has no parent yet; joining and
// leaving set its parent. An actor never joins a collection of its own
// subtree (it would become its own ancestor).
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

    // Whether the owner may take the actor as a child, whatever its parent
    // is now: the owner must be compound (a panic otherwise) and must not be
    // the actor or one of its descendants (an assertion failure).
    void CheckOwnerTakes(const Actor* actor) const;

    // Deletes every child at once, for the owner's destructor: the children
    // are not told that they leave, since nothing of theirs outlives them.
    void DeleteAll();
    // Takes out, without telling it, a child that is being deleted.
    void Forget(int index);

    void CheckItem(const Actor* actor) const;
    void OnInsert(int index);
    void OnRemove(int index);

private:
    Actor* owner;
    bool dropping = false;
};

} // namespace Velk
