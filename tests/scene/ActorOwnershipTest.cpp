#include "ActorSamples.hpp"
#include "AnimationTestSupport.hpp"
#include "scene/Marker.hpp"
#include "scene/TypedAnimator.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

Layer* Add(Actor& parent, const std::string& name)
{
    auto* actor = new Layer;
    actor->SetName(name);
    parent.actors.Append(actor);
    return actor;
}

// root - a - b - c
class Chain : public testing::Test
{
protected:
    void SetUp() override
    {
        root.SetName("root");
        a = Add(root, "a");
        b = Add(*a, "b");
        c = Add(*b, "c");
        Layer::log.clear();
    }

    void ExpectUnchanged()
    {
        EXPECT_EQ(root.actors.GetCount(), 1);
        EXPECT_EQ(a->GetParent(), &root);
        EXPECT_EQ(a->actors.GetCount(), 1);
        EXPECT_EQ(b->actors.GetItem(0), c);
        EXPECT_EQ(c->GetParent(), b);
        EXPECT_EQ(c->actors.GetCount(), 0);
        EXPECT_EQ(c->GetRootActor(), &root);
    }

    Layer root;
    Layer* a = nullptr;
    Layer* b = nullptr;
    Layer* c = nullptr;
};

// An actor never becomes its own ancestor, however it is offered to its own
// subtree; the refusal names it and comes before anything changes.
struct Cycle
{
    const char* name;
    std::function<void(Layer* a, Layer* b, Layer* c)> offer;
};

void PrintTo(const Cycle& c, std::ostream* out)
{
    *out << c.name;
}

class ChainCycle : public Chain, public testing::WithParamInterface<Cycle>
{
};

TEST_P(ChainCycle, IsRefusedBeforeAnythingChanges)
{
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { GetParam().offer(a, b, c); }),
              "Velk::ActorCollection: Test::Layer \"a\" would become its own ancestor");
    ExpectUnchanged();
}

const Cycle cycles[] = {
    {"AppendToItsOwnChildren", [](Layer* a, Layer*, Layer*) { a->actors.Append(a); }},
    {"AppendToADescendant", [](Layer* a, Layer*, Layer* c) { c->actors.Append(a); }},
    {"InsertIntoADescendant", [](Layer* a, Layer*, Layer* c) { c->actors.Insert(0, a); }},
    {"PutOverADescendant", [](Layer* a, Layer* b, Layer*) { b->actors.SetItem(0, a); }},
    {"ParentIsItself", [](Layer* a, Layer*, Layer*) { a->MoveToParent(a); }},
    {"ParentIsADescendant", [](Layer* a, Layer*, Layer* c) { a->MoveToParent(c); }},
};

INSTANTIATE_TEST_SUITE_P(Offers, ChainCycle, testing::ValuesIn(cycles),
                         [](const auto& info) { return std::string(info.param.name); });

// What a script's write of `parent` does: the collections and the link
// always agree.
TEST_F(Chain, WritingTheParentMovesTheActor)
{
    c->MoveToParent(a);
    EXPECT_EQ(c->GetParent(), a);
    EXPECT_TRUE(b->actors.IsEmpty());
    ASSERT_EQ(a->actors.GetCount(), 2);
    EXPECT_EQ(a->actors.GetItem(1), c);

    c->MoveToParent(a);
    EXPECT_EQ(a->actors.GetCount(), 2) << "the same parent changes nothing";

    c->MoveToParent(nullptr);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(a->actors.GetCount(), 1);
    delete c; // nothing refers to it any more
    EXPECT_EQ(a->actors.GetCount(), 1);
    EXPECT_EQ(a->actors.GetItem(0), b);

    Actor plain;
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { b->MoveToParent(&plain); }),
              "Owner actor isn't a container");
    EXPECT_EQ(b->GetParent(), a);
}

