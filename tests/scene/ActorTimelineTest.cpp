/*
 * Tests how an actor's timeline runs: how Update and SafeUpdate advance it, what play, stop, goto
 * and destroy markers do when their frame is entered, how child animators and key callbacks follow
 * the parent's clock, and how Trigger keys start a child's own timeline. Each fixture test starts
 * with a cleared log and a root Layer that the helpers build on. Times are milliseconds and, as
 * the assertions show, a frame lasts 50 ms, so frame 2 starts at 100 and frame 3 at 150.
 */
#include "ActorSamples.hpp"
#include "AnimationTestSupport.hpp"
#include "core/Exception.hpp"
#include "scene/TypedAnimator.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

Layer* AddLayer(Actor& parent, const std::string& name)
{
    auto* layer = new Layer;
    layer->SetName(name);
    parent.actors.Append(layer);
    return layer;
}

// The frame is set before Append because the collection orders markers by frame only on insertion;
// other names a goto's target.
Marker* AddMarker(Actor& actor, const std::string& name, int frame,
                  MarkerCommand command = MARKER_PLAY, const std::string& other = "")
{
    auto* marker = new Marker;
    marker->SetName(name);
    marker->SetFrame(frame);
    marker->SetCommand(command);
    marker->SetOtherMarkerName(other);
    actor.markers.Append(marker);
    return marker;
}

template <class T>
void AddKey(AnimableObject& object, const std::string& property, int frame, const T& value,
            unsigned attributes = 0)
{
    // Create yields an animator of the class the property declared, so a T that does not match
    // gives null; ASSERT_NE then returns from this helper only. Two calls for one property put
    // both keys in one sequence, as the interpolated alpha values below show.
    auto* animator = dynamic_cast<TypedAnimator<T>*>(object.animators.Create(property));
    ASSERT_NE(animator, nullptr) << property;
    animator->GetTypedKeySequence().SetKey(frame, attributes, value);
}

class ActorTimeline : public testing::Test
{
protected:
    void SetUp() override
    {
        Layer::log.clear();
        root.SetName("root");
    }

    Layer root;
};

struct SplitCase
{
    int delta;
    std::vector<std::string> updates;
};

class SafeUpdateSplit : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SafeUpdateSplit, DeltasOfFiftyAndMoreAreSplitIntoSteps)
{
    Layer root;
    root.SetName("root");
    Layer::log.clear();
    // SafeUpdate passes 49 ms steps and then any remainder: 148 gives 49, 49, 49 and 1, 98 gives
    // just two steps, and 0 still gives one update of 0.
    root.SafeUpdate(GetParam().delta);
    EXPECT_EQ(Layer::log, GetParam().updates);
}

INSTANTIATE_TEST_SUITE_P(
    Actor, SafeUpdateSplit,
    testing::Values(
        SplitCase{0, {"update root 0"}}, SplitCase{49, {"update root 49"}},
        SplitCase{50, {"update root 49", "update root 1"}},
        SplitCase{98, {"update root 49", "update root 49"}},
        SplitCase{99, {"update root 49", "update root 49", "update root 1"}},
        SplitCase{148, {"update root 49", "update root 49", "update root 49", "update root 1"}}));

TEST_F(ActorTimeline, UpdateRejectsDeltasOutsideOneStep)
{
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { root.Update(-1); }), "Negative timeDelta");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { root.Update(50); }),
              "timeDelta too large");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { root.SafeUpdate(-1); }),
              "Negative timeDelta");
    // FailureMessage gives "no failure" when the call does not fail, so 49 ms, one whole step, is
    // accepted.
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { root.Update(49); }), "no failure");
}

TEST_F(ActorTimeline, ChildrenUpdateFromLastToFirstAfterTheTimeline)
{
    AddLayer(root, "first");
    Layer* second = AddLayer(root, "second");
    AddLayer(*second, "inner");
    // Layer logs before calling Actor::Update, so the root comes first; children then run last to
    // first, each with its subtree.
    root.Update(7);
    EXPECT_EQ(Layer::LogOf("update"),
              (std::vector<std::string>{"update root 7", "update second 7", "update inner 7",
                                        "update first 7"}));
}

