/*
 * Tests of AnimatorCollection and AnimableObject over the Animated sample classes. They cover
 * creating one animator bound per property, lookup and erasure by property name, binding through
 * Set, the rule of one animator per property belonging to the owner's class, key sharing by
 * CloneFrom, capture and apply across all animators, key callbacks and their tracking, and reading
 * collections from the text archive. Refusals are checked through FailureMessage and Fails, which
 * return the message of the report raised or "no failure".
 */
#include "AnimatedSample.hpp"
#include "AnimationTestSupport.hpp"
#include "objects/AnimableObject.hpp"
#include "scene/TypedAnimator.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Velk::Testing
{
namespace
{

// The animatable record of a property, which is what an animator's binding is compared with.
AnimatableProperty* RecordOf(ClassInfo& info, const char* property)
{
    return FindAnimatableProperty(info.GetProperty(property));
}

// Create works for properties inherited from the base class, binding to the record in Animated's
// class info. Calling it again returns the existing animator. A non-animatable property gives
// nullptr and adds nothing, while an unknown name panics.
TEST(AnimatorCollection, CreateMakesOneBoundAnimatorPerProperty)
{
    AnimatedChild object;
    AnimatorCollection& animators = object.animators;

    Animator* alpha = animators.Create("Alpha"); // declared by the base class
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetClassInfo(), &FloatAnimator::GetStaticClassInfo());
    EXPECT_EQ(alpha->animatableProperty, RecordOf(Animated::GetStaticClassInfo(), "Alpha"));
    EXPECT_EQ(animators.Create("Alpha"), alpha);
    Animator* depth = animators.Create("Depth");
    EXPECT_EQ(depth->GetClassInfo(), &FloatAnimator::GetStaticClassInfo());
    EXPECT_EQ(animators.GetCount(), 2);

    EXPECT_EQ(animators.Create("Label"), nullptr);
    EXPECT_EQ(animators.GetCount(), 2);
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { animators.Create("Nope"); }),
              "Unknown property 'Nope' in Test::AnimatedChild");
}

// Find and Erase skip the null and the unbound entries. Erase removes only the bound match (four
// entries become three), and erasing an absent name changes nothing.
TEST(AnimatorCollection, FindAndEraseGoByPropertyName)
{
    Animated object;
    AnimatorCollection& animators = object.animators;
    Animator* text = animators.Create("Text");
    Animator* tint = animators.Create("Tint");
    animators.Append(nullptr);
    animators.Append(new FloatAnimator); // not bound: no property to match

    EXPECT_EQ(animators.Find("Tint"), tint);
    EXPECT_EQ(animators.Find("Text"), text);
    EXPECT_EQ(animators.Find("Alpha"), nullptr);

    animators.Erase("Text");
    EXPECT_EQ(animators.GetCount(), 3);
    EXPECT_EQ(animators.Find("Text"), nullptr);
    EXPECT_EQ(animators.GetFirst(), tint);
    animators.Erase("Text");
    animators.Erase("Alpha");
    EXPECT_EQ(animators.GetCount(), 3);
}

// Set binds an unbound animator to the named property. A bound one keeps its binding whatever the
// name.
TEST(AnimatorCollection, SetBindsAnUnboundAnimatorByName)
{
    Animated object;
    AnimatorCollection& animators = object.animators;

    auto* position = new Vector2Animator;
    animators.Set("Position", position);
    EXPECT_EQ(position->animatableProperty, RecordOf(Animated::GetStaticClassInfo(), "Position"));
    EXPECT_EQ(animators.Find("Position"), position);

    // A bound animator keeps its binding, whatever the name.
    Animator* alpha = Animated().animators.Create("Alpha")->Clone();
    animators.Set("Anything", alpha);
    EXPECT_EQ(animators.Find("Alpha"), alpha);

    // A refused animator stays the caller's.
    auto nope = std::make_unique<FloatAnimator>();
    auto label = std::make_unique<StringAnimator>();
    auto tint = std::make_unique<BoolAnimator>();
    // Each refusal leaves the collection at its two entries, Position and Alpha, and the
    // unique_ptrs still own the animators.
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { animators.Set("Nope", nope.get()); }),
              "Unknown property 'Nope' in Test::Animated");
    EXPECT_EQ(FailureMessage<Exception::Panic>([&] { animators.Set("Label", label.get()); }),
              "Velk::AnimatorCollection.Set(): property Label of Test::Animated is not animatable");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { animators.Set("Tint", tint.get()); }),
              "Velk::Animator.Bind(): Tint is animated by Velk::TypedAnimator<Velk::Color>, not by "
              "Velk::TypedAnimator<bool>");
    EXPECT_EQ(animators.GetCount(), 2);
}

