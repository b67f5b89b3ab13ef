/*
 * A node of the scene tree that owns its child actors and markers and plays a frame timeline whose
 * markers can stop it, jump in it or end the actor. It passes time, resources, drawing and hit
 * tests down to its children, and it resolves its base path, render context and transform up
 * through the parent links. An interior file is read into a separate actor whose children and
 * marker copies are then moved into this one.
 */
#include "scene/Actor.hpp"

#include "core/StringUtils.hpp"
#include "files/BundleSystem.hpp"
#include "files/PathUtils.hpp"
#include "objects/Archive.hpp"
#include "scene/SceneFiles.hpp"
#include "scene/TypedAnimator.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

VELK_DEFINE_CLASS(Velk::Actor, "Velk::Actor", &Velk::Actor::RegisterMembers);

namespace Velk
{

// Rises in each constructor and falls in each destructor, so it is the number of actors that
// exist.
int Actor::liveActorCount = 0;

namespace
{

// The per-frame walks over the children ask for a child a few places ahead
// while they work on the current one, so that a large tree does not wait
// on memory once per child: the first prefetchBytes of the child hold what
// the walks read of an actor and of the drawable kinds built on it.
constexpr int prefetchDistance = 8;
// Prefetch touches it in 64-byte steps, at offsets 0, 64 and so on up to 512: nine requests per
// child.
constexpr int prefetchBytes = 576;

// Indices outside the collection and empty slots are ignored, so the walks may pass an index
// beyond either end without checking.
void Prefetch(const ActorCollection& actors, int index)
{
    if (index < 0 || index >= actors.GetCount())
        return;
    if (const char* head = reinterpret_cast<const char*>(actors.GetItem(index)))
        for (int offset = 0; offset < prefetchBytes; offset += 64)
            __builtin_prefetch(head + offset);
}

// The interior files being read, outermost first: a file that names itself
// as an interior, directly or through others, would otherwise never end.
class InteriorLoad
{
public:
    // The path is normalized so that two spellings of one file match; the message shows the path
    // as given.
    explicit InteriorLoad(const std::string& path) : path(GetNormalizedPath(path))
    {
        if (std::find(loading.begin(), loading.end(), this->path) != loading.end())
            VELK_PANIC(Sprintf("Velk::Actor.LoadInterior(): interior \"%s\" contains itself",
                               path.c_str()));
        loading.push_back(this->path);
    }
    InteriorLoad(const InteriorLoad&) = delete;
    InteriorLoad& operator=(const InteriorLoad&) = delete;
    // Guards are made on the stack in nested scopes, so the one ending is the last one pushed;
    // copying is deleted to keep one pop per push.
    ~InteriorLoad() { loading.pop_back(); }

private:
    static inline std::vector<std::string> loading;
    std::string path;
};

} // namespace

void Actor::RegisterMembers(ClassInfo& info)
{
    info.AddProperty("Name", &Actor::GetName, &Actor::SetName);
    info.AddProperty("Interior", &Actor::GetInterior, &Actor::SetInterior);
    info.AddProperty("Attributes", &Actor::GetAttributes, &Actor::SetAttributes);
    info.AddProperty("Trigger", &Actor::GetTrigger, &Actor::SetTrigger);
    info.DeclareAnimatable("Trigger", &StringAnimator::GetStaticClassInfo(), &Actor::OnTriggerKey);
    info.AddCollection("Actors", &Actor::actors);
    info.AddCollection("Markers", &Actor::markers);
    info.AddProperty("Tag", &Actor::GetTag, &Actor::SetTag);
    info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'\tProperties [\t\t"
                     "'Metadata::StringProperty' { Name 'Name' }\t\t"
                     "'Metadata::InteriorProperty' { Name 'Interior' }\t\t"
                     "'Metadata::StringProperty' { Name 'Trigger' Group 1 }\t\t"
                     "'Metadata::StringProperty' { Name 'Tag' }\t]}");
}

Actor::Actor() : actors(this), markers(this)
{
    ++liveActorCount;
}

Actor::~Actor()
{
    // A script may have pointed the parent link elsewhere by hand; only a
    // collection that really holds the actor is told.
    if (parent)
    {
        const int index = parent->actors.IndexOf(this);
        if (index >= 0)
            parent->actors.Forget(index);
        parent = nullptr;
    }
    actors.DeleteAll();
    markers.Clear();
    --liveActorCount;
}