TEST_F(ActorTimeline, StoppedTimelineDoesNotMove)
{
    root.Update(30);
    EXPECT_EQ(root.GetCurrentTime(), 0);
    EXPECT_TRUE(root.GetStopped());
}

TEST_F(ActorTimeline, StopMarkerAtFrameZeroStopsPlayAnimationAtOnce)
{
    AddMarker(root, "halt", 0, MARKER_STOP);
    // The stop marker at frame 0 acts inside PlayAnimation, before any Update, and stopping resets
    // the last frame to -1.
    root.PlayAnimation(0);
    EXPECT_FALSE(root.GetPlaying());
    EXPECT_EQ(root.GetCurrentTime(), 0);
    EXPECT_EQ(root.GetLastFrame(), -1);
    root.Update(30);
    EXPECT_EQ(root.GetCurrentTime(), 0);
}

TEST_F(ActorTimeline, StopMarkerSnapsTimeToItsFrame)
{
    AddMarker(root, "halt", 2, MARKER_STOP);
    root.PlayAnimation(0);
    root.Update(49);
    root.Update(49);
    EXPECT_TRUE(root.GetPlaying());
    root.Update(40); // 138 ms: frame 2 began at 100
    EXPECT_FALSE(root.GetPlaying());
    EXPECT_EQ(root.GetCurrentTime(), 100);
    EXPECT_EQ(root.GetCurrentFrame(), 2);
}

TEST_F(ActorTimeline, FrameIsEnteredOnceAndItsMarkerRunsOnce)
{
    // A marker that goes to itself would hold the clock at its frame if it
    // ran each time the clock passed through that frame.
    AddMarker(root, "self", 1, MARKER_GOTO, "self");
    Layer* child = AddLayer(root, "child");
    AddKey<std::string>(*child, "Cue", 1, "bell");
    root.PlayAnimation(0);
    // 40 ms is still frame 0; the 10 ms step reaches 50 and enters frame 1, where the goto to
    // itself lands on 50 and the cue key fires.
    root.SetCurrentTime(40);
    root.Update(10);
    EXPECT_EQ(root.GetCurrentTime(), 50);
    EXPECT_EQ(root.GetLastFrame(), 1);
    root.Update(0);
    root.Update(10);
    EXPECT_EQ(root.GetCurrentTime(), 60);
    EXPECT_TRUE(root.GetPlaying());
    EXPECT_EQ(Layer::LogOf("cue"), std::vector<std::string>{"cue child bell key 0"});
}

TEST_F(ActorTimeline, GotoJumpsToItsMarkerAndKeepsPlaying)
{
    AddMarker(root, "loop", 1);
    AddMarker(root, "back", 3, MARKER_GOTO, "loop");
    root.PlayAnimation(0);
    for (int i = 0; i < 4; ++i)
        root.Update(40); // 160 ms: frame 3 entered at 150
    // Entering frame 3 at 150 jumps to loop's frame 1 at 50, and the 10 ms already past 150 are
    // dropped.
    EXPECT_EQ(root.GetCurrentTime(), 50);
    EXPECT_TRUE(root.GetPlaying());
    root.Update(10);
    EXPECT_EQ(root.GetCurrentTime(), 60);
}

TEST_F(ActorTimeline, GotoToAMissingMarkerKeepsPlaying)
{
    AddMarker(root, "lost", 1, MARKER_GOTO, "nowhere");
    root.PlayAnimation(0);
    root.Update(49);
    // 49 + 11 passes frame 1 at 50; with no marker named "nowhere" the goto does nothing and play
    // goes on.
    root.Update(11);
    EXPECT_TRUE(root.GetPlaying());
    EXPECT_EQ(root.GetCurrentTime(), 60);
    root.Update(49);
    EXPECT_EQ(root.GetCurrentTime(), 109);
}