// Each case starts with Alpha at index 0 and Tint at index 1. Adding a second animator for a
// property fails. SetItem over the same property's slot replaces it, and Create returns the
// existing one.
TEST(AnimatorCollection, APropertyHasAtMostOneAnimator)
{
    struct Case
    {
        const char* name;
        void (*insert)(AnimatorCollection& animators); // holding Alpha, then Tint
        bool fails;
    };
    const Case cases[] = {
        {"Append", [](AnimatorCollection& a) { a.Append(a.GetItem(0)->Clone()); }, true},
        {"Set", [](AnimatorCollection& a) { a.Set("Alpha", new FloatAnimator); }, true},
        {"Insert", [](AnimatorCollection& a) { a.Insert(0, a.GetItem(1)->Clone()); }, true},
        {"SetItem over another", [](AnimatorCollection& a) { a.SetItem(1, a.GetItem(0)->Clone()); },
         true},
        {"SetItem over itself", [](AnimatorCollection& a) { a.SetItem(0, a.GetItem(0)->Clone()); },
         false},
        {"Create", [](AnimatorCollection& a) { a.Create("Alpha"); }, false},
    };
    for (const Case& c : cases)
    {
        // A fresh object for each case, so one case's insertion cannot affect the next.
        Animated object;
        object.animators.Create("Alpha");
        object.animators.Create("Tint");
        EXPECT_EQ(Fails<Exception::Assertion>([&] { c.insert(object.animators); }), c.fails)
            << c.name;
    }
}

// An animator bound to another class's property is refused. So is one bound to a derived class's
// property on a base object, because the property must belong to the owner's class.
TEST(AnimatorCollection, AnAnimatorMustAnimateAPropertyOfTheOwner)
{
    Unrelated other;
    Animated object;
    Animator* foreign = other.animators.Create("Alpha")->Clone();
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { object.animators.Append(foreign); }),
              "Velk::AnimatorCollection: Alpha@Test::Unrelated does not belong to Test::Animated");

    // A derived class's property cannot be animated on its base either.
    Animator* depth = AnimatedChild().animators.Create("Depth")->Clone();
    EXPECT_TRUE(Fails<Exception::Assertion>([&] { object.animators.Append(depth); }));
}

