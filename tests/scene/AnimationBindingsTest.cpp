/*
 * Runs Lua scripts against the registered script API to exercise animators, animator collections
 * and markers from scripts. The fixture exposes an Animated object and a MarkerCollection as the
 * globals object and markers. Each test expects Run to return an empty string, so every assert in
 * the script has to hold. C++ checks then follow on the same objects.
 */
#include "AnimatedSample.hpp"
#include "scene/MarkerCollection.hpp"
#include "script/ScriptApi.hpp"
#include "script/ScriptBoxing.hpp"
#include "script/ScriptTestSupport.hpp"

#include <gtest/gtest.h>
#include <tolua++.h>

namespace Velk::Testing
{
namespace
{

// The animation classes from scripts, in a real script state, on an object
// of a class with animatable properties (the engine's own arrive with the
// actors).
class AnimationBindings : public ScriptTest
{
protected:
    // The base setup must come first so that state exists before the API and globals are added to
    // it.
    void SetUp() override
    {
        ScriptTest::SetUp();
        RegisterScriptApi(state);
        // Pushed as Velk::Object, yet the script sees the AnimableObject type, as its first assert
        // checks.
        LuaPushObject(state, &object, "Velk::Object");
        lua_setglobal(state, "object");
        tolua_pushusertype(state, &markers, "Velk::MarkerCollection");
        lua_setglobal(state, "markers");
    }

    Animated object;
    MarkerCollection markers;
};

// Create returns the same animator on a second call and nil for the non-animatable Label. FindKey
// matches an exact frame, while FindEffectiveKey for frame 9 finds the key at frame 0. CaptureAll
// adds keys at 20 and 30 to every animator, which gives Alpha four keys until RemoveKey(3) drops
// the one at frame 30. The clone is a separate animator that Set binds back under Text.
TEST_F(AnimationBindings, AnimatorsAreMadeCapturedAndApplied)
{
    EXPECT_EQ(Run(R"(
        assert(tolua.type(object) == "Velk::AnimableObject")
        local animators = object.animators
        local alpha = animators:Create("Alpha")
        assert(tolua.type(alpha) == "Velk::Animator")
        assert(rawequal(animators:Create("Alpha"), alpha))
        assert(rawequal(animators:Find("Alpha"), alpha))
        assert(animators:Create("Label") == nil)
        assert(animators.count == 1 and rawequal(animators[0], alpha))

        alpha:Capture(object, 0)
        alpha:Capture(object, 10, 1)
        assert(alpha:GetKeyCount() == 2 and alpha:GetLastFrameNumber() == 10)
        assert(alpha:GetFrameNumber(1) == 10 and alpha:GetAttributes(1) == 1)
        local found, index = alpha:FindKey(10, -1)
        assert(found == true and index == 1)
        found, index = alpha:FindEffectiveKey(9, -1)
        assert(found == true and index == 0)
        found = alpha:FindKey(9, -1)
        assert(found == false)

        local text = animators:Create("Text")
        object:CaptureAll(20)
        object:CaptureAll(30, 3)
        assert(text:GetKeyCount() == 2 and text:GetAttributes(1) == 3)
        assert(object:GetLastFrameNumber() == 30)
        alpha:RemoveKey(3)
        assert(alpha:GetKeyCount() == 3)

        local clone = text:Clone()
        assert(tolua.type(clone) == "Velk::Animator" and not rawequal(clone, text))
        assert(clone:GetKeyCount() == 2 and clone:GetAttributes(1) == 3)
        animators:Erase("Text")
        assert(animators:Find("Text") == nil and animators.count == 1)
        animators:Set("Text", clone)
        assert(rawequal(animators:Find("Text"), clone))
    )"),
              "");

    // Alpha's keys: frames 0 (linear), 10 (constant) and 20 (linear).
    auto* alpha = dynamic_cast<FloatAnimator*>(object.animators.Find("Alpha"));
    ASSERT_NE(alpha, nullptr);
    // Frame 20 already has a key, so its value becomes 8. Frame 30 is new with 16.
    alpha->SetKey(20, 0, 8.0f);
    alpha->SetKey(30, 0, 16.0f);
    // At 50 ms a frame, 1250 is frame 25, halfway between 8 and 16 on the linear key at 20, which
    // gives 12. The script also keeps the found animator as its global alpha.
    EXPECT_EQ(Run("object:ApplyAnimators(1250) alpha = object.animators:Find('Alpha')"), "");
    EXPECT_EQ(object.alpha, 12.0f);
    // 1000 is frame 20, which gives exactly that key's 8.
    EXPECT_EQ(Run("alpha:Apply(object, 1000)"), "");
    EXPECT_EQ(object.alpha, 8.0f);
}

// easeParameters is read as a copy, so it changes the marker only when assigned back. The
// collection keeps the order of Add, and FindForFrame needs an exact frame. A marker at frame 10
// would go between frames 0 and 20, at index 1. Deleting b takes it out of the collection. Extract
// hands a to the script, which then deletes it.
TEST_F(AnimationBindings, MarkersAndTheirCollection)
{
    EXPECT_EQ(Run(R"(
        local a = Velk.Marker:new()
        assert(tolua.type(a) == "Velk::Marker" and a.className == "Velk::Marker")
        assert(a.name == "" and a.frame == 0 and a.easeInterpolation == false)
        assert(a.command == Velk.MARKER_PLAY and a.otherMarkerName == "")
        local ease = a.easeParameters
        assert(ease.t0 == 0 and ease.t1 == 0 and ease.scale == 0.5)
        ease.t0 = 0.25
        assert(a.easeParameters.t0 == 0, "a copy, not the marker's own")
        a.easeParameters = ease
        assert(a.easeParameters.t0 == 0.25)

        a.name = "start"
        a.frame = 0
        a.command = Velk.MARKER_GOTO
        a.otherMarkerName = "end"
        a.easeInterpolation = true
        local b = a:Clone()
        assert(b.name == "start" and b.frame == 0 and b.command == Velk.MARKER_GOTO)
        assert(b.otherMarkerName == "end" and b.easeInterpolation and b.easeParameters.t0 == 0.25)
        b.name = "end"
        b.frame = 20

        markers:Add(a)
        markers:Add(b)
        assert(markers.count == 2 and rawequal(markers[1], b) and rawequal(markers:Get(0), a))
        assert(rawequal(markers:FindByName("end"), b) and markers:FindByName("x") == nil)
        assert(rawequal(markers:FindByNameSafe("start"), a))
        assert(rawequal(markers:FindForFrame(20), b) and markers:FindForFrame(5) == nil)
        local c = Velk.Marker:new_local()
        c.frame = 10
        assert(markers:FindInsertionPlace(c) == 1)
        assert(markers:GenerateMarkerName() == "1")
        b:delete()
        assert(markers.count == 1)
        local owned = markers:Extract(0)
        assert(rawequal(owned, a) and markers:IsEmpty())
        owned:delete()
    )"),
              "");
}

} // namespace
} // namespace Velk::Testing