void Actor::ReadFromArchive(IArchive& archive)
{
    // The base class reads the properties first, so interior already holds the name read from the
    // archive; it is resolved against the branch of the archive's name.
    AnimableObject::ReadFromArchive(archive);
    if (!interior.empty())
        LoadInterior(ExtractBranch(archive.GetName()), interior);
    if (!CheckChildren())
        RebuildChildren();
}

void Actor::LoadInterior(const std::string& directory, const std::string& path)
{
    // These are set before anything else, so an empty name or a missing file leaves an actor with
    // no children or markers and no error.
    interior = path;
    basePath = directory;
    OnBasePathChanged();
    actors.Clear();
    markers.Clear();
    if (path.empty())
        return;
    const std::string fullPath = ConcatPaths(directory, path);
    if (!BundleSystem::GetInstance()->PathExists(fullPath, FIND_FILE))
        return;

    std::unique_ptr<Actor> loaded;
    {
        // The guard covers only the reading, during which nested interiors are read; it ends
        // before the loaded tree is moved here.
        InteriorLoad guard(fullPath);
        loaded.reset(CreateSceneFromFile(fullPath));
    }
    // The hook sees the loaded root whole, before its markers are copied and its children taken;
    // loaded is destroyed at the end of this method with no children left.
    OnInteriorLoaded(loaded.get());
    for (int i = 0; i < loaded->markers.GetCount(); ++i)
        if (const Marker* marker = loaded->markers.GetItem(i))
            markers.Append(marker->Clone());
    AdoptChildren(*loaded);
}

void Actor::OnInteriorLoaded(Object*) {}

void Actor::Assign(const Actor& other)
{
    // other must be of this actor's class or derived from it, so every property listed for this
    // class exists on it.
    VELK_ASSERT_MSG(
        other.GetClassInfo()->IsKindOf(GetClassInfo()),
        Sprintf("Can't assign %s to %s", other.GetClassName().c_str(), GetClassName().c_str()));

    std::vector<PropertyInfo*> properties;
    GetClassInfo()->GetProperties(properties, true);
    // CopyValue takes a non-const source; properties marked read-only are left as they are.
    Actor& source = const_cast<Actor&>(other);
    for (PropertyInfo* property : properties)
        if (!(property->GetFlags() & PROPERTY_READONLY))
            property->CopyValue(&source, this);

    compound = other.compound;
    animators.CloneFrom(other.animators);
    markers.Clear();
    for (int i = 0; i < other.markers.GetCount(); ++i)
        if (const Marker* marker = other.markers.GetItem(i))
            markers.Append(marker->Clone());
    currentTime = other.currentTime;
    playing = other.playing;
    lastFrame = other.lastFrame;
    attributes = other.attributes;
    // GetBasePath resolves other's inherited base path, so the copy keeps it even when it has no
    // parent.
    basePath = other.GetBasePath();
    OnBasePathChanged();
}

void Actor::AssignRecursive(const Actor& other)
{
    Assign(other);
    // Children are rebuilt as deep copies of the same classes; an empty slot stays empty, so
    // indices match other's.
    actors.Clear();
    for (int i = 0; i < other.actors.GetCount(); ++i)
    {
        const Actor* child = other.actors.GetItem(i);
        Actor* copy = nullptr;
        if (child)
        {
            copy = Cast<Actor>(child->GetClassInfo()->CreateInstance());
            copy->AssignRecursive(*child);
        }
        actors.Append(copy);
    }
    basePath = other.GetBasePath();
    OnBasePathChanged();
}

void Actor::SetParent(Actor* newParent)
{
    // With its own base path set, the actor's GetBasePath does not depend on the parent, so
    // nothing is told.
    if (!basePath.empty())
    {
        parent = newParent;
        return;
    }
    // Only a real change is passed down: telling the whole subtree at every
    // insertion would make building a deep tree cost its depth squared.
    const std::string oldBasePath = GetBasePath();
    parent = newParent;
    if (GetBasePath() != oldBasePath)
        OnBasePathChanged();
}

void Actor::MoveToParent(Actor* newParent)
{
    // The new parent is asked first; when the old parent does not really hold the actor, only the
    // link is cleared before the actor is appended.
    if (newParent == parent)
        return;
    if (newParent)
        newParent->actors.CheckOwnerTakes(this);
    if (parent)
    {
        const int index = parent->actors.IndexOf(this);
        if (index >= 0)
            parent->actors.Extract(index);
        else
            SetParent(nullptr);
    }
    if (newParent)
        newParent->actors.Append(this);
}