// CloneFrom replaces the target's animators (Tint is gone) and skips the null entry, which leaves
// Alpha and Text. The copies are new objects that share the source's key storage.
TEST(AnimatorCollection, CloneFromSharesTheSourcesKeys)
{
    Animated source;
    auto* alpha = dynamic_cast<FloatAnimator*>(source.animators.Create("Alpha"));
    alpha->SetKey(4, 0, 1.0f);
    source.animators.Create("Text");
    source.animators.Append(nullptr);

    Animated target;
    target.animators.Create("Tint");
    target.animators.CloneFrom(source.animators);
    ASSERT_EQ(target.animators.GetCount(), 2);
    EXPECT_EQ(target.animators.Find("Tint"), nullptr);
    auto* copy = dynamic_cast<FloatAnimator*>(target.animators.Find("Alpha"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, alpha);
    EXPECT_TRUE(copy->GetTypedKeySequence().SharesKeysWith(alpha->GetTypedKeySequence()));
}

// CaptureAll keys the current value of each animator, skipping the null entry. The second capture
// passes KEY_INTERPOLATION_CONSTANT, so key 1 has attributes 1.
TEST(AnimableObject, AppliesAndCapturesAllItsAnimators)
{
    Animated object;
    auto* alpha = dynamic_cast<FloatAnimator*>(object.animators.Create("Alpha"));
    auto* position = dynamic_cast<Vector2Animator*>(object.animators.Create("Position"));
    auto* text = dynamic_cast<StringAnimator*>(object.animators.Create("Text"));
    object.animators.Append(nullptr);
    EXPECT_EQ(object.GetLastFrameNumber(), 0);

    object.alpha = 1.0f;
    object.position = Vector2(2.0f, 3.0f);
    object.text = "Hel";
    object.CaptureAll(0);
    object.alpha = 5.0f;
    object.position = Vector2(4.0f, 7.0f);
    object.text = "Hello";
    object.CaptureAll(20, KEY_INTERPOLATION_CONSTANT);
    EXPECT_EQ(object.GetLastFrameNumber(), 20);
    EXPECT_EQ(alpha->GetAttributes(0), 0u);
    EXPECT_EQ(text->GetAttributes(1), 1u);

    // Key 0 is linear, so frame 10 of 20 gives halfway values: alpha 3 between 1 and 5, position
    // (3, 5). The text is expected as its first four characters, between three and five.
    object.ApplyAnimators(500); // frame 10 of 20
    EXPECT_EQ(object.alpha, 3.0f);
    EXPECT_EQ(object.position, Vector2(3.0f, 5.0f));
    EXPECT_EQ(object.text, "Hell");

    // The last frame follows the latest key of any animator.
    position->SetKey(35, 0, Vector2());
    EXPECT_EQ(object.GetLastFrameNumber(), 35);
}

// FireKeyCallbacks calls a property's callback only when its animator has a key exactly on the
// frame, passing that key's index. Alpha's key at 5 has no callback, so nothing is recorded on
// frame 5.
TEST(AnimableObject, KeyCallbacksFireOnFramesWithAKey)
{
    Animated object;
    auto* cue = dynamic_cast<StringAnimator*>(object.animators.Create("Cue"));
    auto* alpha = dynamic_cast<FloatAnimator*>(object.animators.Create("Alpha"));
    cue->SetKey(0, 0, "start");
    cue->SetKey(12, 0, "end");
    alpha->SetKey(5, 0, 1.0f); // no callback for Alpha

    struct Case
    {
        int frame;
        int keyIndex; // -1: no call
    };
    for (const Case& c : {Case{0, 0}, Case{5, -1}, Case{6, -1}, Case{12, 1}, Case{13, -1}})
    {
        Animated::cueCalls.clear();
        object.FireKeyCallbacks(c.frame);
        if (c.keyIndex < 0)
        {
            EXPECT_TRUE(Animated::cueCalls.empty()) << c.frame;
            continue;
        }
        ASSERT_EQ(Animated::cueCalls.size(), 1u) << c.frame;
        EXPECT_EQ(Animated::cueCalls[0].object, &object);
        EXPECT_EQ(Animated::cueCalls[0].animator, cue);
        EXPECT_EQ(Animated::cueCalls[0].keyIndex, c.keyIndex);
    }

    // An unbound animator makes firing fail with an assertion.
    object.animators.Append(new FloatAnimator);
    EXPECT_TRUE(Fails<Exception::Assertion>([&] { object.FireKeyCallbacks(3); }));
}

// Firing skips a collection without key callbacks, so the collection must
// know of every animator with one, however it joins or is bound anew.
TEST(AnimableObject, KeyCallbacksAreFoundHoweverTheirAnimatorCameIn)
{
    Animated object;
    AnimatorCollection& animators = object.animators;
    animators.Create("Alpha");
    auto* text = dynamic_cast<StringAnimator*>(animators.Create("Text"));
    // Alpha and Text have no callbacks. Creating Cue sets the flag, and erasing it clears the flag
    // again.
    EXPECT_FALSE(animators.HasKeyCallbacks());
    animators.Create("Cue");
    EXPECT_TRUE(animators.HasKeyCallbacks());
    animators.Erase("Cue");
    EXPECT_FALSE(animators.HasKeyCallbacks());

    StringAnimator cue;
    cue.Bind(RecordOf(Animated::GetStaticClassInfo(), "Cue"));
    cue.SetKey(4, 0, "go");
    // CopyFrom of a Cue-bound animator gives text Cue's binding, so the collection now reports
    // callbacks.
    text->CopyFrom(cue);
    EXPECT_TRUE(animators.HasKeyCallbacks());
    *text = StringAnimator();
    EXPECT_TRUE(animators.HasKeyCallbacks()); // unbound: firing reports it
    text->Bind(RecordOf(Animated::GetStaticClassInfo(), "Text"));
    EXPECT_FALSE(animators.HasKeyCallbacks());
    *text = cue;
    EXPECT_TRUE(animators.HasKeyCallbacks());

    Animated copy;
    // CloneFrom carries the Cue binding into copy. Deleting text removes it from animators, which
    // then has no callbacks left.
    copy.animators.CloneFrom(animators);
    delete text;
    EXPECT_FALSE(animators.HasKeyCallbacks());
    Animated::cueCalls.clear();
    copy.FireKeyCallbacks(4);
    ASSERT_EQ(Animated::cueCalls.size(), 1u);
    // The callback receives the object that fired it, here the copy.
    EXPECT_EQ(Animated::cueCalls[0].object, &copy);
}

// The animator of the obsolete OldAlpha is dropped while reading, and only Alpha's remains.
TEST(AnimatorCollectionArchive, ReadingDropsAnimatorsOfObsoleteProperties)
{
    const std::string text =
        "\"Test::Animated\" { Animators [\n"
        "\"Velk::TypedAnimator<float>\" { Property \"OldAlpha@Test::Animated\" Frames [ 0 ] "
        "Attributes [ 0 ] Keys [ 1.0 ] }\n"
        "\"Velk::TypedAnimator<float>\" { Property \"Alpha@Test::Animated\" Frames [ 0 ] "
        "Attributes [ 0 ] Keys [ 2.0 ] }\n"
        "] }";
    std::unique_ptr<Animated> object = ReadTextAs<Animated>(text);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->animators.GetCount(), 1);
    EXPECT_EQ(object->animators.GetItem(0)->GetProperty()->GetName(), "Alpha");
}

