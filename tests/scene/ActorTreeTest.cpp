/*
 * Tests of the actor tree: how children join and leave a parent, deletion and kill-then-sweep,
 * lookup by name and path, base paths, Assign and Clone, AdoptChildren, attribute bits, and the
 * render, resource, cursor and hit passes with their transforms and extents. Each test builds a
 * small tree under the fixture's root with Add, which leaves every child owned by its parent's
 * collection. The Layer sample records its calls in a shared static log. The tests read that log
 * whole or one kind at a time through LogOf, so the fixture clears it before each test.
 */
#include "ActorSamples.hpp"
#include "AnimationTestSupport.hpp"
#include "core/Exception.hpp"
#include "scene/SceneFiles.hpp"
#include "scene/TypedAnimator.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// Creates a T on the heap, names it and appends it to the parent's collection, which then holds
// it, as the deletion test shows. It returns the raw pointer so the test can configure the child
// or nest more actors under it. T defaults to Layer, which can take children, while Add<Actor>
// makes a plain actor.
template <class T = Layer>
T* Add(Actor& parent, const std::string& name)
{
    auto* actor = new T;
    actor->SetName(name);
    parent.actors.Append(actor);
    return actor;
}

class ActorTree : public testing::Test
{
protected:
    // Layer::log is static and shared by every test, so it must be emptied here or earlier tests'
    // entries would show in LogOf.
    void SetUp() override
    {
        Layer::log.clear();
        root.SetName("root");
    }

    Layer root;
};

// A plain Actor is not compound: appending panics and leaves the collection empty. Once
// SetCompound(true) is called, the same call succeeds and sets the parent.
TEST_F(ActorTree, OnlyCompoundActorsTakeChildren)
{
    Actor plain;
    // Stays a stack object because the refused append never takes it.
    Actor refused;
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { plain.actors.Append(&refused); }),
              "Owner actor isn't a container");
    EXPECT_TRUE(plain.actors.IsEmpty());
    plain.SetCompound(true);
    auto* child = new Actor;
    plain.actors.Append(child);
    EXPECT_EQ(child->GetParent(), &plain);
}

// A child that already has a parent is refused by any other collection with an assertion.
TEST_F(ActorTree, AnActorJoinsOneParentOnly)
{
    Layer other;
    Layer* child = Add(root, "child");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { other.actors.Append(child); }),
              "Actor already in collection");
    // Refused before anything changed.
    EXPECT_TRUE(other.actors.IsEmpty());
    EXPECT_EQ(child->GetParent(), &root);
}

// Extract gives the child back to the caller with no parent, hence the unique_ptr. Insert takes
// ownership again through release() and restores the parent.
TEST_F(ActorTree, CollectionSetsAndClearsTheParent)
{
    Layer* child = Add(root, "child");
    EXPECT_EQ(child->GetParent(), &root);
    EXPECT_EQ(root.actors.GetOwner(), &root);
    std::unique_ptr<Actor> taken(root.actors.Extract(0));
    EXPECT_EQ(taken->GetParent(), nullptr);
    root.actors.Insert(0, taken.release());
    EXPECT_EQ(child->GetParent(), &root);
}

// Four actors are added (keep, gone, inner, last). GetTotalActors counts root too, so 5. Deleting
// gone also destroys inner (live + 2) and unlinks gone from root, which leaves keep and last at
// indices 0 and 1.
TEST_F(ActorTree, DeletingAnActorTakesItOutOfItsParentWithItsSubtree)
{
    const int live = Actor::GetLiveActorCount();
    Add(root, "keep");
    Layer* gone = Add(root, "gone");
    Add(*gone, "inner");
    Add(root, "last");
    EXPECT_EQ(Actor::GetLiveActorCount(), live + 4);
    EXPECT_EQ(root.GetTotalActors(), 5);
    delete gone;
    EXPECT_EQ(Actor::GetLiveActorCount(), live + 2);
    ASSERT_EQ(root.actors.GetCount(), 2);
    EXPECT_EQ(root.actors.GetItem(1)->GetName(), "last");
}

