// Scenes from text archive files of the game's file space: a new actor tree
// read from a file, or a file's content poured into an existing actor (the
// screen's root), and the drawn extent of a tree.
#pragma once

#include "core/Aabb2.hpp"

#include <string>

namespace Velk
{

class Actor;

// Reads the first object of the file, which must be an actor (an assertion
// failure otherwise); its base path becomes the file's directory. The
// caller owns the result. A file that cannot be opened is a panic.
Actor* CreateSceneFromFile(const std::string& path);
// The same for the file `name` in `directory`.
Actor* CreateSceneFromFile(const std::string& directory, const std::string& name);

// Reads the file's actor as CreateSceneFromFile does, then gives its fields
// to rootScene (Assign, so the file's actor must be of rootScene's class or
// derived from it) and moves its children there; rootScene's base path
// becomes the file's directory.
void LoadSceneFromFile(Actor& rootScene, const std::string& path);
void LoadSceneFromFile(Actor& rootScene, const std::string& directory, const std::string& name);

// The box around what the actor draws (with includeChildren, its subtree
// too) under the identity transform; the empty box when it draws nothing.
Aabb2 CalcActorActualExtent(Actor& actor, bool includeChildren);

} // namespace Velk
