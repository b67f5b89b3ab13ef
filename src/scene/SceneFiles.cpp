/*
 * Reads actor trees from text archive files, either as a new caller-owned actor or poured into an
 * existing actor, and computes an actor's drawn box under a default render context.
 */
#include "scene/SceneFiles.hpp"

#include "files/PathUtils.hpp"
#include "objects/ITextFileArchive.hpp"
#include "scene/Actor.hpp"

#include <memory>

namespace Velk
{

namespace
{

std::unique_ptr<Actor> ReadActor(const std::string& path)
{
    std::unique_ptr<Object> object;
    {
        // The block ends the archive's lifetime before the cast.
        ITextFileArchive archive(path);
        object.reset(ReadObjectFromArchive(archive));
    }
    Actor* actor = dynamic_cast<Actor*>(object.get());
    VELK_ASSERT(actor != nullptr);
    // Ownership passes to the returned Actor pointer; without release the object would be deleted
    // twice.
    object.release();
    return std::unique_ptr<Actor>(actor);
}

} // namespace

Actor* CreateSceneFromFile(const std::string& path)
{
    std::unique_ptr<Actor> actor = ReadActor(path);
    actor->SetBasePath(ExtractBranch(path));
    return actor.release();
}

Actor* CreateSceneFromFile(const std::string& directory, const std::string& name)
{
    return CreateSceneFromFile(ConcatPaths(directory, name));
}

void LoadSceneFromFile(Actor& rootScene, const std::string& path)
{
    std::unique_ptr<Actor> loaded = ReadActor(path);
    // Fields first, then children; loaded, left without children, is deleted on return.
    rootScene.Assign(*loaded);
    rootScene.AdoptChildren(*loaded);
    rootScene.SetBasePath(ExtractBranch(path));
}

void LoadSceneFromFile(Actor& rootScene, const std::string& directory, const std::string& name)
{
    LoadSceneFromFile(rootScene, ConcatPaths(directory, name));
}

Aabb2 CalcActorActualExtent(Actor& actor, bool includeChildren)
{
    Aabb2 box;
    RenderContext context;
    actor.TransformRenderContext(context, RenderContext());
    actor.CalcActualExtent(box, context, includeChildren);
    return box;
}

} // namespace Velk
