/*
 * Reads scene files from the test data directory into actor trees and checks the result. The
 * SceneFiles fixture mounts that directory as the bundle file space before each test and unmounts
 * it after, so CreateSceneFromFile and LoadSceneFromFile resolve paths such as "Rooms/Hall.scene"
 * inside it. It also clears the shared Layer log that tests inspect afterwards. The tests cover a
 * byte-exact round trip of a golden file, base paths, interiors that replace an actor's children
 * and markers, the rebuild pass after reading, and the registered class metadata of Actor and the
 * folder actors.
 */
#include "scene/SceneFiles.hpp"
#include "ActorSamples.hpp"
#include "AnimationTestSupport.hpp"
#include "core/Exception.hpp"
#include "files/BundleSystem.hpp"
#include "objects/ClassRegistry.hpp"
#include "scene/FolderBegin.hpp"
#include "scene/FolderEnd.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// The VELK_TEST_DATA environment variable overrides the data root, which otherwise is relative to
// the working directory; scenes live in its "scenes" subdirectory.
std::string SceneDataPath()
{
    const char* root = std::getenv("VELK_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/scenes";
}

// Reads in binary so the text compares byte for byte; a missing file yields an empty string, which
// the golden test checks for.
std::string ReadSceneData(const std::string& name)
{
    std::ifstream in(SceneDataPath() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names of the direct children only, in collection order; folder actors are entries too, as the
// empty name of the golden scene's FolderEnd shows.
std::vector<std::string> ChildNames(const Actor& actor)
{
    std::vector<std::string> names;
    for (int i = 0; i < actor.actors.GetCount(); ++i)
        names.push_back(actor.actors.GetItem(i)->GetName());
    return names;
}

std::vector<std::string> MarkerNames(const Actor& actor)
{
    std::vector<std::string> names;
    for (int i = 0; i < actor.markers.GetCount(); ++i)
        names.push_back(actor.markers.GetItem(i)->GetName());
    return names;
}

// The scene files of the test data, mounted as the game's file space.
class SceneFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Layer::log is static and shared by every test, so it is cleared first to keep entries
        // from earlier tests out of later checks.
        Layer::log.clear();
        BundleSystem::GetInstance()->MountDirectory(SceneDataPath());
    }

    // Unmounting the same path undoes SetUp, so the mount does not carry over into tests outside
    // this fixture.
    void TearDown() override { BundleSystem::GetInstance()->Unmount(SceneDataPath()); }
};

TEST_F(SceneFiles, GoldenSceneLoadsPlaysAndSavesBackToTheSameText)
{
    const std::string golden = ReadSceneData("Golden.scene");
    ASSERT_FALSE(golden.empty());
    // The path is relative to the mounted directory, not to the working directory.
    std::unique_ptr<Actor> stage(CreateSceneFromFile("Golden.scene"));
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(WriteText(*stage), golden);

    EXPECT_EQ(stage->GetClassName(), "Test::Layer");
    // FolderBegin and FolderEnd are ordinary children in the list, placed around the children
    // between them.
    EXPECT_EQ(ChildNames(*stage), (std::vector<std::string>{"props", "hero", ""}));
    EXPECT_EQ(stage->actors.GetItem(0)->GetClassName(), "Velk::FolderBegin");
    EXPECT_FALSE(static_cast<FolderBegin*>(stage->actors.GetItem(0))->GetExpanded());
    EXPECT_EQ(stage->actors.GetItem(2)->GetClassName(), "Velk::FolderEnd");
    EXPECT_EQ(MarkerNames(*stage), (std::vector<std::string>{"start", "end"}));
    auto* hero = static_cast<Layer*>(stage->FindChild("hero"));
    ASSERT_NE(hero, nullptr);
    // FindChild follows a slash-separated path through nested children.
    Actor* shadow = stage->FindChild("hero/shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetAttributes(), 3u);
    EXPECT_EQ(shadow->GetTag(), "fx");
    EXPECT_EQ(hero->animators.GetCount(), 2);

    // The stage's clock drives the hero's alpha and, at frame 1, its
    // trigger starts the hero's own timeline at "wave".
    ASSERT_TRUE(stage->PlayAnimation("start"));
    // After 100 ms, the stage's animation has set the hero's alpha to 0.5, and the trigger has
    // started the hero's own timeline, which already reads 151 ms.
    stage->SafeUpdate(100);
    EXPECT_EQ(stage->GetCurrentTime(), 100);
    EXPECT_FLOAT_EQ(hero->GetAlpha(), 0.5f);
    EXPECT_TRUE(hero->GetPlaying());
    EXPECT_EQ(hero->GetCurrentTime(), 151);
    // By 200 ms the stage has stopped at 200, and the hero's timeline has stopped at 300.
    stage->SafeUpdate(200);
    EXPECT_TRUE(stage->GetStopped());
    EXPECT_EQ(stage->GetCurrentTime(), 200);
    EXPECT_FLOAT_EQ(hero->GetAlpha(), 1.0f);
    EXPECT_TRUE(hero->GetStopped());
    EXPECT_EQ(hero->GetCurrentTime(), 300);

    // Back at the start, the tree writes the file it came from.
    stage->SetCurrentTime(0);
    EXPECT_EQ(WriteText(*stage), golden);
}

TEST_F(SceneFiles, SceneBasePathIsTheFilesDirectory)
{
    // The two-argument form takes a directory and a file name inside it. The directory, with a
    // slash added, becomes the scene's base path, and GetCompletePath prefixes it to relative
    // resource names.
    std::unique_ptr<Actor> hall(CreateSceneFromFile("Rooms", "Hall.scene"));
    EXPECT_EQ(hall->GetName(), "hall");
    EXPECT_EQ(hall->GetOwnBasePath(), "Rooms/");
    EXPECT_EQ(hall->GetCompletePath("wall.png"), "Rooms/wall.png");
    EXPECT_EQ(hall->GetParent(), nullptr);
}

TEST_F(SceneFiles, InteriorChildrenAndMarkersReplaceTheActorsOwn)
{
    std::unique_ptr<Actor> hall(CreateSceneFromFile("Rooms/Hall.scene"));
    // The door's Interior names Parts/Door.scene relative to its base path Rooms/; the children
    // and markers read from that file take the place of any the door's own archive holds.
    auto* door = static_cast<Layer*>(hall->FindChild("door"));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(ChildNames(*door), (std::vector<std::string>{"panel", "knob"}));
    EXPECT_EQ(MarkerNames(*door), (std::vector<std::string>{"open", "shut"}));
    // Children taken from the interior get the door as their parent.
    EXPECT_EQ(door->actors.GetItem(0)->GetParent(), door);
    // Its other fields come from its own archive.
    EXPECT_EQ(door->GetName(), "door");
    EXPECT_EQ(door->GetAlpha(), 0.25f);
    EXPECT_EQ(door->GetInterior(), "Parts/Door.scene");
    EXPECT_EQ(door->GetOwnBasePath(), "Rooms/");
    // The count includes the root and each actor once: hall, door, panel and knob make 4, and a
    // lone actor counts 1, as DefaultsAreNotWritten checks.
    EXPECT_EQ(hall->GetTotalActors(), 4);
    // The log shows the door's base path set first, and the interior load entry appears somewhere
    // after it.
    EXPECT_EQ(Layer::log.front(), "base path door Rooms/");
    EXPECT_NE(
        std::find(Layer::log.begin(), Layer::log.end(), "interior loaded door from door file"),
        Layer::log.end());

    // The interior's markers play on the door's timeline.
    door->PlayAnimation("open");
    door->SafeUpdate(300);
    // Playback from "open" stops by itself: after 300 ms the door is stopped at frame 5.
    EXPECT_TRUE(door->GetStopped());
    EXPECT_EQ(door->GetCurrentFrame(), 5);
}

TEST_F(SceneFiles, MissingInteriorLeavesTheActorEmpty)
{
    std::unique_ptr<Actor> closet(CreateSceneFromFile("Rooms/Closet.scene"));
    // A missing interior file raises no failure; the actor ends with no children or markers but
    // keeps the path it names.
    EXPECT_TRUE(closet->actors.IsEmpty());
    EXPECT_TRUE(closet->markers.IsEmpty());
    EXPECT_EQ(closet->GetInterior(), "Missing.scene");
}

TEST_F(SceneFiles, LoadInteriorWithAnEmptyPathOnlyEmpties)
{
    Layer room;
    room.actors.Append(new Actor);
    room.markers.Append(new Marker);
    // An empty path clears the children and markers while still recording the base path; the
    // second call shows the same actor can then be filled from a real interior.
    room.LoadInterior("Rooms/", "");
    EXPECT_TRUE(room.actors.IsEmpty());
    EXPECT_TRUE(room.markers.IsEmpty());
    EXPECT_EQ(room.GetOwnBasePath(), "Rooms/");
    room.LoadInterior("Rooms/", "Parts/Door.scene");
    EXPECT_EQ(ChildNames(room), (std::vector<std::string>{"panel", "knob"}));
}

TEST_F(SceneFiles, InteriorThatContainsItselfIsReported)
{
    // A scene whose interior leads back to itself panics with a message naming that interior, so
    // no actor is returned.
    const std::string message = FailureMessage<Exception::Panic>(
        [] { std::unique_ptr<Actor> room(CreateSceneFromFile("Loop/Self.scene")); });
    EXPECT_EQ(message, "Velk::Actor.LoadInterior(): interior \"Loop/Self.scene\" contains itself");
    // Nothing of the failed read stays behind.
    std::unique_ptr<Actor> hall(CreateSceneFromFile("Rooms/Hall.scene"));
    EXPECT_EQ(hall->GetTotalActors(), 4);
}

TEST_F(SceneFiles, ChildrenThatFailTheirCheckAreRebuiltAfterReading)
{
    // With requiredChildren at 3, the door file's layer fails its check after reading its two
    // children and is rebuilt once, gaining a third, unnamed child.
    Layer::requiredChildren = 3;
    std::unique_ptr<Actor> door(CreateSceneFromFile("Rooms/Parts/Door.scene"));
    // requiredChildren is static, so it is set back to -1 straight after the load, before the
    // checks can fail, to keep it from affecting later tests.
    Layer::requiredChildren = -1;
    // LogOf keeps only the rebuild entries; there is exactly one, for the actor named "door file".
    EXPECT_EQ(Layer::LogOf("rebuild"), std::vector<std::string>{"rebuild door file"});
    EXPECT_EQ(ChildNames(*door), (std::vector<std::string>{"panel", "knob", ""}));
}

TEST_F(SceneFiles, FileMustHoldAnActor)
{
    // NotAnActor.scene holds something that is not an Actor, so both entry points assert instead
    // of returning or filling an actor.
    EXPECT_TRUE(Fails<Exception::Assertion>(
        [] { std::unique_ptr<Actor> actor(CreateSceneFromFile("NotAnActor.scene")); }));
    Layer target;
    EXPECT_TRUE(
        Fails<Exception::Assertion>([&] { LoadSceneFromFile(target, "NotAnActor.scene"); }));
}

TEST_F(SceneFiles, LoadSceneFromFileFillsAnExistingActor)
{
    Layer screen;
    screen.actors.Append(new Actor);
    // Loads into an existing Layer: its earlier child is dropped, and its fields, children and
    // markers come from the file; the base path is the directory with a slash added.
    LoadSceneFromFile(screen, "Rooms/Parts", "Door.scene");
    EXPECT_EQ(screen.GetName(), "door file");
    EXPECT_EQ(screen.GetAlpha(), 0.75f);
    EXPECT_EQ(ChildNames(screen), (std::vector<std::string>{"panel", "knob"}));
    EXPECT_EQ(MarkerNames(screen), (std::vector<std::string>{"open", "shut"}));
    EXPECT_EQ(screen.GetOwnBasePath(), "Rooms/Parts/");
    // Children read into the target get the target as their parent.
    EXPECT_EQ(screen.actors.GetItem(1)->GetParent(), &screen);
}

TEST_F(SceneFiles, LoadSceneFromFileNeedsTheTargetsClass)
{
    Actor plain;
    plain.SetCompound(true);
    // A plain Actor set compound still takes the file's two children, even though the file's root
    // is a Test::Layer.
    LoadSceneFromFile(plain, "Rooms/Parts/Door.scene");
    EXPECT_EQ(plain.actors.GetCount(), 2);

    std::unique_ptr<Actor> door(CreateSceneFromFile("Rooms/Parts/Door.scene"));
    auto* folder = new FolderBegin;
    // Assign between unrelated classes asserts with both class names; the folder is deleted by
    // hand after the check.
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { folder->Assign(*door); }),
              "Can't assign Test::Layer to Velk::FolderBegin");
    delete folder;
}

