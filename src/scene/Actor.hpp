// The actor tree. Actor is the base of everything that lives in a scene: it
// owns its children, carries a name, a tag and free attribute bits, resolves
// resource paths against the directory of the file it came from, can take
// its content from another scene file (its interior), and runs a timeline.
//
// The timeline is a clock in milliseconds at a fixed 20 frames per second
// with markers (MarkerCollection). While it plays it drives the animators
// of the actor's children, never its own: an actor is to its children what
// a movie clip is to its layers. Entering a frame runs that frame's marker
// command and fires the children's key callbacks.
//
// Updating walks the children last to first, drawing too (child 0 is drawn
// last, on top); cursor lookups go first to last. Plain actors draw
// nothing and are never hit: the graphic kinds override the virtual
// operations below. The tree lives on the main thread.
#pragma once

#include "core/Aabb2.hpp"
#include "core/Matrix32.hpp"
#include "objects/AnimableObject.hpp"
#include "render/VelkRenderContext.hpp"
#include "scene/ActorCollection.hpp"
#include "scene/MarkerCollection.hpp"

#include <cstdint>
#include <string>

namespace Velk
{

class Actor : public AnimableClass<Actor, AnimableObject>
{
public:
    static constexpr int framesPerSecond = 20;

    // In 64 bits: time × 20 leaves 32 bits after about 30 hours.
    static int TimeToFrame(int time)
    {
        return static_cast<int>(static_cast<int64_t>(time) * framesPerSecond / 1000);
    }
    static int FrameToTime(int frame)
    {
        return static_cast<int>(static_cast<int64_t>(frame) * 1000 / framesPerSecond);
    }

    Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;
    // Leaves the parent's collection, then deletes the children, markers
    // and animators.
    ~Actor() override;

    // Reads the fields; an actor with an interior then takes its children
    // and markers from the interior file, found beside the archive's file.
    void ReadFromArchive(IArchive& archive) override;

    // Whether the children are what the actor needs (true here), and the
    // hook that rebuilds them when they are not (nothing here). Reading
    // asks the first and calls the second when it answers false.
    virtual bool CheckChildren() { return true; }
    virtual void RebuildChildren() {}

    // Copies other's properties, compound flag, animators, markers,
    // timeline state, attributes and effective base path; not the children.
    // other must be of this actor's class or a class derived from it.
    virtual void Assign(const Actor& other);
    // Assign, then the children as new copies of other's, recursively.
    virtual void AssignRecursive(const Actor& other);
    // Stores the parent (the collection that takes or drops the actor calls
    // it); an actor without a base path of its own then tells its subtree
    // when its effective base path has changed.
    virtual void SetParent(Actor* newParent);
    // Advances the timeline, then updates the children from the last to the
    // first. timeDelta is 0..49 milliseconds (see SafeUpdate).
    virtual void Update(int timeDelta);
    // Per-frame resources, asked of every child first to last.
    virtual void AcquireResources();
    virtual void ReleaseResources();
    // Whether the point (screen coordinates) hits this actor drawn in the
    // context; plain actors are never hit.
    virtual bool HitTestInContext(const RenderContext& context, const Vector2& point);
    // The cursor id of the topmost actor under the point for the player,
    // asking the children first to last; 0 when none has one.
    virtual uint32_t FindCursorInContext(const RenderContext& context, int playerIndex,
                                         const Vector2& point);
    // The context this actor draws its subtree in, from its parent's.
    virtual void TransformRenderContext(RenderContext& out, const RenderContext& parentContext);
    // The local transform (identity for a plain actor).
    virtual void CalcTransformMatrix(Matrix32& out);
    // Draws the subtree when presented: children from the last to the first,
    // each in its own transformed context.
    virtual void RenderInContext(const RenderContext& context);
    // Tells every child; the graphic kinds reload path-dependent resources.
    virtual void OnBasePathChanged();
    // Whether the actor is shown (always, for a plain actor).
    virtual bool IsPresented() { return true; }
    // Called with the root of a freshly read interior file before its
    // children and markers are taken over.
    virtual void OnInteriorLoaded(Object* loadedRoot);
    // Adds what the actor draws, in the context, to box; with
    // includeChildren the subtree's extent too. Plain actors draw nothing.
    virtual void CalcActualExtent(Aabb2& box, const RenderContext& context, bool includeChildren);

    // The deletion happens in the next Sweep of an ancestor.
    void Kill() { alive = false; }
    bool IsAlive() const { return alive; }
    // Deletes dead children; returns whether anything changed. Once a child
    // has been deleted, the remaining live children (lower indices) are not
    // descended into: their dead are left for the next sweep.
    bool Sweep();
    Actor* GetRootActor();

