/*
 * Runs Lua scripts against a Layer named root, exposed as the global root after RegisterScriptApi,
 * and checks the bound actor API. The areas covered are tree edits and lookup, properties, the
 * timeline, transforms and render contexts, Lua__Actor overrides through instance and peer tables,
 * and scene files. Also covered are errors from deleted objects, ownership passing from the script
 * to a collection, writes to parent, and how PlayAnimation treats its argument. Each script
 * asserts inside itself, and its Run result is compared with the empty string. Layer::log is
 * cleared in SetUp and records engine calls that some tests read back afterwards.
 */
#include "ActorSamples.hpp"
#include "script/ScriptApi.hpp"
#include "script/ScriptBoxing.hpp"
#include "script/ScriptTestSupport.hpp"

#include <gtest/gtest.h>
#include <tolua++.h>

namespace Velk::Testing
{
namespace
{

// The actor tree from scripts, in a real script state whose working
// directory is the game's file space.
class ActorBindings : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        root.SetName("root");
        RegisterScriptApi(state);
        // root is pushed under the Velk::Object name; the first test checks that scripts still see
        // it as Velk::Actor.
        LuaPushObject(state, &root, "Velk::Object");
        lua_setglobal(state, "root");
        // log belongs to the class, not to root, so it is emptied for each test.
        Layer::log.clear();
    }

    // Script-bound actors must go while their script state is open.
    void TearDown() override
    {
        // The children are cleared before the base teardown, while the state is still open.
        root.actors.Clear();
        ScriptTest::TearDown();
    }

    Layer root;
};

TEST_F(ActorBindings, TreeOperationsAndProperties)
{
    // FindChild searches deeper unless its second argument is false, and totalActors counts root,
    // a and b as 3. GetAttribute and SetAttribute take a mask rather than a bit number: 6 has mask
    // 2 set but not mask 1, and setting 1 turns it into 7. Paths starting with '#' are not
    // prefixed with basePath. After b is killed, root's sweep reports true and a is left with no
    // children.
    EXPECT_EQ(Run(R"(
        assert(tolua.type(root) == "Velk::Actor")
        assert(root.compound and root.presented and root.stopped and not root.playing)
        local a = Velk.Actor:new()
        a.name = "a"
        a.tag = "t"
        a.compound = true
        root.actors:Add(a)
        assert(rawequal(a.parent, root) and rawequal(a:GetRootActor(), root))
        local b = Velk.Actor:new()
        b.name = "b"
        a.actors:Add(b)
        assert(rawequal(root:FindChild("a/b"), b) and rawequal(root:FindChild("b"), b))
        assert(root:FindChild("b", false) == nil)
        assert(rawequal(root.actors:FindByName("a"), a) and rawequal(root.actors[0], a))
        assert(root.actors.count == 1 and root.totalActors == 3)
        assert(a.tag == "t" and b.className == "Velk::Actor")

        root.basePath = "Art"
        assert(b.basePath == "Art" and b:GetCompletePath("x.png") == "Art/x.png")
        assert(b:GetCompletePath("#x.png") == "#x.png")
        b.attributes = 6
        assert(b:GetAttribute(2) and not b:GetAttribute(1))
        b:SetAttribute(1, true)
        assert(b.attributes == 7)

        b:Kill()
        assert(not b:IsAlive())
        assert(root:Sweep() == true, "a's sweep deletes its dead child")
        assert(a.actors.count == 0)

        local copy = a:CloneRecursive()
        assert(copy.name == "a" and copy.parent == nil)
        copy:delete()
        assert(root:HitTest(Velk.Vector2(1, 2)) == false)
    )"),
              "");
}