// Kill only marks the actor: it is still updated in the same pass as its parent, and only the
// parent's Sweep removes it. Sweep returns true when something was removed.
TEST_F(ActorTree, KilledActorStaysUntilTheParentsSweep)
{
    Layer* child = Add(root, "child");
    child->Kill();
    EXPECT_FALSE(child->IsAlive());
    root.Update(10);
    EXPECT_EQ(Layer::LogOf("update"),
              (std::vector<std::string>{"update root 10", "update child 10"}));
    EXPECT_TRUE(root.Sweep());
    EXPECT_TRUE(root.actors.IsEmpty());
}

// Children in order: survivor (holding the killed deep), dead, alive.
TEST_F(ActorTree, SweepStopsDescendingOnceSomethingChanged)
{
    Layer* survivor = Add(root, "survivor");
    Add(*survivor, "deep")->Kill();
    Add(root, "dead")->Kill();
    Add(root, "alive");

    // The dead child goes; the survivor at a lower index is not visited.
    EXPECT_TRUE(root.Sweep());
    // Left at this point: survivor and alive, with deep still inside survivor.
    ASSERT_EQ(root.actors.GetCount(), 2);
    EXPECT_EQ(survivor->actors.GetCount(), 1);
    // The next sweep reaches it.
    EXPECT_TRUE(root.Sweep());
    EXPECT_EQ(survivor->actors.GetCount(), 0);
    // Nothing is left to remove, so Sweep reports false.
    EXPECT_FALSE(root.Sweep());
}

// Each '/'-separated segment is matched among the children of the actor found so far. Root's own
// child "b" is therefore never reached by "a/b". An unknown segment anywhere, or one segment too
// many, gives nullptr.
TEST_F(ActorTree, FindChildByPath)
{
    Layer* a = Add(root, "a");
    Layer* b = Add(*a, "b");
    Layer* c = Add(*b, "c");
    Add(root, "b");
    EXPECT_EQ(root.FindChild("a/b/c"), c);
    EXPECT_EQ(root.FindChild("a/b"), b);
    EXPECT_EQ(root.FindChild("a/x"), nullptr);
    EXPECT_EQ(root.FindChild("x/b"), nullptr);
    EXPECT_EQ(root.FindChild("a/b/c/d"), nullptr);
}

TEST_F(ActorTree, FindChildSearchesBreadthFirstOrOnlyTheChildren)
{
    // Depth first would find p/r/n before q/n.
    Layer* p = Add(root, "p");
    Layer* q = Add(root, "q");
    Layer* r = Add(*p, "r");
    Layer* deep = Add(*r, "n");
    Layer* shallow = Add(*q, "n");
    EXPECT_EQ(root.FindChild("n"), shallow);
    // With false as the second argument, only direct children are searched, and n is a grandchild.
    EXPECT_EQ(root.FindChild("n", false), nullptr);
    EXPECT_EQ(root.FindChild("q", false), q);
    EXPECT_EQ(r->FindChild("n"), deep);
    // The search covers descendants only, never the actor itself.
    EXPECT_EQ(root.FindChild("root"), nullptr);
    // The collection's own lookup covers only direct children. The Safe variant raises an
    // assertion instead of returning nullptr.
    EXPECT_EQ(root.actors.FindByName("q"), q);
    EXPECT_EQ(root.actors.FindByName("n"), nullptr);
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { root.actors.FindByNameSafe("n"); }),
              "Object not found: n");
}

