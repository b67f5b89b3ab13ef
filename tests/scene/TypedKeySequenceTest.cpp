/*
 * Tests TypedKeySequence, a list of keyframes kept in frame order, where each key holds a frame
 * number, an attribute word and a value, and tests how GetValue interpolates between the keys.
 * Helpers build sequences from key lists in any order and read the frame order back. The tests
 * check insertion, overwriting, removal, exact and effective lookups, bounds assertions and
 * copy-on-write sharing. The KeyInterpolation tests run GetValue through case tables for each
 * value type, where the attribute picks the mode: 0 linear, 1 constant, 2 a spline with clamped
 * ends, 3 a spline that wraps around, and the tested values 4 to 7 give no value inside a segment.
 */
#include "scene/TypedKeySequence.hpp"
#include "core/Exception.hpp"
#include "scene/TypedAnimator.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

// One key as the tests write it. In the KeyInterpolation tests the attribute word is the
// interpolation mode.
template <class T>
struct Key
{
    int frame;
    unsigned attributes;
    T value;
};

// Calls SetKey in list order, so a case may list keys unsorted and rely on the sequence to sort
// them.
template <class T>
TypedKeySequence<T> Sequence(const std::vector<Key<T>>& keys)
{
    TypedKeySequence<T> sequence;
    for (const Key<T>& key : keys)
        sequence.SetKey(key.frame, key.attributes, key.value);
    return sequence;
}

// Reads frame numbers by index from 0 to GetKeyCount()-1, which shows the stored order. It takes
// the base KeySequence, so any typed sequence can be passed.
std::vector<int> Frames(const KeySequence& sequence)
{
    std::vector<int> frames;
    for (int i = 0; i < sequence.GetKeyCount(); ++i)
        frames.push_back(sequence.GetFrameNumber(i));
    return frames;
}

// Runs an action on a two-key sequence, where only indices 0 and 1 are valid. It returns true only
// for an Exception::Assertion whose message contains "Index out of bounds". No exception gives
// false, which lets the last bounds case prove that a valid index passes.
bool FailsBoundsCheck(void (*action)(TypedKeySequence<float>&))
{
    TypedKeySequence<float> sequence = Sequence<float>({{0, 0, 1.0f}, {5, 0, 2.0f}});
    // The failing assertion also writes to stderr. Capturing it keeps the test output quiet, and
    // GetCapturedStderr below ends the capture and throws the text away.
    CaptureStderr();
    bool failed = false;
    try
    {
        action(sequence);
    }
    catch (const Exception::Assertion& assertion)
    {
        failed = std::string(assertion.what()).find("Index out of bounds") != std::string::npos;
    }
    GetCapturedStderr();
    return failed;
}

TEST(TypedKeySequence, SetKeyKeepsFramesSortedAndOverwritesAnExistingFrame)
{
    TypedKeySequence<float> sequence;
    EXPECT_EQ(sequence.GetKeyCount(), 0);
    // An empty sequence reports 0 as its last frame rather than failing.
    EXPECT_EQ(sequence.GetLastFrameNumber(), 0);

    sequence.SetKey(10, 0, 1.0f);
    sequence.SetKey(0, 1, 2.0f);
    sequence.SetKey(5, 2, 3.0f);
    sequence.SetKey(20, 3, 4.0f);
    // Frame 5 already exists, so attributes 2 and value 3.0 become 7 and 9.0 instead of a fifth
    // key being added.
    sequence.SetKey(5, 7, 9.0f);
    EXPECT_EQ(Frames(sequence), (std::vector<int>{0, 5, 10, 20}));
    EXPECT_EQ(sequence.GetLastFrameNumber(), 20);
    EXPECT_EQ(sequence.GetAttributes(1), 7u);
    EXPECT_EQ(sequence.GetKeyValue(1), 9.0f);
    EXPECT_EQ(sequence.GetAttributes(0), 1u);
    EXPECT_EQ(sequence.GetKeyValue(0), 2.0f);

    // Index 3 is frame 20 and index 0 is frame 0. Removing the higher index first keeps index 0 on
    // the same key, and dropping frame 20 lowers GetLastFrameNumber to 10.
    sequence.RemoveKey(3);
    sequence.RemoveKey(0);
    EXPECT_EQ(Frames(sequence), (std::vector<int>{5, 10}));
    // After both removals frame 10 sits at index 1 and still holds the 1.0 it was first given.
    EXPECT_EQ(sequence.GetKeyValue(1), 1.0f);
    EXPECT_EQ(sequence.GetLastFrameNumber(), 10);
}