void Actor::Update(int timeDelta)
{
    VELK_ASSERT_MSG(timeDelta >= 0, "Negative timeDelta");
    VELK_ASSERT_MSG(timeDelta <= 49, "timeDelta too large");
    AdvanceTimeline(timeDelta);
    // Children are walked from the last, so the prefetch looks at lower indices.
    for (int i = actors.GetCount() - 1; i >= 0; --i)
    {
        Prefetch(actors, i - prefetchDistance);
        if (Actor* child = actors.GetItem(i))
            child->Update(timeDelta);
    }
}

void Actor::SafeUpdate(int timeDelta)
{
    VELK_ASSERT_MSG(timeDelta >= 0, "Negative timeDelta");
    if (timeDelta < 50)
    {
        Update(timeDelta);
        return;
    }
    // 50 and more: whole steps of 49 ms, then the rest (1..49).
    const int steps = (timeDelta - 50) / 49 + 1;
    // For 120 ms: 70 / 49 + 1 = 2 steps of 49, then 70 % 49 + 1 = 22; 99 ms gives 49, 49 and 1.
    for (int i = 0; i < steps; ++i)
        Update(49);
    Update((timeDelta - 50) % 49 + 1);
}

void Actor::AdvanceTimeline(int timeDelta)
{
    if (!playing)
        return;
    const int oldTime = currentTime;
    currentTime = oldTime + timeDelta;
    const int frame = TimeToFrame(currentTime);
    const int frameStart = FrameToTime(frame);
    // At most 49 ms per step: at most one frame start is crossed.
    bool enteredFrame = false;
    // frameStart must lie inside the step, and lastFrame stops a second step that lands on the
    // same start, such as a step of 0, from entering the frame again.
    if (oldTime <= frameStart && frameStart <= currentTime && frame != lastFrame)
    {
        lastFrame = frame;
        RunMarkerCommand(frame);
        enteredFrame = true;
    }
    // A marker command may have moved currentTime (stop or jump), so the time applied is the one
    // after the command.
    SetCurrentTime(currentTime);
    if (!enteredFrame)
        return;
    // Read again after the command, so a jump fires the keys of the frame jumped to.
    const int keyFrame = TimeToFrame(currentTime);
    // A callback may start other timelines; the count is read each time.
    for (int i = 0; i < actors.GetCount(); ++i)
        if (Actor* child = actors.GetItem(i))
            child->FireKeyCallbacks(keyFrame);
}

void Actor::RunMarkerCommand(int frame)
{
    const Marker* marker = markers.FindForFrame(frame);
    if (!marker)
        return;
    switch (marker->GetCommand())
    {
    case MARKER_PLAY:
        break;
    case MARKER_STOP:
        // Stop snaps the time back to the start of its frame; lastFrame -1 lets a later play enter
        // that frame again.
        currentTime = FrameToTime(TimeToFrame(currentTime));
        lastFrame = -1;
        playing = false;
        break;
    case MARKER_GOTO:
        if (const Marker* target = markers.FindByName(marker->GetOtherMarkerName()))
            currentTime = FrameToTime(target->GetFrame());
        break;
    case MARKER_DESTROY:
        lastFrame = -1;
        playing = false;
        alive = false;
        break;
    }
}

void Actor::SetCurrentTime(int time)
{
    currentTime = time;
    // The children's animators get the time as eased by the markers, not the raw time.
    const int easedTime = markers.CalcEasedTime(time);
    for (int i = 0; i < actors.GetCount(); ++i)
    {
        // Each child's head, then its list of animators, then the animators
        // themselves, each step a few children after the one before. A
        // setter may change the children, so the count is read each time.
        Prefetch(actors, i + 3 * prefetchDistance);
        if (i + 2 * prefetchDistance < actors.GetCount())
            if (const Actor* ahead = actors.GetItem(i + 2 * prefetchDistance))
                ahead->PrefetchAnimatorList();
        if (i + prefetchDistance < actors.GetCount())
            if (const Actor* ahead = actors.GetItem(i + prefetchDistance))
                ahead->PrefetchAnimators();
        if (Actor* child = actors.GetItem(i))
            child->ApplyAnimators(easedTime);
    }
}

