/*
 * Tests the typed animators, one class per animated value type. Each binds to an animatable
 * property of a Test::Animated object and holds keys made of a frame, attributes and a value. An
 * animator is made through the object's animators collection by property name and keyed with
 * SetKey or Capture. It is applied at a time in ms, cloned or copied with keys that stay shared
 * until one side changes, and written to and read back from text archives. The archive tests pin
 * the field order Property, Frames, Attributes, Keys, the "property@class" form of Property, and
 * the failures that malformed input must raise.
 */
#include "scene/TypedAnimator.hpp"
#include "AnimatedSample.hpp"
#include "AnimationTestSupport.hpp"
#include "objects/ClassRegistry.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// Creates the animator for a property through the collection, which binds it, and casts it to A;
// if the class is wrong, it records a failure and returns null, and the test carries on.
template <class A>
A* CreateAnimator(Animated& object, const char* property)
{
    auto* animator = dynamic_cast<A*>(object.animators.Create(property));
    EXPECT_NE(animator, nullptr) << property;
    return animator;
}

TEST(TypedAnimator, TheThirteenClassesOfTheSceneHaveTheirArchiveNames)
{
    struct Case
    {
        ClassInfo* info;
        const char* name;
    };
    const Case cases[] = {
        {&FloatAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<float>"},
        {&Vector2Animator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::Vector2>"},
        {&ColorAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::Color>"},
        {&BoolAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<bool>"},
        {&UIntAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<unsigned int>"},
        {&StringAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<std::basic_string<char,std::"
                                                "char_traits<char>,std::allocator<char>>>"},
        {&RandomPairAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::RandomPair>"},
        {&BlendModeAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::BlendMode>"},
        {&EmitterShapeAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::EmitterShape>"},
        {&EmissionTypeAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::EmissionType>"},
        {&HAlignAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<HorizontalAlignment>"},
        {&VAlignAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<VerticalAlignment>"},
        {&SoundGroupAnimator::GetStaticClassInfo(), "Velk::TypedAnimator<Velk::SoundGroupType>"},
    };
    // Each of the 13 classes must be registered under its archive name, have Animator as its
    // direct base, and create instances that report the same class info.
    ClassInfo& animator = Animator::GetStaticClassInfo();
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.info->GetClassName(), c.name);
        EXPECT_EQ(ClassRegistry::GetInstance()->FindClass(c.name), c.info) << c.name;
        EXPECT_EQ(c.info->GetBaseClassInfo(), &animator) << c.name;
        std::unique_ptr<Object> instance(c.info->CreateInstance());
        EXPECT_EQ(instance->GetClassInfo(), c.info) << c.name;
    }
}

TEST(TypedAnimator, ApplySetsThePropertyAtTheFrameOfTheTime)
{
    Animated object;
    FloatAnimator* alpha = CreateAnimator<FloatAnimator>(object, "Alpha");
    // Linear keys: value 0 at frame 0 and value 100 at frame 10, so each frame in between adds 10.
    alpha->SetKey(0, KEY_INTERPOLATION_LINEAR, 0.0f);
    alpha->SetKey(10, KEY_INTERPOLATION_LINEAR, 100.0f);

    struct Case
    {
        int time;
        float alpha;
    };
    // 20 frames a second: 250 ms is frame 5; 1 ms is a fiftieth of a frame.
    for (const Case& c :
         {Case{250, 50.0f}, Case{0, 0.0f}, Case{500, 100.0f}, Case{1, 0.2f}, Case{100000, 100.0f}})
    {
        // Every case starts from -1, so a case passes only if Apply actually writes the value.
        object.alpha = -1.0f;
        // Times past the last key hold its value: 100000 ms gives 100, not a value extended along
        // the line.
        alpha->Apply(&object, c.time);
        EXPECT_FLOAT_EQ(object.alpha, c.alpha) << c.time;
    }

    // Outside any interpolation mode, the property keeps what it has.
    alpha->SetKey(0, 7, 0.0f);
    // Attributes 7 replace the frame 0 key, so Apply at frame 5 now leaves the 42 set here.
    object.alpha = 42.0f;
    alpha->Apply(&object, 250);
    EXPECT_EQ(object.alpha, 42.0f);
    // And an animator without keys does nothing.
    object.animators.Create("Position")->Apply(&object, 0);
    // Create still adds and binds a Position animator, but with no keys, Apply leaves the default
    // Vector2.
    EXPECT_EQ(object.position, Vector2());
}

TEST(TypedAnimator, CaptureTakesTheCurrentValueIntoAKey)
{
    Animated object;
    StringAnimator* text = CreateAnimator<StringAnimator>(object, "Text");
    object.text = "first";
    // Capture without attributes uses the default; the later capture at frame 4 replaces this key.
    text->Capture(&object, 4);
    object.text = "second";
    // Keys stay sorted by frame, so this frame 2 key becomes index 0 ahead of the frame 4 one.
    text->Capture(&object, 2, KEY_INTERPOLATION_CONSTANT);
    object.text = "third";
    text->Capture(&object, 4, KEY_INTERPOLATION_SMOOTH);

    const TypedKeySequence<std::string>& keys = text->GetTypedKeySequence();
    // Two keys remain: frame 2 with CONSTANT, which reads back as attributes 1, and frame 4 with
    // "third" and SMOOTH, which reads back as 2.
    ASSERT_EQ(keys.GetKeyCount(), 2);
    EXPECT_EQ(keys.GetFrameNumber(0), 2);
    EXPECT_EQ(keys.GetKeyValue(0), "second");
    EXPECT_EQ(keys.GetAttributes(0), 1u);
    EXPECT_EQ(keys.GetKeyValue(1), "third");
    EXPECT_EQ(keys.GetAttributes(1), 2u);
}

TEST(TypedAnimator, ClonesShareKeysUntilOneSideChanges)
{
    Animated object;
    Vector2Animator* position = CreateAnimator<Vector2Animator>(object, "Position");
    position->SetKey(0, 0, Vector2(1.0f, 2.0f));
    position->SetKey(10, 0, Vector2(3.0f, 4.0f));

    // The clone gets a new object id and the same property binding, and its key sequence shares
    // storage with the source's until either side writes.
    std::unique_ptr<Animator> clone(position->Clone());
    auto* typedClone = dynamic_cast<Vector2Animator*>(clone.get());
    ASSERT_NE(typedClone, nullptr);
    EXPECT_NE(clone->GetObjectId(), position->GetObjectId());
    EXPECT_EQ(clone->animatableProperty, position->animatableProperty);
    EXPECT_TRUE(typedClone->GetTypedKeySequence().SharesKeysWith(position->GetTypedKeySequence()));

    // Capturing into the clone gives it keys of its own; the source keeps its.
    object.position = Vector2(9.0f, 9.0f);
    // Capturing at frame 10 replaces the clone's key there and gives the clone keys of its own;
    // the source still reads (3, 4) at index 1.
    clone->Capture(&object, 10);
    EXPECT_FALSE(typedClone->GetTypedKeySequence().SharesKeysWith(position->GetTypedKeySequence()));
    EXPECT_EQ(typedClone->GetTypedKeySequence().GetKeyValue(1), Vector2(9.0f, 9.0f));
    EXPECT_EQ(position->GetTypedKeySequence().GetKeyValue(1), Vector2(3.0f, 4.0f));

    // The same when the source changes first.
    std::unique_ptr<Animator> second(position->Clone());
    // A write on the source side separates the sequences too: the clone made just before keeps
    // both keys.
    position->RemoveKey(0);
    EXPECT_EQ(second->GetKeyCount(), 2);
    EXPECT_EQ(position->GetKeyCount(), 1);
}

TEST(TypedAnimator, CopyFromSharesKeysAndBindingOfTheSameClassOnly)
{
    Animated object;
    FloatAnimator* alpha = CreateAnimator<FloatAnimator>(object, "Alpha");
    alpha->SetKey(3, 0, 1.0f);

    FloatAnimator copy;
    // CopyFrom between animators of the same class takes the binding and shares the keys, so the
    // source's last frame, 3, reads through the copy.
    copy.CopyFrom(*alpha);
    EXPECT_EQ(copy.animatableProperty, alpha->animatableProperty);
    EXPECT_TRUE(copy.GetTypedKeySequence().SharesKeysWith(alpha->GetTypedKeySequence()));
    EXPECT_EQ(copy.GetLastFrameNumber(), 3);

    BoolAnimator other;
    // A different typed animator cannot copy from a float one: the call panics, and other's
    // binding stays null.
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { other.CopyFrom(*alpha); }),
              "Couldn't process type casting");
    EXPECT_EQ(other.animatableProperty, nullptr);
}

TEST(TypedAnimator, KeyQueriesForwardToTheSequence)
{
    Animated object;
    UIntAnimator* flags = CreateAnimator<UIntAnimator>(object, "Flags");
    // Keys given out of order are stored by frame, so frame 5 becomes index 0, and frame 20, with
    // attributes 3, becomes index 1.
    flags->SetKey(20, 3, 1u);
    flags->SetKey(5, 1, 2u);
    Animator& animator = *flags;
    EXPECT_EQ(animator.GetKeyCount(), 2);
    EXPECT_EQ(animator.GetLastFrameNumber(), 20);
    EXPECT_EQ(animator.GetFrameNumber(0), 5);
    EXPECT_EQ(animator.GetAttributes(1), 3u);
    int index = -1;
    // FindKey needs an exact frame and then sets the index; FindEffectiveKey takes the last key at
    // or before the frame, so 19 gives index 0, the key at frame 5.
    EXPECT_TRUE(animator.FindKey(20, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(animator.FindKey(19, index));
    EXPECT_TRUE(animator.FindEffectiveKey(19, index));
    EXPECT_EQ(index, 0);
    animator.RemoveKey(0);
    EXPECT_EQ(animator.GetKeyCount(), 1);
    // The untyped sequence is the same object as the typed one, not a copy.
    EXPECT_EQ(&animator.GetKeySequence(), &flags->GetTypedKeySequence());
}

// Gives every animated property of `object` an animator with keys.
void AnimateEverything(Animated& object)
{
    // Key i gets frame 7*i and attributes i; ASSERT_NE returns only from the lambda, so the
    // remaining properties are still keyed after a failure.
    auto keys = [&object]<class A>(const char* property, std::vector<typename A::ValueType> values)
    {
        auto* animator = dynamic_cast<A*>(object.animators.Create(property));
        ASSERT_NE(animator, nullptr) << property;
        for (size_t i = 0; i < values.size(); ++i)
            animator->SetKey(static_cast<int>(i) * 7, static_cast<unsigned>(i), values[i]);
    };
    // The values test the text archive's edge cases: a negative and a tiny float, an unsigned
    // above the signed int range, strings with quotes, an empty string and one with a newline, and
    // an EmissionType made by combining two flags.
    keys.operator()<FloatAnimator>("Alpha", {0.5f, -2.25f, 1e-5f});
    keys.operator()<Vector2Animator>("Position", {{1.0f, 2.0f}, {3.0f, 4.0f}});
    keys.operator()<ColorAnimator>("Tint", {Color(0xFF102030), Color(0x00ABCDEF)});
    keys.operator()<BoolAnimator>("Visible", {false, true, false});
    keys.operator()<UIntAnimator>("Flags", {4000000000u, 0u});
    keys.operator()<StringAnimator>("Text", {"a \"quoted\" text", "", "line\nbreak"});
    keys.operator()<RandomPairAnimator>("Spread", {{1.0f, 0.5f}, {-1.0f, 0.25f}});
    keys.operator()<BlendModeAnimator>("BlendMode", {BLEND_SILHOUETTE, BLEND_ADD});
    keys.operator()<EmitterShapeAnimator>("Shape", {EMITTER_AREA, EMITTER_LINE});
    keys.operator()<EmissionTypeAnimator>(
        "EmissionType", {EMISSION_OUTER, EmissionType(EMISSION_INNER | EMISSION_OUTER)});
    keys.operator()<HAlignAnimator>("HAlign", {ALIGN_HORIZONTAL_NONE, ALIGN_HORIZONTAL_RIGHT});
    keys.operator()<VAlignAnimator>("VAlign", {ALIGN_VERTICAL_BOTTOM, ALIGN_VERTICAL_NONE});
    keys.operator()<SoundGroupAnimator>("Group", {SOUND_GROUP_UI_SUB_1, SOUND_GROUP_MUSIC});
}

// Compares two animators of class A key by key: frame, attributes, and a value compared with ==.
// It stops at the first null cast or count mismatch.
template <class A>
void ExpectSameKeys(const Animator* expected, const Animator* actual)
{
    auto* a = dynamic_cast<const A*>(expected);
    auto* b = dynamic_cast<const A*>(actual);
    ASSERT_TRUE(a && b);
    const auto& keysA = a->GetTypedKeySequence();
    const auto& keysB = b->GetTypedKeySequence();
    ASSERT_EQ(keysA.GetKeyCount(), keysB.GetKeyCount()) << a->GetClassName();
    for (int i = 0; i < keysA.GetKeyCount(); ++i)
    {
        EXPECT_EQ(keysA.GetFrameNumber(i), keysB.GetFrameNumber(i)) << a->GetClassName();
        EXPECT_EQ(keysA.GetAttributes(i), keysB.GetAttributes(i)) << a->GetClassName();
        EXPECT_TRUE(keysA.GetKeyValue(i) == keysB.GetKeyValue(i)) << a->GetClassName();
    }
}

TEST(AnimatorArchive, AnimatorsOfEveryTypeRoundTrip)
{
    Animated object;
    AnimateEverything(object);
    // One animator for each property keyed in AnimateEverything.
    ASSERT_EQ(object.animators.GetCount(), 13);

    const std::string text = WriteText(object);
    std::unique_ptr<Animated> copy = ReadTextAs<Animated>(text);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->animators.GetCount(), 13) << text;
    // Reading keeps each animator's position in the collection, its class and its property
    // binding.
    for (int i = 0; i < 13; ++i)
    {
        const Animator* expected = object.animators.GetItem(i);
        const Animator* actual = copy->animators.GetItem(i);
        ASSERT_EQ(actual->GetClassInfo(), expected->GetClassInfo());
        EXPECT_EQ(actual->animatableProperty, expected->animatableProperty);
    }
    ExpectSameKeys<FloatAnimator>(object.animators.Find("Alpha"), copy->animators.Find("Alpha"));
    ExpectSameKeys<Vector2Animator>(object.animators.Find("Position"),
                                    copy->animators.Find("Position"));
    ExpectSameKeys<ColorAnimator>(object.animators.Find("Tint"), copy->animators.Find("Tint"));
    ExpectSameKeys<BoolAnimator>(object.animators.Find("Visible"), copy->animators.Find("Visible"));
    ExpectSameKeys<UIntAnimator>(object.animators.Find("Flags"), copy->animators.Find("Flags"));
    ExpectSameKeys<StringAnimator>(object.animators.Find("Text"), copy->animators.Find("Text"));
    ExpectSameKeys<RandomPairAnimator>(object.animators.Find("Spread"),
                                       copy->animators.Find("Spread"));
    ExpectSameKeys<BlendModeAnimator>(object.animators.Find("BlendMode"),
                                      copy->animators.Find("BlendMode"));
    ExpectSameKeys<EmitterShapeAnimator>(object.animators.Find("Shape"),
                                         copy->animators.Find("Shape"));
    ExpectSameKeys<EmissionTypeAnimator>(object.animators.Find("EmissionType"),
                                         copy->animators.Find("EmissionType"));
    ExpectSameKeys<HAlignAnimator>(object.animators.Find("HAlign"), copy->animators.Find("HAlign"));
    ExpectSameKeys<VAlignAnimator>(object.animators.Find("VAlign"), copy->animators.Find("VAlign"));
    ExpectSameKeys<SoundGroupAnimator>(object.animators.Find("Group"),
                                       copy->animators.Find("Group"));
    // Writing the copy gives the same text again, so nothing that writing puts out is lost on
    // reading.
    EXPECT_EQ(WriteText(*copy), text);
}

TEST(AnimatorArchive, TheTextNamesThePropertyAndListsTheKeys)
{
    AnimatedChild object;
    auto* position = dynamic_cast<Vector2Animator*>(object.animators.Create("Position"));
    position->SetKey(0, 0, Vector2(1.0f, 2.0f));
    position->SetKey(10, 2, Vector2(3.0f, 4.0f));
    auto* depth = dynamic_cast<FloatAnimator*>(object.animators.Create("Depth"));
    depth->SetKey(5, 1, 12.5f);
    object.animators.Create("Text");

    // Property names the property together with the class that declares it: Position is inherited
    // from Test::Animated, while Depth belongs to Test::AnimatedChild. The Text animator has no
    // keys but still writes three empty lists, and floats are written with five decimals.
    EXPECT_EQ(WriteText(object),
              "\"Test::AnimatedChild\" {\n"
              "\tAnimators [\n"
              "\t\t\"Velk::TypedAnimator<Velk::Vector2>\" {\n"
              "\t\t\tProperty \"Position@Test::Animated\"\n"
              "\t\t\tFrames [ 0 10 ]\n"
              "\t\t\tAttributes [ 0 2 ]\n"
              "\t\t\tKeys [ [ 1.00000 2.00000 ] [ 3.00000 4.00000 ] ]\n"
              "\t\t}\n"
              "\t\t\"Velk::TypedAnimator<float>\" {\n"
              "\t\t\tProperty \"Depth@Test::AnimatedChild\"\n"
              "\t\t\tFrames [ 5 ]\n"
              "\t\t\tAttributes [ 1 ]\n"
              "\t\t\tKeys [ 12.50000 ]\n"
              "\t\t}\n"
              "\t\t\"Velk::TypedAnimator<std::basic_string<char,std::char_traits<"
              "char>,std::allocator<char>>>\" {\n"
              "\t\t\tProperty \"Text@Test::Animated\"\n"
              "\t\t\tFrames [ ]\n"
              "\t\t\tAttributes [ ]\n"
              "\t\t\tKeys [ ]\n"
              "\t\t}\n"
              "\t]\n"
              "}\n");
}

// An animator object of `className` with the given fields.
std::string AnimatorText(const std::string& className, const std::string& fields)
{
    // Builds a one-line archive object, since the reader does not need the line breaks that
    // WriteText produces.
    return "\"" + className + "\" { " + fields + " }";
}

TEST(AnimatorArchive, KeysMayComeUnsortedAndTheLaterOfTwoKeysCounts)
{
    // Frames [ 10 0 10 ] are sorted on reading, and of the two keys at frame 10, the later one,
    // with value 3 and attributes 2, replaces the earlier.
    auto animator = ReadTextAs<FloatAnimator>(
        AnimatorText("Velk::TypedAnimator<float>", "Property \"Alpha@Test::Animated\" "
                                                   "Frames [ 10 0 10 ] Attributes [ 0 1 2 ] "
                                                   "Keys [ 1 2 3 ]"));
    ASSERT_NE(animator, nullptr);
    const TypedKeySequence<float>& keys = animator->GetTypedKeySequence();
    ASSERT_EQ(keys.GetKeyCount(), 2);
    EXPECT_EQ(keys.GetFrameNumber(0), 0);
    EXPECT_EQ(keys.GetKeyValue(0), 2.0f);
    EXPECT_EQ(keys.GetFrameNumber(1), 10);
    EXPECT_EQ(keys.GetAttributes(1), 2u);
    EXPECT_EQ(keys.GetKeyValue(1), 3.0f);
    // The property string resolves to Alpha's property info in Test::Animated.
    EXPECT_EQ(animator->GetProperty(), Animated::GetStaticClassInfo().GetProperty("Alpha"));
}

TEST(AnimatorArchive, MalformedAnimatorsAreReported)
{
    const std::string floatAnimator = "Velk::TypedAnimator<float>";
    const std::string keys = " Frames [ 0 ] Attributes [ 0 ] Keys [ 1 ]";
    struct Case
    {
        const char* name;
        std::string text;
        bool panic;
        const char* message; // the start of the report's message; "" for none
    };
    // Frames, Attributes and Keys must have matching lengths. Property must come first and hold
    // exactly one @ with a class after it. The named class must declare the property itself, so
    // Alpha, declared on Test::Animated, is unknown under Test::AnimatedChild. A property animated
    // by another value type fails in Bind.
    const Case cases[] = {
        {"one key value for two frames",
         AnimatorText(floatAnimator,
                      "Property \"Alpha@Test::Animated\" Frames [ 0 10 ] Attributes [ 0 0 ] "
                      "Keys [ 1 ]"),
         false, ""},
        {"attributes missing",
         AnimatorText(floatAnimator, "Property \"Alpha@Test::Animated\" Frames [ 0 ] "
                                     "Attributes [ ] Keys [ 1 ]"),
         false, ""},
        {"no @", AnimatorText(floatAnimator, "Property \"Alpha\"" + keys), false, ""},
        {"two @", AnimatorText(floatAnimator, "Property \"Alpha@Test@Animated\"" + keys), false,
         ""},
        {"nothing after @", AnimatorText(floatAnimator, "Property \"Alpha@\"" + keys), false, ""},
        {"fields out of order",
         AnimatorText(floatAnimator, "Frames [ 0 ] Property \"Alpha@Test::Animated\""), false,
         "Unexpected field name: Frames"},
        {"unknown class", AnimatorText(floatAnimator, "Property \"Alpha@Test::Nowhere\"" + keys),
         true, "Unknown class: Test::Nowhere"},
        {"unknown property", AnimatorText(floatAnimator, "Property \"Beta@Test::Animated\"" + keys),
         true, "Unknown property 'Beta' in Test::Animated"},
        {"a base's property under the derived class",
         AnimatorText(floatAnimator, "Property \"Alpha@Test::AnimatedChild\"" + keys), true,
         "Unknown property 'Alpha' in Test::AnimatedChild"},
        {"a property that is not animatable",
         AnimatorText("Velk::TypedAnimator<std::basic_string<char,std::char_traits<char>,std::"
                      "allocator<char>>>",
                      "Property \"Label@Test::Animated\" Frames [ ] Attributes [ ] Keys [ ]"),
         true, "Velk::Animator.ReadFromArchive(): property Label@Test::Animated is not animatable"},
        {"an animator of another value type",
         AnimatorText("Velk::TypedAnimator<bool>", "Property \"Alpha@Test::Animated\" Frames [ 0 "
                                                   "] Attributes [ 0 ] Keys [ true ]"),
         false,
         "Velk::Animator.Bind(): Alpha is animated by Velk::TypedAnimator<float>, not by "
         "Velk::TypedAnimator<bool>"},
    };
    for (const Case& c : cases)
    {
        // The text is read as a generic object, so its class name selects the animator; panic
        // selects which exception kind must be caught.
        const std::string message =
            c.panic ? FailureMessage<Exception::Panic>([&] { ReadText(c.text); })
                    : FailureMessage<Exception::Assertion>([&] { ReadText(c.text); });
        EXPECT_NE(message, "no failure") << c.name;
        // rfind at 0 tests for a prefix, and an empty expected message matches any text, so those
        // cases only check that reading failed.
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << c.name << ": " << message;
    }
}

TEST(AnimatorArchive, AnUnboundAnimatorCannotBeWritten)
{
    FloatAnimator animator;
    // A default-constructed animator has no property bound, and writing it must assert.
    EXPECT_TRUE(Fails<Exception::Assertion>([&] { WriteText(animator); }));
}

} // namespace
} // namespace Velk::Testing