TEST(TypedKeySequence, LookupsFindExactAndEffectiveKeys)
{
    const TypedKeySequence<float> sequence =
        Sequence<float>({{-5, 0, 0.0f}, {0, 0, 0.0f}, {10, 0, 0.0f}, {30, 0, 0.0f}});
    struct Case
    {
        int frame;
        bool exact;
        int exactIndex;
        bool effective;
        int effectiveIndex;
    };
    // FindKey succeeds only on a key's exact frame. FindEffectiveKey gives the last key at or
    // before the frame, so -1 maps to the key at -5 and 1000 maps to the key at 30, while -6 is
    // before every key and fails. The index is reset to -1 before each call, so a miss must not
    // write any other index.
    const Case cases[] = {
        {-6, false, -1, false, -1}, {-5, true, 0, true, 0},  {-1, false, -1, true, 0},
        {0, true, 1, true, 1},      {9, false, -1, true, 1}, {10, true, 2, true, 2},
        {29, false, -1, true, 2},   {30, true, 3, true, 3},  {1000, false, -1, true, 3},
    };
    for (const Case& c : cases)
    {
        int index = -1;
        EXPECT_EQ(sequence.FindKey(c.frame, index), c.exact) << c.frame;
        EXPECT_EQ(index, c.exactIndex) << c.frame;
        index = -1;
        EXPECT_EQ(sequence.FindEffectiveKey(c.frame, index), c.effective) << c.frame;
        EXPECT_EQ(index, c.effectiveIndex) << c.frame;
    }

    int index = -1;
    // With no keys, both lookups fail.
    EXPECT_FALSE(TypedKeySequence<float>().FindEffectiveKey(0, index));
    EXPECT_FALSE(TypedKeySequence<float>().FindKey(0, index));
}

TEST(TypedKeySequence, KeyIndicesAreBoundsChecked)
{
    // With two keys, 2 is the first index past the end and -1 is below the start. Each accessor
    // and RemoveKey must assert on them.
    EXPECT_TRUE(FailsBoundsCheck([](TypedKeySequence<float>& s) { s.GetFrameNumber(2); }));
    EXPECT_TRUE(FailsBoundsCheck([](TypedKeySequence<float>& s) { s.GetAttributes(-1); }));
    EXPECT_TRUE(FailsBoundsCheck([](TypedKeySequence<float>& s) { s.GetKeyValue(2); }));
    EXPECT_TRUE(FailsBoundsCheck([](TypedKeySequence<float>& s) { s.RemoveKey(2); }));
    EXPECT_FALSE(FailsBoundsCheck([](TypedKeySequence<float>& s) { s.RemoveKey(1); }));
}

TEST(TypedKeySequence, CopiesShareTheKeysUntilOneSideChanges)
{
    const TypedKeySequence<std::string> original =
        Sequence<std::string>({{0, 0, "a"}, {10, 0, "b"}});

    struct Change
    {
        const char* name;
        void (*apply)(TypedKeySequence<std::string>&);
        std::vector<int> frames; // of the changed copy
        const char* first;       // its first key's value
    };
    const Change changes[] = {
        {"SetKey", [](TypedKeySequence<std::string>& s) { s.SetKey(5, 0, "c"); }, {0, 5, 10}, "a"},
        {"SetKey over a key",
         [](TypedKeySequence<std::string>& s) { s.SetKey(0, 0, "z"); },
         {0, 10},
         "z"},
        {"RemoveKey", [](TypedKeySequence<std::string>& s) { s.RemoveKey(0); }, {10}, "b"},
    };
    for (const Change& change : changes)
    {
        // copy comes from copy construction and third from assignment, so both paths are checked
        // for sharing original's keys.
        TypedKeySequence<std::string> copy = original;
        TypedKeySequence<std::string> third;
        third = copy;
        EXPECT_TRUE(copy.SharesKeysWith(original)) << change.name;
        EXPECT_TRUE(third.SharesKeysWith(original)) << change.name;

        // Changing copy must detach only copy. third keeps sharing original's keys, and neither of
        // them sees the new frames or values.
        change.apply(copy);
        EXPECT_FALSE(copy.SharesKeysWith(original)) << change.name;
        EXPECT_TRUE(third.SharesKeysWith(original)) << change.name;
        EXPECT_EQ(Frames(copy), change.frames) << change.name;
        EXPECT_EQ(copy.GetKeyValue(0), change.first) << change.name;
        EXPECT_EQ(Frames(original), (std::vector<int>{0, 10})) << change.name;
        EXPECT_EQ(original.GetKeyValue(0), "a") << change.name;
        EXPECT_EQ(Frames(third), (std::vector<int>{0, 10})) << change.name;
        std::string value;
        // Interpolating through third shows that its reads still come from the untouched shared
        // keys.
        EXPECT_TRUE(third.GetValue(10.0f, value)) << change.name;
        EXPECT_EQ(value, "b") << change.name;
    }
}