TEST_F(ActorTimeline, DestroyMarkerKillsAndTheParentsSweepDeletes)
{
    Layer* doomed = AddLayer(root, "doomed");
    AddLayer(*doomed, "passenger");
    AddMarker(*doomed, "end", 1, MARKER_DESTROY);
    doomed->PlayAnimation(0);
    // The root's Update still updates its children, so doomed's clock moves: 49 ms stays in frame
    // 0, the next 1 ms enters frame 1 and its destroy marker.
    root.Update(49);
    EXPECT_TRUE(doomed->IsAlive());
    root.Update(1);
    EXPECT_FALSE(doomed->IsAlive());
    EXPECT_FALSE(doomed->GetPlaying());
    EXPECT_EQ(doomed->GetLastFrame(), -1);
    // Still in the tree and still updated until the sweep.
    Layer::log.clear();
    root.Update(5);
    EXPECT_EQ(Layer::LogOf("update doomed"), std::vector<std::string>{"update doomed 5"});

    // Sweep deletes doomed with its passenger, two fewer live actors, and returns true; a second
    // Sweep finds nothing and returns false.
    const int live = Actor::GetLiveActorCount();
    EXPECT_TRUE(root.Sweep());
    EXPECT_EQ(root.actors.GetCount(), 0);
    EXPECT_EQ(Actor::GetLiveActorCount(), live - 2);
    EXPECT_FALSE(root.Sweep());
}

TEST_F(ActorTimeline, OnlyTheFirstMarkerOfAFrameActs)
{
    AddMarker(root, "go", 1, MARKER_PLAY);
    // The collection keeps frames in order on insertion only; moved
    // afterwards, two markers share a frame.
    AddMarker(root, "halt", 2, MARKER_STOP)->SetFrame(1);
    root.PlayAnimation(0);
    root.Update(49);
    root.Update(49);
    // 110 ms passes frame 1, where only the play marker acts, and frame 2, which has no marker
    // after the move.
    root.Update(12);
    EXPECT_TRUE(root.GetPlaying());
    EXPECT_EQ(root.GetCurrentTime(), 110);
}

TEST_F(ActorTimeline, ChildAnimatorsFollowTheParentsClockNotTheirOwn)
{
    Layer* child = AddLayer(root, "child");
    AddKey<float>(*child, "Alpha", 0, 0.0f);
    AddKey<float>(*child, "Alpha", 10, 100.0f);
    // The root's own animator belongs to its parent's timeline.
    AddKey<float>(root, "Alpha", 0, 7.0f);
    root.SetAlpha(1.0f);
    root.PlayAnimation(0);
    // 250 ms is frame 5, halfway between the keys at 0 and 10, giving 50; 650 ms in all is frame
    // 13, past the last key.
    root.SafeUpdate(250);
    EXPECT_FLOAT_EQ(child->GetAlpha(), 50.0f);
    EXPECT_FLOAT_EQ(root.GetAlpha(), 1.0f);
    root.SafeUpdate(400);
    EXPECT_FLOAT_EQ(child->GetAlpha(), 100.0f);
    // Writing the time applies at once, playing or not.
    root.StopAnimation();
    root.SetCurrentFrame(3);
    EXPECT_EQ(root.GetCurrentTime(), 150);
    EXPECT_FLOAT_EQ(child->GetAlpha(), 30.0f);
}

TEST_F(ActorTimeline, EasedSegmentsApplyTheEasedTime)
{
    Layer* child = AddLayer(root, "child");
    AddKey<float>(*child, "Alpha", 0, 0.0f);
    AddKey<float>(*child, "Alpha", 1, 1000.0f);
    Marker* start = AddMarker(root, "start", 0);
    AddMarker(root, "next", 3);

    // 3 / 150 in single precision times 150 falls just short of 3.
    root.SetCurrentTime(3);
    // Unmodified, 3 ms is 0.06 of the way from the key at frame 0 to the one at frame 1, giving
    // 60.
    EXPECT_FLOAT_EQ(child->GetAlpha(), 60.0f);
    start->SetEaseInterpolation(true);
    root.SetCurrentTime(3);
    // Easing changes only the time the animators evaluate, giving 40; the stored current time
    // stays 3.
    EXPECT_EQ(root.GetCurrentTime(), 3);
    EXPECT_FLOAT_EQ(child->GetAlpha(), 40.0f);
}