    // New instances of this actor's class given Assign / AssignRecursive of
    // this one; the caller owns them.
    Actor* Clone() const;
    Actor* CloneRecursive() const;
    // Deletes this actor's children, then moves all of other's here, keeping
    // their indices.
    void AdoptChildren(Actor& other);

    // "" for "", paths starting with "#" unchanged, the rest joined to the
    // base path.
    std::string GetCompletePath(const std::string& path) const;
    // Any delta: splits it into updates of at most 49 ms.
    void SafeUpdate(int timeDelta);

    // The full context (the parent's full context through this actor's
    // TransformRenderContext; the default for a root).
    RenderContext CalcFullRenderContext();
    // This actor's transform, then each ancestor's, nearest first.
    Matrix32 CalcFullTransformMatrix();
    // Draws this actor's subtree in its full context.
    void Render();
    // False when this actor or an ancestor is not presented.
    bool HitTest(const Vector2& point);

    // Plays from a frame.
    void PlayAnimation(int frame);
    // Plays from the first marker of that name; false (nothing done) when
    // there is none.
    bool PlayAnimation(const std::string& markerName);
    void StopAnimation();

    // A name with "/" is a path, followed level by level (the first child of
    // each name); otherwise a breadth-first search of the descendants, or of
    // the direct children only when not recursive. Null when not found.
    Actor* FindChild(const std::string& name, bool recursive = true) const;

    bool GetAttribute(uint32_t mask) const { return (attributes & mask) != 0; }
    void SetAttribute(uint32_t mask, bool on);

    // The timeline.
    int GetCurrentTime() const { return currentTime; }
    // Moves the clock and applies every child's animators at the (eased)
    // time.
    void SetCurrentTime(int time);
    int GetCurrentFrame() const { return TimeToFrame(currentTime); }
    void SetCurrentFrame(int frame) { SetCurrentTime(FrameToTime(frame)); }
    bool GetPlaying() const { return playing; }
    bool GetStopped() const { return !playing; }
    int GetLastFrame() const { return lastFrame; }

    // The base path of the nearest actor, this one first, that has one.
    std::string GetBasePath() const;
    // Sets this actor's own base path and tells the subtree.
    void SetBasePath(const std::string& path);
    const std::string& GetOwnBasePath() const { return basePath; }

    // Takes the interior's children and markers (see ReadFromArchive):
    // directory is where the path is looked up and becomes the base path.
    // A missing file leaves the actor without children.
    void LoadInterior(const std::string& directory, const std::string& path);

    // 1 plus the totals of the children.
    int GetTotalActors() const;
    bool GetPresented() { return IsPresented(); }

    const std::string& GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    const std::string& GetTag() const { return tag; }
    void SetTag(const std::string& value) { tag = value; }
    const std::string& GetInterior() const { return interior; }
    void SetInterior(const std::string& value) { interior = value; }
    uint32_t GetAttributes() const { return attributes; }
    void SetAttributes(uint32_t value) { attributes = value; }
    const std::string& GetTrigger() const { return trigger; }
    void SetTrigger(const std::string& value) { trigger = value; }
    Actor* GetParent() const { return parent; }
    // What a script's write of `parent` does: the actor leaves its parent's
    // collection and joins the end of the new parent's (none for null), so
    // that the link and the collections always agree. A parent that cannot
    // take the actor is refused before anything changes.
    void MoveToParent(Actor* newParent);
    // Drops the link without telling anyone, for a parent that is deleting
    // all its children.
    void ForgetParent() { parent = nullptr; }
    bool GetCompound() const { return compound; }
    void SetCompound(bool value) { compound = value; }

    // Actors alive in the process (the statistics display shows it).
    static int GetLiveActorCount() { return liveActorCount; }

    static void RegisterMembers(ClassInfo& info);

    ActorCollection actors;

private:
    // What every per-frame walk of the tree reads sits beside the children,
    // in the same cache line.
    Actor* parent = nullptr;
    uint32_t attributes = 0;
    // The frame whose marker ran last; -1 lets the next frame's run.
    int lastFrame = -1;
    int currentTime = 0;
    bool playing = false;
    bool alive = true;
    // Whether the actor may have children; the kinds that hold children set
    // it in their constructors.
    bool compound = false;

public:
    MarkerCollection markers;

private:
    // One timeline step (see Update).
    void AdvanceTimeline(int timeDelta);
    void RunMarkerCommand(int frame);
    // Starts the timeline the "Trigger" key asks for.
    static void OnTriggerKey(Object* object, Animator* animator, int keyIndex);

    static int liveActorCount;

    std::string name;
    std::string tag;
    std::string interior;
    std::string trigger;
    std::string basePath;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Actor);