// A relative path is joined to the effective base path, which is the actor's own or else the
// nearest ancestor's. With no base path anywhere, the path is returned unchanged.
TEST_F(ActorTree, CompletePathsResolveAgainstTheNearestBasePath)
{
    Layer* scene = Add(root, "scene");
    Layer* leaf = Add(*scene, "leaf");
    EXPECT_EQ(leaf->GetCompletePath("x.png"), "x.png");
    root.SetBasePath("Scenes/Main");
    EXPECT_EQ(leaf->GetBasePath(), "Scenes/Main");
    // The inherited base path is reported by GetBasePath, but the leaf's own stays empty.
    EXPECT_EQ(leaf->GetOwnBasePath(), "");

    struct Case
    {
        const char* path;
        const char* complete;
    };
    // Empty and '#'-prefixed paths are left as they are. Other paths get the base path and a '/'
    // in front, e.g. "Art/y.png" becomes "Scenes/Main/Art/y.png".
    const Case cases[] = {
        {"", ""},
        {"#x.png", "#x.png"},
        {"#Fonts/Big.png", "#Fonts/Big.png"},
        {"x.png", "Scenes/Main/x.png"},
        {"Art/y.png", "Scenes/Main/Art/y.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leaf->GetCompletePath(c.path), c.complete) << c.path;

    // The nearer base path on scene now wins for leaf. Its trailing '/' is not doubled
    // ("Other/x.png"), and root keeps its own.
    scene->SetBasePath("Other/");
    EXPECT_EQ(leaf->GetCompletePath("x.png"), "Other/x.png");
    EXPECT_EQ(root.GetCompletePath("x.png"), "Scenes/Main/x.png");
}

// Setting a base path notifies the actor and every descendant with the effective path each one now
// has. Scene keeps its own "Own/", and leaf, which has none, gets scene's "Own/" rather than
// "Root/".
TEST_F(ActorTree, BasePathChangesReachTheSubtree)
{
    Layer* scene = Add(root, "scene");
    scene->SetBasePath("Own/");
    Add(*scene, "leaf");
    Layer::log.clear();

    // The log before this line held notifications from scene's own SetBasePath and from the
    // appends, so it was cleared first.
    root.SetBasePath("Root/");
    EXPECT_EQ(Layer::log, (std::vector<std::string>{"base path root Root/", "base path scene Own/",
                                                    "base path leaf Own/"}));

    // A child without a base path of its own hears of its new parent; one
    // with its own does not.
    Layer::log.clear();
    auto* newcomer = new Layer;
    newcomer->SetName("newcomer");
    root.actors.Append(newcomer);
    EXPECT_EQ(Layer::log, std::vector<std::string>{"base path newcomer Root/"});
    auto* settled = new Layer;
    settled->SetName("settled");
    settled->SetBasePath("Settled/");
    // Cleared after settled's own SetBasePath, so only a notification from the append could show,
    // and none comes.
    Layer::log.clear();
    root.actors.Append(settled);
    EXPECT_TRUE(Layer::log.empty());
}

// Assign copies the identity fields, alpha, base path and the animation state (time, playing, last
// frame). Markers and animators are copied as new objects. Children are not copied, and the target
// keeps its own parent.
TEST_F(ActorTree, AssignCopiesEverythingButTheChildren)
{
    Layer source;
    source.SetName("hero");
    source.SetTag("player");
    source.SetInterior("Parts/Hero.scene");
    source.SetAttributes(5);
    source.SetTrigger("jump");
    source.SetAlpha(0.25f);
    source.SetBasePath("Heroes/");
    Add(source, "child");
    auto* marker = new Marker;
    marker->SetName("m");
    marker->SetFrame(3);
    source.markers.Append(marker);
    // Create returns the animator bound to the Alpha property. SetKey here puts one key at frame 2
    // with attributes 0 and value 0.5.
    auto* alpha = static_cast<FloatAnimator*>(source.animators.Create("Alpha"));
    alpha->GetTypedKeySequence().SetKey(2, 0, 0.5f);
    // Playing from 0 and updating by 30 gives the current time of 30 that the copy must carry.
    source.PlayAnimation(0);
    source.Update(30);

    Actor* parent = Add(root, "parent");
    auto* copy = new Layer;
    parent->actors.Append(copy);
    copy->Assign(source);

    EXPECT_EQ(copy->GetName(), "hero");
    EXPECT_EQ(copy->GetTag(), "player");
    EXPECT_EQ(copy->GetInterior(), "Parts/Hero.scene");
    EXPECT_EQ(copy->GetAttributes(), 5u);
    EXPECT_EQ(copy->GetTrigger(), "jump");
    EXPECT_EQ(copy->GetAlpha(), 0.25f);
    EXPECT_EQ(copy->GetOwnBasePath(), "Heroes/");
    EXPECT_EQ(copy->GetCurrentTime(), 30);
    EXPECT_TRUE(copy->GetPlaying());
    EXPECT_EQ(copy->GetLastFrame(), 0);
    // Layer is compound, and the flag is taken from the source.
    EXPECT_TRUE(copy->GetCompound());
    EXPECT_TRUE(copy->actors.IsEmpty());
    EXPECT_EQ(copy->GetParent(), parent);
    ASSERT_EQ(copy->markers.GetCount(), 1);
    EXPECT_NE(copy->markers.GetItem(0), marker);
    EXPECT_EQ(copy->markers.GetItem(0)->GetName(), "m");
    ASSERT_EQ(copy->animators.GetCount(), 1);
    EXPECT_NE(copy->animators.GetItem(0), alpha);
    EXPECT_EQ(copy->animators.GetItem(0)->GetKeyCount(), 1);
}

// The target's own base path receives the source's effective base path, which here is inherited
// from root. The compound flag is overwritten by the plain source's false.
TEST_F(ActorTree, AssignTakesTheEffectiveBasePathAndTheCompoundFlag)
{
    root.SetBasePath("Levels/");
    Actor* plain = Add<Actor>(root, "plain");
    Actor target;
    target.SetCompound(true);
    target.Assign(*plain);
    EXPECT_EQ(target.GetOwnBasePath(), "Levels/");
    EXPECT_FALSE(target.GetCompound());
}

// Assigning needs the source to be the target's class or derived from it. Actor into Layer fails,
// while Layer into Actor succeeds and copies the name.
TEST_F(ActorTree, AssignAcceptsOnlyTheSameOrADerivedClass)
{
    Actor plain;
    Layer layer;
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { layer.Assign(plain); }),
              "Can't assign Velk::Actor to Test::Layer");
    layer.SetName("layer");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { plain.Assign(layer); }), "no failure");
    EXPECT_EQ(plain.GetName(), "layer");
}