TEST_F(ActorTimeline, KeyCallbacksFireOnFrameEntryChildrenFirstToLast)
{
    Layer* first = AddLayer(root, "first");
    Layer* second = AddLayer(root, "second");
    AddKey<std::string>(*first, "Cue", 0, "a");
    AddKey<std::string>(*first, "Cue", 2, "b");
    AddKey<std::string>(*second, "Cue", 0, "c");
    // PlayAnimation enters frame 0 at once, firing keys children first to last, the reverse of
    // Update's order.
    root.PlayAnimation(0);
    EXPECT_EQ(Layer::LogOf("cue"),
              (std::vector<std::string>{"cue first a key 0", "cue second c key 0"}));
    Layer::log.clear();
    root.Update(49);
    root.Update(49);
    EXPECT_TRUE(Layer::LogOf("cue").empty());
    // 98 ms stayed in frame 0; 2 more enter frame 2, where only first has a key, its second, index
    // 1.
    root.Update(2);
    // The value is applied before its callback runs.
    EXPECT_EQ(Layer::LogOf("cue"), std::vector<std::string>{"cue first b key 1"});
}

TEST_F(ActorTimeline, TriggerKeyStartsTheChildsTimelineAtItsMarker)
{
    Layer* child = AddLayer(root, "child");
    AddMarker(*child, "idle", 0, MARKER_STOP);
    AddMarker(*child, "wave", 4);
    AddKey<std::string>(*child, "Trigger", 1, "wave");
    // The child is not played directly; the Trigger key, read on the root's clock, starts it when
    // the root enters frame 1 in the second Update.
    root.PlayAnimation(0);
    EXPECT_FALSE(child->GetPlaying());
    root.Update(49);
    root.Update(1);
    EXPECT_EQ(child->GetTrigger(), "wave");
    EXPECT_TRUE(child->GetPlaying());
    // Started at its marker's 200 ms, then updated with its parent.
    EXPECT_EQ(child->GetCurrentTime(), 201);
}

TEST_F(ActorTimeline, EmptyTriggerKeyPlaysTheChildFromTheStart)
{
    Layer* child = AddLayer(root, "child");
    AddMarker(*child, "stop", 3, MARKER_STOP);
    AddKey<std::string>(*child, "Trigger", 0, "");
    child->SetCurrentTime(120);
    root.PlayAnimation(0);
    EXPECT_TRUE(child->GetPlaying());
    EXPECT_EQ(child->GetCurrentTime(), 0);
    EXPECT_EQ(child->GetLastFrame(), 0);
}

TEST_F(ActorTimeline, TriggerNamingNoMarkerLeavesTheChildStopped)
{
    Layer* child = AddLayer(root, "child");
    AddKey<std::string>(*child, "Trigger", 0, "missing");
    root.PlayAnimation(0);
    EXPECT_FALSE(child->GetPlaying());
}

TEST_F(ActorTimeline, PlayAnimationByMarkerName)
{
    AddMarker(root, "intro", 0);
    AddMarker(root, "outro", 6);
    // An unknown name returns false and leaves the timeline stopped; a known one starts at its
    // marker's frame and counts it as entered.
    EXPECT_FALSE(root.PlayAnimation("credits"));
    EXPECT_TRUE(root.GetStopped());
    EXPECT_TRUE(root.PlayAnimation("outro"));
    EXPECT_TRUE(root.GetPlaying());
    EXPECT_EQ(root.GetCurrentFrame(), 6);
    EXPECT_EQ(root.GetLastFrame(), 6);
    root.StopAnimation();
    EXPECT_TRUE(root.GetStopped());
    EXPECT_EQ(root.GetLastFrame(), -1);
}

} // namespace
} // namespace Velk::Testing