void Actor::PlayAnimation(int frame)
{
    playing = true;
    lastFrame = -1;
    SetCurrentTime(FrameToTime(frame));
    // With lastFrame -1, the Update(0) can enter the starting frame at once, running its marker
    // command and the children's key callbacks.
    Update(0);
}

bool Actor::PlayAnimation(const std::string& markerName)
{
    const Marker* marker = markers.FindByName(markerName);
    if (!marker)
        return false;
    PlayAnimation(marker->GetFrame());
    return true;
}

void Actor::StopAnimation()
{
    // The time stays where it is, unlike a stop marker, which snaps it to its frame's start.
    playing = false;
    lastFrame = -1;
}

void Actor::OnTriggerKey(Object* object, Animator*, int)
{
    Actor* actor = Cast<Actor>(object);
    // A trigger naming no marker plays nothing; only an empty trigger plays from time 0.
    if (!actor->trigger.empty())
    {
        actor->PlayAnimation(actor->trigger);
        return;
    }
    actor->playing = true;
    actor->lastFrame = -1;
    actor->SetCurrentTime(0);
    actor->Update(0);
}

bool Actor::Sweep()
{
    bool changed = false;
    // Walked from the last child, so deleting one, which removes it from the collection, does not
    // shift the children still to visit.
    for (int i = actors.GetCount() - 1; i >= 0; --i)
    {
        Prefetch(actors, i - prefetchDistance);
        Actor* child = actors.GetItem(i);
        if (!child)
            continue;
        // Once anything has changed, the living children left are not swept deeper in this pass,
        // while dead ones at this level are still deleted; the result says whether any actor was
        // deleted.
        if (!child->alive)
        {
            // Its destructor takes it out of this collection.
            delete child;
            changed = true;
        }
        else if (!changed)
            changed = child->Sweep();
    }
    return changed;
}

Actor* Actor::GetRootActor()
{
    Actor* root = this;
    while (root->parent)
        root = root->parent;
    return root;
}

Actor* Actor::Clone() const
{
    Actor* clone = Cast<Actor>(GetClassInfo()->CreateInstance());
    clone->Assign(*this);
    return clone;
}

Actor* Actor::CloneRecursive() const
{
    Actor* clone = Cast<Actor>(GetClassInfo()->CreateInstance());
    clone->AssignRecursive(*this);
    return clone;
}

void Actor::AdoptChildren(Actor& other)
{
    // Resized first and filled from the back, so each Extract takes other's last child without
    // shifting the rest; the order is kept and other ends with none.
    actors.Clear();
    const int count = other.actors.GetCount();
    actors.Resize(count);
    for (int i = count - 1; i >= 0; --i)
        actors.SetItem(i, other.actors.Extract(i));
}

std::string Actor::GetBasePath() const
{
    // The nearest non-empty base path from this actor upward; empty when no actor on the way has
    // one.
    for (const Actor* actor = this; actor; actor = actor->parent)
        if (!actor->basePath.empty())
            return actor->basePath;
    return std::string();
}

void Actor::SetBasePath(const std::string& path)
{
    basePath = path;
    OnBasePathChanged();
}

std::string Actor::GetCompletePath(const std::string& path) const
{
    // Empty stays empty and a name beginning with '#' is returned unchanged; any other name is
    // joined to the base path.
    if (path.empty())
        return std::string();
    if (path[0] == '#')
        return path;
    return ConcatPaths(GetBasePath(), path);
}

void Actor::OnBasePathChanged()
{
    for (int i = 0; i < actors.GetCount(); ++i)
        if (Actor* child = actors.GetItem(i))
            child->OnBasePathChanged();
}

Actor* Actor::FindChild(const std::string& name, bool recursive) const
{
    // A name with '/' is a path of direct children, one level per part, whatever recursive says:
    // "a/b" is b among a's children.
    if (name.find('/') != std::string::npos)
    {
        const Actor* current = this;
        size_t start = 0;
        while (true)
        {
            const size_t end = name.find('/', start);
            const std::string part = name.substr(start, end - start);
            Actor* next = current->actors.FindByName(part);
            if (!next)
                return nullptr;
            if (end == std::string::npos)
                return next;
            current = next;
            start = end + 1;
        }
    }
    if (!recursive)
        return actors.FindByName(name);

    // Breadth first: the shallowest match wins, then the first in collection order; this actor
    // itself is never compared.
    std::deque<const Actor*> queue{this};
    while (!queue.empty())
    {
        const Actor* actor = queue.front();
        queue.pop_front();
        for (int i = 0; i < actor->actors.GetCount(); ++i)
        {
            Actor* child = actor->actors.GetItem(i);
            if (!child)
                continue;
            if (child->name == name)
                return child;
            queue.push_back(child);
        }
    }
    return nullptr;
}