TEST_F(ActorBindings, TimelineFromScripts)
{
    // Frames are 50 ms apart: frame 1 is at 50 ms and frame 2 at 100 ms, and time 7 falls in frame
    // 0. Starting at 50 ms, a 120 ms update would reach 170 ms, but the stop marker at frame 3
    // halts the timeline at 150 ms. A name with no marker returns false.
    EXPECT_EQ(Run(R"(
        local stop = Velk.Marker:new()
        stop.name = "stop"
        stop.frame = 3
        stop.command = Velk.MARKER_STOP
        root.markers:Add(stop)
        assert(root:PlayAnimation("missing") == false)
        root:PlayAnimation(1)
        assert(root.playing and root.currentTime == 50 and root.currentFrame == 1)
        root:SafeUpdate(120)
        assert(root.stopped and root.currentTime == 150)
        root.currentFrame = 2
        assert(root.currentTime == 100)
        root.currentTime = 7
        assert(root.currentFrame == 0)
        assert(root:PlayAnimation("stop") == true and root.stopped)
        root:StopAnimation()
    )"),
              "");
    // SafeUpdate from the script split the delta.
    EXPECT_EQ(Layer::log[1], "update root 49");
}

TEST_F(ActorBindings, TransformsAndContexts)
{
    // root's offset of 4 appears as the _31 translation in the child's full transform and context,
    // while the child's own matrix stays at identity.
    root.offset = Vector2(4, 0);
    EXPECT_EQ(Run(R"(
        local child = Velk.Actor:new()
        root.actors:Add(child)
        local m = child:CalcFullTransformMatrix()
        assert(tolua.type(m) == "Velk::Matrix32" and m._31 == 4)
        local context = child:CalcFullRenderContext()
        assert(tolua.type(context) == "Velk::RenderContext")
        assert(context.transform._31 == 4 and context.blendMode == Velk.BLEND_DEFAULT)
        local out = root:CalcFullRenderContext()
        child:TransformRenderContext(out, context)
        assert(out.transform._31 == 4)
        child:CalcTransformMatrix(m)
        assert(m._31 == 0 and m._11 == 1)
        root:Render()
        child:RenderInContext(context)
        assert(child:HitTestInContext(context, Velk.Vector2(0, 0)) == false)
        local box = Velk.CalcActorActualExtent(root, true)
        assert(box:IsEmpty())
    )"),
              "");
    // Only root logs its render; the plain child's render writes nothing to the log.
    EXPECT_EQ(Layer::LogOf("render"), std::vector<std::string>{"render root"});
}