// Value at a fractional frame, or nothing.
template <class T>
struct ValueCase
{
    const char* name;
    std::vector<Key<T>> keys;
    float frame;
    bool hasValue;
    T expected;
};

// Builds a fresh sequence for each case. It compares values only when both the result and the
// expectation report one, so a hasValue mismatch is reported once, without a meaningless value
// comparison.
template <class T>
void ExpectValues(const std::vector<ValueCase<T>>& cases)
{
    for (const ValueCase<T>& c : cases)
    {
        T value{};
        const bool hasValue = Sequence(c.keys).GetValue(c.frame, value);
        EXPECT_EQ(hasValue, c.hasValue) << c.name;
        if (hasValue && c.hasValue)
        {
            EXPECT_EQ(value, c.expected) << c.name;
        }
    }
}

TEST(KeyInterpolation, FloatSequences)
{
    // The four modes over keys 0 / 10 / 30 / 0 at frames 0, 10, 20, 30.
    auto wave = [](unsigned mode) -> std::vector<Key<float>> {
        return {{0, mode, 0.0f}, {10, mode, 10.0f}, {20, mode, 30.0f}, {30, mode, 0.0f}};
    };
    // The smooth cases match a Catmull-Rom segment whose missing neighbour repeats the end key. At
    // frame 5 of wave(2), the points 0, 0, 10, 30 at t 0.5 give 0.5*(10*0.5 + 10*0.25) = 3.75.
    // Closed mode instead borrows the key before the last (30 at frame 20) as the outer neighbour
    // at the start, giving 1.875. At the end it borrows the key after the first (10), giving
    // 15.625 at frame 25, while clamped smooth gives 16.25.
    ExpectValues<float>({
        {"no keys", {}, 5.0f, false, 0.0f},
        {"linear halfway", {{0, 0, 0.0f}, {10, 0, 100.0f}}, 5.0f, true, 50.0f},
        {"linear a quarter", {{0, 0, 0.0f}, {10, 0, 100.0f}}, 2.5f, true, 25.0f},
        {"on the last key", {{0, 0, 0.0f}, {10, 0, 100.0f}}, 10.0f, true, 100.0f},
        {"after the last key", {{0, 0, 0.0f}, {10, 0, 100.0f}}, 400.0f, true, 100.0f},
        {"before the first key", {{10, 0, 7.0f}, {20, 0, 9.0f}}, 5.0f, true, 7.0f},
        {"one key", {{10, 7, 7.0f}}, 50.0f, true, 7.0f},
        {"constant holds", {{0, 1, 0.0f}, {10, 0, 100.0f}}, 9.5f, true, 0.0f},
        {"mode 7 gives nothing", {{0, 7, 0.0f}, {10, 0, 100.0f}}, 5.0f, false, 0.0f},
        {"mode 7 on its own key", {{0, 7, 0.0f}, {10, 0, 100.0f}}, 0.0f, false, 0.0f},
        {"mode 7 before the first key", {{10, 7, 3.0f}, {20, 0, 100.0f}}, 5.0f, true, 3.0f},
        {"mode 7 on the last key", {{0, 0, 0.0f}, {10, 7, 100.0f}}, 10.0f, true, 100.0f},
        {"smooth, first segment (start clamped)", wave(2), 5.0f, true, 3.75f},
        {"smooth, last segment (end clamped)", wave(2), 25.0f, true, 16.25f},
        {"smooth on a key", wave(2), 10.0f, true, 10.0f},
        {"closed, first segment", wave(3), 5.0f, true, 1.875f},
        {"closed, last segment", wave(3), 25.0f, true, 15.625f},
        {"smooth through a line",
         {{0, 2, 0.0f}, {10, 2, 10.0f}, {20, 2, 20.0f}, {30, 2, 30.0f}},
         15.0f,
         true,
         15.0f},
    });
}