TEST_F(Chain, PuttingTheChildAlreadyInTheSlotChangesNothing)
{
    b->actors.SetItem(0, b->actors.GetItem(0));
    EXPECT_EQ(b->actors.GetItem(0), c);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(c->GetName(), "c");
}

// Markers and animators have one owner each: a second actor cannot take
// one, and deleting one takes it out of its collection.
TEST(TimelineOwnership, MarkersAndAnimatorsJoinOneCollection)
{
    Layer first;
    Layer second;
    auto* marker = new Marker;
    first.markers.Append(marker);
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { second.markers.Append(marker); }),
              "Marker already in collection");
    EXPECT_TRUE(second.markers.IsEmpty());

    Animator* animator = first.animators.Create("Alpha");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { second.animators.Append(animator); }),
              "Animator already in collection");
    EXPECT_TRUE(second.animators.IsEmpty());

    // Out of one collection, free to join another.
    second.animators.Append(first.animators.Extract(0));
    EXPECT_EQ(second.animators.GetItem(0), animator);
    delete animator;
    EXPECT_TRUE(second.animators.IsEmpty());
    delete marker;
    EXPECT_TRUE(first.markers.IsEmpty());
}

// An animator evaluates into an object of its property's class only.
TEST(TimelineOwnership, AnimatorsApplyOnlyToTheirPropertysClass)
{
    Layer layer;
    auto* alpha = static_cast<FloatAnimator*>(layer.animators.Create("Alpha"));
    alpha->SetKey(0, 0, 0.5f);
    Marker marker;
    const std::string expected =
        "Velk::PropertyInfo.SetValue(): Alpha@Test::Layer does not apply to Velk::Marker";
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { alpha->Apply(&marker, 0); }), expected);
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { alpha->Capture(&marker, 3); }),
              "Velk::PropertyInfo.GetValue(): Alpha@Test::Layer does not apply to Velk::Marker");
    alpha->Apply(&layer, 0);
    EXPECT_EQ(layer.GetAlpha(), 0.5f);
}

// Reading a document builds each subtree before its parent joins anything,
// so no insertion changes a base path: nobody is told, however deep the
// tree. Deleting a tree tells nobody either; one change of the root's base
// path is one notice per actor.
TEST(DeepTrees, BasePathNoticesStayLinear)
{
    const int depth = 300;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "\"Test::Layer\" { Name \"n\" Actors [\n";
    for (int i = 0; i < depth; ++i)
        text += "] }\n";
    Layer::log.clear();
    std::unique_ptr<Layer> tree = ReadTextAs<Layer>(text);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetTotalActors(), depth);
    EXPECT_TRUE(Layer::LogOf("base path").empty());

    tree->SetBasePath("Scenes");
    EXPECT_EQ(Layer::LogOf("base path").size(), static_cast<size_t>(depth));
    Layer::log.clear();
    tree.reset();
    EXPECT_TRUE(Layer::LogOf("base path").empty());
}

// Frames of long-running timelines are computed in 64 bits: after 30 hours
// an animator still evaluates past its last key.
TEST(LongTimelines, FramesOfTimesPastThirtyHours)
{
    const int thirtyHours = 30 * 3600 * 1000;
    EXPECT_EQ(Actor::TimeToFrame(thirtyHours), 30 * 3600 * 20);
    EXPECT_EQ(Actor::FrameToTime(30 * 3600 * 20), thirtyHours);
    EXPECT_FLOAT_EQ(Animator::FrameOfTime(thirtyHours), 30.0f * 3600 * 20);

    Layer parent;
    Layer* child = Add(parent, "child");
    auto* alpha = static_cast<FloatAnimator*>(child->animators.Create("Alpha"));
    alpha->SetKey(0, 0, 0.0f);
    alpha->SetKey(10, 0, 1.0f);
    parent.SetCurrentTime(thirtyHours);
    EXPECT_EQ(child->GetAlpha(), 1.0f);
    EXPECT_EQ(parent.GetCurrentFrame(), 30 * 3600 * 20);
}

} // namespace
} // namespace Velk::Testing