TEST(AnimatorCollectionArchive, ReadingChecksEachAnimator)
{
    auto animators = [](const std::string& items)
    { return "\"Test::Animated\" { Animators [ " + items + " ] }"; };
    const std::string alpha = "\"Velk::TypedAnimator<float>\" { Property \"Alpha@Test::Animated\" "
                              "Frames [ ] Attributes [ ] Keys [ ] }";
    const std::string foreign = "\"Velk::TypedAnimator<float>\" { Property "
                                "\"Alpha@Test::Unrelated\" Frames [ ] Attributes [ ] Keys [ ] }";

    // Every item read is checked: a duplicate property fails, as do an item class that is not an
    // animator and a property of another class.
    EXPECT_TRUE(Fails<Exception::Assertion>([&] { ReadText(animators(alpha + " " + alpha)); }));
    EXPECT_EQ(FailureMessage<Exception::Assertion>(
                  [&] { ReadText(animators(alpha + " \"Velk::Marker\" { }")); }),
              "ReadCollectionFromArchive failed: invalid collection item class");
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { ReadText(animators(foreign)); }),
              "Velk::AnimatorCollection: Alpha@Test::Unrelated does not belong to Test::Animated");
}

// ReadFromArchive replaces the existing Tint and Alpha animators with the archive's single Alpha
// animator, whose key is at frame 3.
TEST(AnimatorCollectionArchive, ReadingReplacesTheAnimators)
{
    Animated object;
    object.animators.Create("Tint");
    object.animators.Create("Alpha");
    const std::string text = "\"Test::Animated\" { Animators [ \"Velk::TypedAnimator<float>\" { "
                             "Property \"Alpha@Test::Animated\" Frames [ 3 ] Attributes [ 0 ] "
                             "Keys [ 1.0 ] } ] }";
    MemoryStream stream(text.data(), static_cast<int>(text.size()), 0);
    ITextArchive archive(stream, "");
    object.ReadFromArchive(archive);
    ASSERT_EQ(object.animators.GetCount(), 1);
    EXPECT_EQ(object.animators.GetItem(0)->GetLastFrameNumber(), 3);
}

} // namespace
} // namespace Velk::Testing