TEST_F(ActorBindings, ScriptOverridesOfLuaActor)
{
    // With the actor as its own instance and a peer table, calls made by the engine reach the Lua
    // functions, and each Actor__ call runs the engine's own version. HitTest goes through
    // HitTestInContext with a RenderContext, and the override's result is what HitTest returns.
    // Changing root's basePath reaches OnBasePathChanged.
    EXPECT_EQ(Run(R"(
        calls = {}
        local actor = Velk.Lua__Actor:new()
        actor:tolua__set_instance(actor)
        tolua.setpeer(actor, {
            Update = function(self, delta)
                table.insert(calls, "update " .. delta)
                self:Actor__Update(delta)
            end,
            HitTestInContext = function(self, context, point)
                table.insert(calls, "hit " .. point.x .. " " .. tolua.type(context))
                return point.x > 5
            end,
            RenderInContext = function(self, context)
                table.insert(calls, "render " .. context.transform._31)
                self:Actor__RenderInContext(context)
            end,
            OnBasePathChanged = function(self)
                table.insert(calls, "base path " .. self.basePath)
                self:Actor__OnBasePathChanged()
            end,
        })
        root.actors:Add(actor)
        local marker = Velk.Marker:new()
        actor.markers:Add(marker)
        actor:PlayAnimation(0)
        root:SafeUpdate(60)
        assert(actor.currentTime == 60, "Actor__Update ran the engine's timeline")
        assert(actor:HitTest(Velk.Vector2(6, 0)) == true)
        assert(actor:HitTest(Velk.Vector2(1, 0)) == false)
        root:Render()
        root.basePath = "Levels"
    )"),
              "");
    // The 60 ms update reached the override as 0, 49 and 11, which add up to 60, and render saw
    // _31 as 0 because root has no offset.
    EXPECT_EQ(Run(R"(
        -- Joining root changes no base path: no notice.
        local expected = { "update 0", "update 49", "update 11",
                           "hit 6 Velk::RenderContext", "hit 1 Velk::RenderContext",
                           "render 0", "base path Levels" }
        assert(#calls == #expected, table.concat(calls, ", "))
        for i, call in ipairs(expected) do assert(calls[i] == call, call .. " vs " .. calls[i]) end
    )"),
              "");
}

TEST_F(ActorBindings, WithoutAScriptFunctionTheEngineRuns)
{
    // An instance table without Update, or one holding the engine's own Velk.Actor.Update, falls
    // back to the engine timeline, and so does an actor with no instance set.
    EXPECT_EQ(Run(R"(
        local plain = Velk.Lua__Actor:new()
        plain:tolua__set_instance({})
        local inherited = Velk.Lua__Actor:new()
        inherited:tolua__set_instance({ Update = Velk.Actor.Update })
        for _, actor in ipairs({ plain, inherited }) do
            root.actors:Add(actor)
            actor:PlayAnimation(0)
        end
        root:Update(30)
        assert(plain.currentTime == 30 and inherited.currentTime == 30)
        local unbound = Velk.Lua__Actor:new()
        root.actors:Add(unbound)
        unbound:PlayAnimation(0)
        unbound:Update(20)
        assert(unbound.currentTime == 20)
    )"),
              "");
}

TEST_F(ActorBindings, ScriptErrorInAnOverrideReachesTheProtectedCall)
{
    // An error raised in an override travels out of root's update to the script's pcall, and a
    // non-function Update produces Lua's "attempt to call" error. After delete, the final
    // unprotected update succeeds, so the deleted actor is no longer called.
    EXPECT_EQ(Run(R"(
        local actor = Velk.Lua__Actor:new()
        actor:tolua__set_instance({ Update = function(self, delta) error("broken update " .. delta) end })
        root.actors:Add(actor)
        local ok, message = pcall(function() root:SafeUpdate(10) end)
        assert(not ok and string.find(message, "broken update 10"), message)
        actor:tolua__set_instance({ Update = 42 })
        ok, message = pcall(function() root:Update(5) end)
        assert(not ok and string.find(message, "attempt to call"), message)
        actor:delete()
        root:Update(5)
    )"),
              "");
}

TEST_F(ActorBindings, AssignOverridesAndSceneFiles)
{
    WriteFile("Scenes/Hut.scene", R"("Test::Layer" {
        Name "hut"
        Actors [ "Velk::Actor" { Name "roof" } "Velk::Actor" { Name "wall" } ]
        Markers [ "Velk::Marker" { Name "enter" Frame 2 } ]
    })");
    // CreateSceneFromFile takes either one path or a directory and a file name, and sets basePath
    // to the file's directory with its trailing slash. LoadSceneFromFile loads into an existing
    // actor through its Assign, so the override sees the scene root's name. Loading the scene
    // twice still leaves 2 children, not 4. AssignRecursive likewise goes through its override.
    EXPECT_EQ(Run(R"(
        local hut = Velk.CreateSceneFromFile("Scenes/Hut.scene")
        assert(hut.name == "hut" and hut.basePath == "Scenes/" and hut.actors.count == 2)
        local again = Velk.CreateSceneFromFile("Scenes", "Hut.scene")
        assert(again.name == "hut" and again.actors:FindByName("wall") ~= nil)
        again:delete()

        assigned = {}
        local screen = Velk.Lua__Actor:new()
        screen.compound = true
        screen:tolua__set_instance(screen)
        tolua.setpeer(screen, {
            Assign = function(self, other)
                table.insert(assigned, other.name)
                self:Actor__Assign(other)
            end,
        })
        Velk.LoadSceneFromFile(screen, "Scenes/Hut.scene")
        assert(assigned[1] == "hut" and screen.name == "hut")
        assert(screen.actors.count == 2 and screen.markers.count == 1)
        assert(screen.basePath == "Scenes/")
        Velk.LoadSceneFromFile(screen, "Scenes", "Hut.scene")
        assert(assigned[2] == "hut" and screen.actors.count == 2)

        local copy = Velk.Lua__Actor:new()
        copy:tolua__set_instance(copy)
        tolua.setpeer(copy, {
            AssignRecursive = function(self, other)
                table.insert(assigned, "recursive " .. other.name)
                self:Actor__AssignRecursive(other)
            end,
        })
        copy:AssignRecursive(hut)
        assert(assigned[3] == "recursive hut" and copy.actors.count == 2)
        copy:delete()
        screen:delete()
        hut:delete()
    )"),
              "");
}