// Each component of Vector2 and RandomPair follows the float results. The spline cases put the
// 0/10/30/0 wave in one component, giving 3.75, 15.625 and 16.25 there, while the other component
// stays 0. Mode 4 gives no value.
TEST(KeyInterpolation, VectorsAndPairsBlendComponentWise)
{
    ExpectValues<Vector2>({
        {"linear", {{0, 0, {0.0f, 10.0f}}, {10, 0, {100.0f, -10.0f}}}, 5.0f, true, {50.0f, 0.0f}},
        {"constant", {{0, 1, {1.0f, 2.0f}}, {10, 0, {3.0f, 4.0f}}}, 5.0f, true, {1.0f, 2.0f}},
        {"smooth",
         {{0, 2, {0.0f, 0.0f}},
          {10, 2, {10.0f, 0.0f}},
          {20, 2, {30.0f, 0.0f}},
          {30, 2, {0.0f, 0.0f}}},
         5.0f,
         true,
         {3.75f, 0.0f}},
        {"closed",
         {{0, 3, {0.0f, 0.0f}},
          {10, 3, {0.0f, 10.0f}},
          {20, 3, {0.0f, 30.0f}},
          {30, 3, {0.0f, 0.0f}}},
         25.0f,
         true,
         {0.0f, 15.625f}},
        {"mode 4", {{0, 4, {1.0f, 2.0f}}, {10, 0, {3.0f, 4.0f}}}, 5.0f, false, {}},
    });
    ExpectValues<RandomPair>({
        {"linear", {{0, 0, {0.0f, 1.0f}}, {10, 0, {10.0f, 3.0f}}}, 5.0f, true, {5.0f, 2.0f}},
        {"smooth",
         {{0, 2, {0.0f, 0.0f}},
          {10, 2, {10.0f, 0.0f}},
          {20, 2, {30.0f, 0.0f}},
          {30, 2, {0.0f, 0.0f}}},
         25.0f,
         true,
         {16.25f, 0.0f}},
    });
}

TEST(KeyInterpolation, ColoursBlendByteByByte)
{
    // Black and white differ by 255 in each colour byte. Halfway is 127.5, expected as 0x7F, and a
    // quarter is 63.75, expected as 0x3F, so blended bytes are truncated. In "every channel", FF
    // to 00 and 00 to FF both land on 0x7F, 80 to FF gives 191.5, expected as 0xBF, and 00 to 80
    // gives 0x40.
    const Color black(0xFF000000);
    const Color white(0xFFFFFFFF);
    // Red overshoots above 255, green below 0, blue stays level.
    const std::vector<Key<Color>> overshoot = {{0, 2, Color(0xFF00FF64)},
                                               {10, 2, Color(0xFFC83764)},
                                               {20, 2, Color(0xFFFF0064)},
                                               {30, 2, Color(0xFF00FF64)}};
    // In the overshoot keys' 10 to 20 segment at t 0.75, the spline takes red past 255 to about
    // 266 and green below 0 to about -11. The expected 0xFF and 0x00 show that each byte is
    // clamped, not wrapped.
    ExpectValues<Color>({
        {"halfway", {{0, 0, black}, {10, 0, white}}, 5.0f, true, Color(0xFF7F7F7F)},
        {"a quarter", {{0, 0, black}, {10, 0, white}}, 2.5f, true, Color(0xFF3F3F3F)},
        {"every channel",
         {{0, 0, Color(0x00FF8000)}, {10, 0, Color(0xFF00FF80)}},
         5.0f,
         true,
         Color(0x7F7FBF40)},
        {"constant", {{0, 1, black}, {10, 0, white}}, 9.0f, true, black},
        {"smooth clamps each byte", overshoot, 17.5f, true, Color(0xFFFF0064)},
    });
}