TEST(ActorClasses, MembersAreRegisteredInArchiveOrder)
{
    // Actor's registration lists properties and collections in the order the archive writes them.
    ClassInfo& actor = Actor::GetStaticClassInfo();
    std::vector<PropertyInfo*> properties;
    actor.GetProperties(properties, false);
    std::vector<std::string> names;
    for (PropertyInfo* property : properties)
        names.push_back(property->GetName());
    // Attributes is a registered property, yet the metadata below lists only the other four.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Name", "Interior", "Attributes", "Trigger", "Tag"}));
    std::vector<CollectionInfo*> collections;
    actor.GetCollections(collections, true);
    names.clear();
    for (CollectionInfo* collection : collections)
        names.push_back(collection->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Animators", "Actors", "Markers"}));

    // Trigger is animatable, with the string animator class and a key callback; Name has no
    // animatable entry, so the lookup returns null.
    const AnimatableProperty* trigger = FindAnimatableProperty(actor.FindProperty("Trigger"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->animatorClass->GetClassName(),
              "Velk::TypedAnimator<std::basic_string<char,std::char_traits<char>,"
              "std::allocator<char>>>");
    EXPECT_NE(trigger->keyCallback, nullptr);
    EXPECT_EQ(FindAnimatableProperty(actor.FindProperty("Name")), nullptr);

    // The metadata is a single-quoted, tab-separated text; Trigger carries Group 1, and Interior
    // has a property kind of its own.
    EXPECT_EQ(actor.GetMetadata(), "'Metadata::Class' {\tName 'Velk::Actor'\tProperties [\t\t"
                                   "'Metadata::StringProperty' { Name 'Name' }\t\t"
                                   "'Metadata::InteriorProperty' { Name 'Interior' }\t\t"
                                   "'Metadata::StringProperty' { Name 'Trigger' Group 1 }\t\t"
                                   "'Metadata::StringProperty' { Name 'Tag' }\t]}");
    EXPECT_EQ(FolderBegin::GetStaticClassInfo().GetMetadata(),
              "'Metadata::Class' {\tName 'Velk::FolderBegin'\tProperties [\t\t"
              "'Metadata::BoolProperty' { Name 'Expanded' }\t]}");
    // FolderBegin registers only Expanded, and FolderEnd registers no properties.
    properties.clear();
    FolderBegin::GetStaticClassInfo().GetProperties(properties, false);
    ASSERT_EQ(properties.size(), 1u);
    EXPECT_EQ(properties[0]->GetName(), "Expanded");
    properties.clear();
    FolderEnd::GetStaticClassInfo().GetProperties(properties, false);
    EXPECT_TRUE(properties.empty());

    ClassRegistry* registry = ClassRegistry::GetInstance();
    // Each registered name creates, through the registry, an object that is an Actor.
    for (const char* name : {"Velk::Actor", "Velk::FolderBegin", "Velk::FolderEnd"})
    {
        ClassInfo* info = registry->FindClass(name);
        ASSERT_NE(info, nullptr) << name;
        std::unique_ptr<Object> object(info->CreateInstance());
        EXPECT_NE(dynamic_cast<Actor*>(object.get()), nullptr) << name;
    }
}

TEST(ActorClasses, DefaultsAreNotWritten)
{
    Actor actor;
    // Fields at their defaults are left out, so a default Actor writes an empty body.
    EXPECT_EQ(WriteText(actor), "\"Velk::Actor\" {\n}\n");
    FolderBegin folder;
    EXPECT_TRUE(folder.GetExpanded());
    EXPECT_FALSE(folder.GetCompound());
    EXPECT_TRUE(actor.IsAlive());
    EXPECT_TRUE(actor.GetStopped());
    // A new actor is stopped, has last frame -1 and counts itself as its one actor.
    EXPECT_EQ(actor.GetLastFrame(), -1);
    EXPECT_EQ(actor.GetTotalActors(), 1);
}

} // namespace
} // namespace Velk::Testing