// A value kept after its object is deleted (by a sweep, by `delete` or by
// its parent) is the error "object was deleted" wherever it is used, never
// the object that is built at that address next.
TEST_F(ActorBindings, ValuesOfDeletedActorsAreErrors)
{
    // later is created after a is swept. Reading, writing, calling a method, passing a as an
    // argument and calling a free function must each fail, and root and later show that nothing
    // was changed through a. Deleting a Lua__Actor wrapper makes its methods and members fail in
    // the same way.
    EXPECT_EQ(Run(R"(
        local function deleted(f)
            local ok, err = pcall(f)
            return not ok and string.find(err, "object was deleted", 1, true) ~= nil
        end
        local a = Velk.Actor:new()
        root.actors:Add(a)
        a:Kill()
        root:Sweep()
        assert(root.actors.count == 0)
        local later = Velk.Actor:new()
        assert(deleted(function() return a.name end), "property read")
        assert(deleted(function() a.name = "x" end), "property write")
        assert(deleted(function() a:Kill() end), "method")
        assert(deleted(function() root.actors:Add(a) end), "argument")
        assert(deleted(function() return Velk.DumpObject(a) end), "free function")
        assert(root.actors.count == 0 and later.name == "")
        later:delete()

        local wrapper = Velk.Lua__Actor:new()
        wrapper:delete()
        assert(deleted(function() wrapper:Update(0) end), "wrapper method")
        assert(deleted(function() return wrapper.markers end), "wrapper member")
    )"),
              "");
}

// An actor the script owns (new_local) belongs to the parent it joins: the
// script's collector no longer deletes it.
TEST_F(ActorBindings, AnOwningCollectionTakesTheActorFromTheScript)
{
    // collectgarbage runs twice after owned has gone out of scope; the actor must still be root's
    // only child, with its name intact.
    EXPECT_EQ(Run(R"(
        do
            local owned = Velk.Actor:new_local()
            owned.name = "kept"
            root.actors:Add(owned)
        end
        collectgarbage()
        collectgarbage()
        assert(root.actors.count == 1 and root.actors[0].name == "kept")
    )"),
              "");
}

// Writing `parent` moves the actor between collections; nil takes it out.
TEST_F(ActorBindings, WritingTheParentMovesTheActor)
{
    // Setting b.parent to a moves b out of root's collection and into a's; setting it to nil takes
    // b out with no new parent. Deleting b afterwards leaves a empty and still under root.
    EXPECT_EQ(Run(R"(
        local a = Velk.Actor:new()
        a.compound = true
        local b = Velk.Actor:new()
        root.actors:Add(a)
        root.actors:Add(b)
        b.parent = a
        assert(rawequal(b.parent, a) and a.actors.count == 1 and root.actors.count == 1)
        b.parent = nil
        assert(b.parent == nil and a.actors.count == 0)
        b:delete()
        assert(a.actors.count == 0 and rawequal(a:GetRootActor(), root))
    )"),
              "");
}

// A number plays from a frame, a string from the marker of that name, even
// a name made of digits (as GenerateMarkerName makes them).
TEST_F(ActorBindings, PlayAnimationGoesByTheArgumentsType)
{
    // The first generated marker name is "1". The string "1" plays from that marker at frame 5,
    // while the number 1 plays from frame 1. An unknown name returns false and leaves the frame
    // where it was, and a table argument is a script error.
    EXPECT_EQ(Run(R"(
        local marker = Velk.Marker:new()
        marker.name = root.markers:GenerateMarkerName()
        marker.frame = 5
        root.markers:Add(marker)
        assert(marker.name == "1")
        assert(root:PlayAnimation("1") == true and root.currentFrame == 5)
        root:PlayAnimation(1)
        assert(root.currentFrame == 1)
        assert(root:PlayAnimation("2") == false and root.currentFrame == 1)
        local ok, err = pcall(function() root:PlayAnimation({}) end)
        assert(not ok and string.find(err, "number or string expected", 1, true), err)
    )"),
              "");
}

} // namespace
} // namespace Velk::Testing