// Clone makes a new instance of the same class with no parent and no children. It fixes the
// effective base path "Base/" as the clone's own, so the clone still resolves paths after leaving
// root.
TEST_F(ActorTree, ClonesAreNewInstancesWithoutParent)
{
    root.SetBasePath("Base/");
    Layer* hero = Add(root, "hero");
    hero->SetAlpha(0.5f);
    Layer* arm = Add(*hero, "arm");
    arm->SetAlpha(0.75f);
    Add<Actor>(*arm, "hand");

    std::unique_ptr<Actor> flat(hero->Clone());
    EXPECT_EQ(flat->GetClassName(), "Test::Layer");
    EXPECT_EQ(flat->GetParent(), nullptr);
    EXPECT_EQ(flat->GetName(), "hero");
    EXPECT_TRUE(flat->actors.IsEmpty());
    EXPECT_EQ(flat->GetOwnBasePath(), "Base/");

    // CloneRecursive copies the whole subtree (hero, arm, hand = 3) as new actors parented inside
    // the clone, with their properties kept.
    std::unique_ptr<Actor> deep(hero->CloneRecursive());
    EXPECT_EQ(deep->GetTotalActors(), 3);
    Actor* armCopy = deep->FindChild("arm");
    ASSERT_NE(armCopy, nullptr);
    EXPECT_NE(armCopy, arm);
    EXPECT_EQ(armCopy->GetParent(), deep.get());
    EXPECT_EQ(static_cast<Layer*>(armCopy)->GetAlpha(), 0.75f);
    Actor* hand = deep->FindChild("arm/hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->GetClassName(), "Velk::Actor");
    // hand has no base path of its own and inherits "Base/" from the cloned hero.
    EXPECT_EQ(hand->GetBasePath(), "Base/");
}

// AdoptChildren destroys root's current children and moves the donor's children in, in the same
// order. Each moved child is re-parented to root.
TEST_F(ActorTree, AdoptChildrenReplacesTheChildrenKeepingIndices)
{
    const int live = Actor::GetLiveActorCount();
    Add(root, "old");
    Layer donor;
    Layer* first = Add(donor, "first");
    Layer* second = Add(donor, "second");
    // "old" is destroyed here, so only donor, first and second add to the live count.
    root.AdoptChildren(donor);
    EXPECT_TRUE(donor.actors.IsEmpty());
    ASSERT_EQ(root.actors.GetCount(), 2);
    EXPECT_EQ(root.actors.GetItem(0), first);
    EXPECT_EQ(root.actors.GetItem(1), second);
    EXPECT_EQ(first->GetParent(), &root);
    // The donor and its two former children.
    EXPECT_EQ(Actor::GetLiveActorCount(), live + 3);
}

// Attributes are a bit set. GetAttribute is true when any bit of the mask is set, so 0x6 matches
// 0x4. SetAttribute with false clears every bit of the mask.
TEST_F(ActorTree, AttributesAreFreeBits)
{
    root.SetAttribute(0x4, true);
    root.SetAttribute(0x1, true);
    EXPECT_EQ(root.GetAttributes(), 0x5u);
    EXPECT_TRUE(root.GetAttribute(0x6));
    EXPECT_FALSE(root.GetAttribute(0x2));
    root.SetAttribute(0x5, false);
    EXPECT_EQ(root.GetAttributes(), 0u);
}

TEST_F(ActorTree, PlainActorsDrawNothingAndPassTheContextOn)
{
    Actor plain;
    RenderContext parent;
    parent.transform = Matrix32(2, 0, 0, 2, 5, 6);
    parent.color = Color(0x80FF0000);
    parent.blendMode = BLEND_ADD;
    RenderContext out;
    // A plain actor copies the parent's transform, color and blend mode unchanged into its
    // context.
    plain.TransformRenderContext(out, parent);
    EXPECT_EQ(out.transform, parent.transform);
    EXPECT_EQ(out.color.bgra, parent.color.bgra);
    EXPECT_EQ(out.blendMode, BLEND_ADD);
    Matrix32 local(3, 3, 3, 3, 3, 3);
    // The local matrix is overwritten with identity, whatever it held before.
    plain.CalcTransformMatrix(local);
    EXPECT_EQ(local, Matrix32());
    EXPECT_TRUE(plain.IsPresented());
    EXPECT_FALSE(plain.HitTestInContext(parent, Vector2()));
    EXPECT_EQ(plain.FindCursorInContext(parent, 0, Vector2()), 0u);
    EXPECT_FALSE(plain.HitTest(Vector2()));
}

// Render draws the actor first, then its children from the last to the first. A child with shown =
// false is skipped along with its subtree, so "under hidden" is never drawn.
TEST_F(ActorTree, ChildrenRenderLastToFirstEachInItsOwnContext)
{
    root.offset = Vector2(10, 0);
    root.zoom = 2;
    root.tint = Color(0x80FFFFFF);
    Layer* front = Add(root, "front");
    front->offset = Vector2(1, 1);
    Layer* hidden = Add(root, "hidden");
    hidden->shown = false;
    Add(*hidden, "under hidden");
    Add(root, "back");

    root.Render();
    EXPECT_EQ(Layer::LogOf("render"),
              (std::vector<std::string>{"render root", "render back", "render front"}));

    ASSERT_EQ(front->drawnIn.size(), 1u);
    const RenderContext& context = front->drawnIn[0];
    // The front's matrix, then the root's: (0, 0) -> (1, 1) -> (12, 2).
    EXPECT_EQ(context.transform.TransformVector(Vector2(0, 0)).x, 12.0f);
    EXPECT_EQ(context.transform.TransformVector(Vector2(0, 0)).y, 2.0f);
    EXPECT_EQ(context.color.bgra, 0x80FFFFFFu);
    // Root's own context carries only its zoom of 2 and offset (10, 0).
    EXPECT_EQ(root.drawnIn[0].transform, Matrix32(2, 0, 0, 2, 10, 0));
}

// Rendering a child on its own starts from the composed context of its ancestors: root offset
// (100, 0) plus child offset (0, 7) gives translation (100, 7). Root itself is not drawn.
TEST_F(ActorTree, RenderOfASubtreeStartsFromItsFullContext)
{
    root.offset = Vector2(100, 0);
    Layer* child = Add(root, "child");
    child->offset = Vector2(0, 7);
    child->Render();
    ASSERT_EQ(child->drawnIn.size(), 1u);
    EXPECT_EQ(child->drawnIn[0].transform, Matrix32(1, 0, 0, 1, 100, 7));
    EXPECT_TRUE(root.drawnIn.empty());
}

TEST_F(ActorTree, ResourcePassesGoFirstToLast)
{
    Layer* first = Add(root, "first");
    Add(*first, "inner");
    // A plain compound actor logs nothing itself, yet the pass still reaches its child.
    Add<Actor>(root, "plain")->SetCompound(true);
    Add(*root.FindChild("plain"), "under plain");
    root.AcquireResources();
    EXPECT_EQ(Layer::LogOf("acquire"),
              (std::vector<std::string>{"acquire root", "acquire first", "acquire inner",
                                        "acquire under plain"}));
    root.ReleaseResources();
    EXPECT_EQ(Layer::LogOf("release"),
              (std::vector<std::string>{"release root", "release first", "release inner",
                                        "release under plain"}));
}

// The cursor query asks the actor, then its children from first to last, and returns the first
// answer. third is never asked, so 7 comes from second.
TEST_F(ActorTree, CursorQueriesGoFirstToLastAndTheFirstAnswerWins)
{
    Add(root, "first");
    Layer* second = Add(root, "second");
    second->hit = true;
    second->cursor = 7;
    Layer* third = Add(root, "third");
    third->hit = true;
    third->cursor = 9;
    EXPECT_EQ(root.FindCursorInContext(RenderContext(), 0, Vector2(1, 1)), 7u);
    EXPECT_EQ(Layer::LogOf("cursor"),
              (std::vector<std::string>{"cursor root", "cursor first", "cursor second"}));

    // A plain compound actor passes the query on to its child, whose cursor 3 is returned.
    Actor plain;
    plain.SetCompound(true);
    auto* only = new Layer;
    only->hit = true;
    only->cursor = 3;
    plain.actors.Append(only);
    EXPECT_EQ(plain.FindCursorInContext(RenderContext(), 2, Vector2()), 3u);
}

// HitTest on an actor first needs every actor on the path to the root to be presented. If one is
// not, it returns false without asking the actor.
TEST_F(ActorTree, HitTestNeedsThePathToTheRootPresented)
{
    Layer* middle = Add(root, "middle");
    Layer* leaf = Add(*middle, "leaf");
    leaf->hit = true;
    EXPECT_TRUE(leaf->HitTest(Vector2(3, 4)));
    EXPECT_EQ(Layer::LogOf("hit"), std::vector<std::string>{"hit leaf"});
    Layer::log.clear();
    root.shown = false;
    EXPECT_FALSE(leaf->HitTest(Vector2(3, 4)));
    EXPECT_TRUE(Layer::LogOf("hit").empty());
}

// The full matrix composes upward: leaf offset, plain identity, root zoom. (1, 1) goes to (6, 1)
// and then to (12, 2). The context's color is the product of the tints on the path.
TEST_F(ActorTree, FullTransformAndContextComposeUpTheTree)
{
    root.zoom = 2;
    root.tint = Color(0xFF808080);
    Actor* plain = Add<Actor>(root, "plain");
    plain->SetCompound(true);
    Layer* leaf = Add(*plain, "leaf");
    leaf->offset = Vector2(5, 0);
    leaf->tint = Color(0x80FFFFFF);

    const Matrix32 full = leaf->CalcFullTransformMatrix();
    EXPECT_EQ(full.TransformVector(Vector2(1, 1)).x, 12.0f);
    EXPECT_EQ(full.TransformVector(Vector2(1, 1)).y, 2.0f);

    const RenderContext context = leaf->CalcFullRenderContext();
    EXPECT_EQ(context.transform, full);
    EXPECT_EQ(context.color.bgra, (Color(0xFF808080) * Color(0x80FFFFFF)).bgra);
    EXPECT_EQ(plain->CalcFullRenderContext().transform, Matrix32(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(plain->CalcFullTransformMatrix(), Matrix32(2, 0, 0, 2, 0, 0));
}

// An actor that draws nothing yields an empty box whose mins exceed its maxs.
TEST_F(ActorTree, ActualExtentCoversWhatTheTreeDraws)
{
    Actor plain;
    Aabb2 empty = CalcActorActualExtent(plain, true);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.mins, Vector2(0.1f, 0.1f));
    EXPECT_EQ(empty.maxs, Vector2(0.0f, 0.0f));

    root.offset = Vector2(10, 10);
    // Root's corners (0,0)-(4,2) shifted by its offset (10,10) give (10,10)-(14,12).
    root.corners = {Vector2(0, 0), Vector2(4, 2)};
    Layer* child = Add(root, "child");
    child->offset = Vector2(-20, 0);
    child->corners = {Vector2(0, 0), Vector2(1, 1)};
    const Aabb2 own = CalcActorActualExtent(root, false);
    EXPECT_EQ(own.mins, Vector2(10, 10));
    EXPECT_EQ(own.maxs, Vector2(14, 12));
    // With true, the child is included. Its corners shift by root's (10,10) and its own (-20,0) to
    // (-10,10)-(-9,11), so the union's mins become (-10,10).
    const Aabb2 all = CalcActorActualExtent(root, true);
    EXPECT_EQ(all.mins, Vector2(-10, 10));
    EXPECT_EQ(all.maxs, Vector2(14, 12));
}

} // namespace
} // namespace Velk::Testing