void Actor::SetAttribute(uint32_t mask, bool on)
{
    if (on)
        attributes |= mask;
    else
        attributes &= ~mask;
}

int Actor::GetTotalActors() const
{
    int total = 1;
    for (int i = 0; i < actors.GetCount(); ++i)
        if (const Actor* child = actors.GetItem(i))
            total += child->GetTotalActors();
    return total;
}

void Actor::AcquireResources()
{
    for (int i = 0; i < actors.GetCount(); ++i)
    {
        Prefetch(actors, i + prefetchDistance);
        if (Actor* child = actors.GetItem(i))
            child->AcquireResources();
    }
}

void Actor::ReleaseResources()
{
    for (int i = 0; i < actors.GetCount(); ++i)
    {
        Prefetch(actors, i + prefetchDistance);
        if (Actor* child = actors.GetItem(i))
            child->ReleaseResources();
    }
}

bool Actor::HitTestInContext(const RenderContext&, const Vector2&)
{
    return false;
}

uint32_t Actor::FindCursorInContext(const RenderContext& context, int playerIndex,
                                    const Vector2& point)
{
    // Children are drawn from the last to the first, so index 0 ends on top; searching from 0
    // tests the topmost first, and the first nonzero cursor wins.
    for (int i = 0; i < actors.GetCount(); ++i)
    {
        Actor* child = actors.GetItem(i);
        if (!child)
            continue;
        RenderContext childContext;
        child->TransformRenderContext(childContext, context);
        if (const uint32_t cursor = child->FindCursorInContext(childContext, playerIndex, point))
            return cursor;
    }
    return 0;
}

void Actor::TransformRenderContext(RenderContext& out, const RenderContext& parentContext)
{
    out = parentContext;
}

void Actor::CalcTransformMatrix(Matrix32& out)
{
    out = Matrix32();
}

void Actor::RenderInContext(const RenderContext& context)
{
    if (!IsPresented())
        return;
    for (int i = actors.GetCount() - 1; i >= 0; --i)
    {
        Prefetch(actors, i - prefetchDistance);
        Actor* child = actors.GetItem(i);
        if (!child)
            continue;
        RenderContext childContext;
        child->TransformRenderContext(childContext, context);
        child->RenderInContext(childContext);
    }
}

void Actor::CalcActualExtent(Aabb2& box, const RenderContext& context, bool includeChildren)
{
    if (!includeChildren)
        return;
    for (int i = 0; i < actors.GetCount(); ++i)
    {
        Actor* child = actors.GetItem(i);
        if (!child)
            continue;
        RenderContext childContext;
        child->TransformRenderContext(childContext, context);
        child->CalcActualExtent(box, childContext, includeChildren);
    }
}

RenderContext Actor::CalcFullRenderContext()
{
    // Rebuilt from the root on each call: each level applies its own transform to its parent's
    // result, so the cost grows with depth.
    const RenderContext parentContext = parent ? parent->CalcFullRenderContext() : RenderContext();
    RenderContext context;
    TransformRenderContext(context, parentContext);
    return context;
}

Matrix32 Actor::CalcFullTransformMatrix()
{
    Matrix32 full;
    CalcTransformMatrix(full);
    for (Actor* ancestor = parent; ancestor; ancestor = ancestor->parent)
    {
        Matrix32 local;
        ancestor->CalcTransformMatrix(local);
        full *= local;
    }
    return full;
}

void Actor::Render()
{
    RenderInContext(CalcFullRenderContext());
}

bool Actor::HitTest(const Vector2& point)
{
    // False when this actor or any ancestor is not presented, since none of them would be drawn.
    for (Actor* actor = this; actor; actor = actor->parent)
        if (!actor->IsPresented())
            return false;
    return HitTestInContext(CalcFullRenderContext(), point);
}

} // namespace Velk