TEST(KeyInterpolation, TextTypesInWhenTheNextKeyContinuesIt)
{
    // "Hello" continues "Hel", so linear text types in. The expected lengths match 3 + 2t rounded
    // to the nearest, halves up: t 0.3 gives 3.6, so 4 characters; t 0.7 gives 4.4, so 4; t 0.75
    // gives 4.5, so 5. From "" at t 0.5, 2.5 becomes 3 characters. "Bye" does not continue "Hi",
    // so "Hi" holds until frame 10.
    const std::vector<Key<std::string>> hello = {{0, 0, "Hel"}, {10, 0, "Hello"}};
    const std::vector<Key<std::string>> bye = {{0, 0, "Hi"}, {10, 0, "Bye"}};
    // The spline modes hold the earlier text instead of typing it, and mode 5 gives no value.
    ExpectValues<std::string>({
        {"Hel at its key", hello, 0.0f, true, "Hel"},
        {"Hell at frame 3", hello, 3.0f, true, "Hell"},
        {"Hell at frame 7", hello, 7.0f, true, "Hell"},
        {"Hello from three quarters", hello, 7.5f, true, "Hello"},
        {"Hello at its key", hello, 10.0f, true, "Hello"},
        {"from nothing", {{0, 0, ""}, {10, 0, "Hello"}}, 5.0f, true, "Hel"},
        {"Hi until Bye", bye, 9.9f, true, "Hi"},
        {"Bye at its key", bye, 10.0f, true, "Bye"},
        {"smooth keeps the text", {{0, 2, "Hel"}, {10, 2, "Hello"}}, 7.5f, true, "Hel"},
        {"closed keeps the text", {{0, 3, "Hel"}, {10, 3, "Hello"}}, 7.5f, true, "Hel"},
        {"mode 5", {{0, 5, "Hel"}, {10, 0, "Hello"}}, 7.5f, false, ""},
    });
}

TEST(KeyInterpolation, BoolsNumbersAndEnumerationsHold)
{
    // For these types, each of modes 0 to 3 holds the earlier key until the next key's frame. For
    // example, unsigned 1 to 8 at frame 9 stays 1 rather than blending. Mode 6 below still gives
    // nothing.
    for (unsigned mode : {0u, 2u, 3u, 1u})
    {
        SCOPED_TRACE(mode);
        ExpectValues<bool>({
            {"bool", {{0, mode, true}, {10, mode, false}}, 9.9f, true, true},
            {"bool at the next key", {{0, mode, true}, {10, mode, false}}, 10.0f, true, false},
        });
        ExpectValues<unsigned>({
            {"unsigned", {{0, mode, 1u}, {10, mode, 8u}}, 9.0f, true, 1u},
        });
        ExpectValues<BlendMode>({
            {"enumeration", {{0, mode, BLEND_ADD}, {10, mode, BLEND_BURN}}, 5.0f, true, BLEND_ADD},
        });
        ExpectValues<HorizontalAlignment>({
            {"alignment",
             {{0, mode, ALIGN_HORIZONTAL_NONE}, {10, mode, ALIGN_HORIZONTAL_RIGHT}},
             5.0f,
             true,
             ALIGN_HORIZONTAL_NONE},
        });
    }
    ExpectValues<bool>({{"mode 6", {{0, 6, true}, {10, 0, false}}, 5.0f, false, false}});
}

TEST(KeyInterpolation, AClosedLoopIsSmoothAcrossTheSeam)
{
    // A loop whose last key is its first again.
    auto loop = [](unsigned mode)
    {
        return Sequence<float>(
            {{0, mode, 0.0f}, {10, mode, 1.0f}, {20, mode, 2.0f}, {30, mode, 0.0f}});
    };
    // The slopes (per frame) just after the start and just before the end.
    auto slopes = [](const TypedKeySequence<float>& sequence)
    {
        // Slopes are estimated as differences over 0.01 of a frame. The 0.002 tolerance covers the
        // error of that estimate.
        const float step = 0.01f;
        float start = 0, afterStart = 0, beforeEnd = 0, end = 0;
        EXPECT_TRUE(sequence.GetValue(0.0f, start));
        EXPECT_TRUE(sequence.GetValue(step, afterStart));
        EXPECT_TRUE(sequence.GetValue(30.0f - step, beforeEnd));
        EXPECT_TRUE(sequence.GetValue(30.0f, end));
        return std::pair((afterStart - start) / step, (end - beforeEnd) / step);
    };

    // The closed loop borrows 2 (frame 20) before the first key and 1 (frame 10) after the last.
    // Both end tangents are then 0.5*(1-2) per 10 frames, which is -0.05 per frame.
    const auto [closedStart, closedEnd] = slopes(loop(3));
    EXPECT_NEAR(closedStart, -0.05f, 0.002f);
    EXPECT_NEAR(closedEnd, closedStart, 0.002f);
    // The open spline clamps its ends: the loop has a kink there.
    const auto [openStart, openEnd] = slopes(loop(2));
    // The open spline repeats its end keys instead: the start slope is 0.5*(1-0)/10 = 0.05 and the
    // end slope is 0.5*(0-2)/10 = -0.1.
    EXPECT_NEAR(openStart, 0.05f, 0.002f);
    EXPECT_NEAR(openEnd, -0.1f, 0.002f);
}

} // namespace
} // namespace Velk::Testing
