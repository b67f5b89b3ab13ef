/*
 * Tests markers and their collection through the test support's text writer and failure catchers.
 * Each test builds markers with NewMarker and hands them to a MarkerCollection, which takes them
 * over. The tests check the collection's frame-order rule and the back pointer each marker keeps
 * to its collection. They also cover lookups by frame and name, generated names and eased time.
 * Marker archives are checked by exact text and by reading that text back.
 */
#include "AnimationTestSupport.hpp"
#include "scene/MarkerCollection.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace Velk::Testing
{
namespace
{

// Allocates a marker on the heap for a collection to take over; the caller must append it, insert
// it or delete it, since nothing here frees it.
Marker* NewMarker(int frame, const std::string& name = "", bool easeInterpolation = false)
{
    auto* marker = new Marker;
    marker->SetFrame(frame);
    marker->SetName(name);
    marker->SetEaseInterpolation(easeInterpolation);
    return marker;
}

// Lists the frames in collection order, so one comparison shows the whole order a test left
// behind.
std::vector<int> Frames(const MarkerCollection& markers)
{
    std::vector<int> frames;
    for (int i = 0; i < markers.GetCount(); ++i)
        frames.push_back(markers.GetItem(i)->GetFrame());
    return frames;
}

TEST(Marker, DefaultsAndArchiveFieldsInOrder)
{
    Marker marker;
    EXPECT_EQ(marker.GetCollection(), nullptr);
    EXPECT_EQ(marker.GetEaseParameters(), EaseParameters());
    EXPECT_EQ(marker.GetEaseParameters().scale, 0.5f);
    EXPECT_FALSE(marker.GetEaseInterpolation());
    EXPECT_EQ(marker.GetCommand(), MARKER_PLAY);
    EXPECT_EQ(marker.GetName(), "");
    EXPECT_EQ(marker.GetFrame(), 0);
    EXPECT_EQ(marker.GetOtherMarkerName(), "");
    // A default marker writes an empty body, so fields still at their defaults are left out of the
    // archive.
    EXPECT_EQ(WriteText(marker), "\"Velk::Marker\" {\n}\n");

    marker.SetName("loop");
    marker.SetFrame(12);
    marker.SetEaseInterpolation(true);
    marker.SetCommand(MARKER_GOTO);
    marker.SetOtherMarkerName("start");
    marker.SetEaseParameters({0.25f, 0.75f, 1.0f});
    const std::string text = WriteText(marker);
    // The expected text fixes the field order Name, Frame, EaseInterpolation, Command,
    // OtherMarkerName, EaseParameters; MARKER_GOTO is written as its number, 2.
    EXPECT_EQ(text, "\"Velk::Marker\" {\n"
                    "\tName \"loop\"\n"
                    "\tFrame 12\n"
                    "\tEaseInterpolation true\n"
                    "\tCommand 2\n"
                    "\tOtherMarkerName \"start\"\n"
                    "\tEaseParameters [ 0.25000 0.75000 1.00000 ]\n"
                    "}\n");
    // Reading the text back and writing it again must give the same text, so every written field
    // has to survive the round trip.
    std::unique_ptr<Marker> copy = ReadTextAs<Marker>(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(WriteText(*copy), text);
}

TEST(Marker, CloneCopiesEverythingButTheCollection)
{
    MarkerCollection markers;
    Marker* marker = NewMarker(4, "hit", true);
    marker->SetCommand(MARKER_DESTROY);
    marker->SetOtherMarkerName("other");
    marker->SetEaseParameters({1.0f, 2.0f, 3.0f});
    markers.Append(marker);

    // The clone is owned here, not by the collection; it gets a fresh object id and no collection,
    // while its written fields match the source's.
    std::unique_ptr<Marker> clone(marker->Clone());
    EXPECT_EQ(clone->GetCollection(), nullptr);
    EXPECT_NE(clone->GetObjectId(), marker->GetObjectId());
    EXPECT_EQ(WriteText(*clone), WriteText(*marker));
}

TEST(MarkerCollection, MarkersMustBeInsertedInFrameOrder)
{
    struct Case
    {
        const char* name;
        int index; // where the marker at frame 10 goes among markers at 5 and 15
        int frame;
        bool fails;
    };
    // Each case inserts a marker of the given frame at the given index among the markers at frames
    // 5 and 15. It fails unless the frame lies strictly between its neighbours there; for example,
    // frame 6 at index 0 would sit before 5, and frame 15 at index 1 ties with the next marker.
    const Case cases[] = {
        {"between", 1, 10, false},
        {"first", 0, 1, false},
        {"last", 2, 20, false},
        {"same frame as the next", 1, 15, true},
        {"same frame as the previous", 1, 5, true},
        {"after its next", 0, 6, true},
        {"before its previous", 2, 14, true},
    };
    for (const Case& c : cases)
    {
        MarkerCollection markers;
        markers.Append(NewMarker(5));
        markers.Append(NewMarker(15));
        Marker* marker = NewMarker(c.frame);
        const std::string message =
            FailureMessage<Exception::Assertion>([&] { markers.Insert(c.index, marker); });
        EXPECT_EQ(message, c.fails ? "Markers must be inserted in frame order" : "no failure")
            << c.name;
        // A refused marker is left without a collection; an accepted one points back at this
        // collection.
        EXPECT_EQ(marker->GetCollection(), c.fails ? nullptr : &markers) << c.name;
    }

    // With fewer than two markers there is nothing to compare with.
    MarkerCollection markers;
    markers.Append(NewMarker(7));
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { markers.SetItem(0, NewMarker(3)); }),
              "no failure");
}

TEST(MarkerCollection, HooksKeepTheMarkersCollectionAndDeletingLeavesIt)
{
    MarkerCollection markers;
    Marker* first = NewMarker(1, "a");
    Marker* second = NewMarker(2, "b");
    markers.Append(first);
    markers.Append(second);
    EXPECT_EQ(first->GetCollection(), &markers);

    // Extract removes the marker without deleting it and clears its collection, so the unique_ptr
    // now owns it.
    std::unique_ptr<Marker> extracted(markers.Extract(0));
    EXPECT_EQ(extracted->GetCollection(), nullptr);
    EXPECT_EQ(markers.GetCount(), 1);

    // Deleting a marker that is still in the collection also removes it from there, leaving the
    // collection empty.
    delete second;
    EXPECT_TRUE(markers.IsEmpty());

    // A collection that does not own its markers lets them go when it dies.
    auto third = std::make_unique<Marker>();
    {
        MarkerCollection borrowed;
        // With ownership off, destroying the collection must not delete the marker, which the
        // unique_ptr still owns; it only clears the marker's collection.
        borrowed.SetOwnsObjects(false);
        borrowed.Append(third.get());
    }
    EXPECT_EQ(third->GetCollection(), nullptr);
}

TEST(MarkerCollection, LookupsByFrameAndName)
{
    MarkerCollection markers;
    markers.Append(NewMarker(0, "start"));
    markers.Append(NewMarker(10, "loop"));
    markers.Append(NewMarker(20, "loop"));

    // FindForFrame needs an exact frame match; frame 11 lies between two markers and finds
    // nothing.
    EXPECT_EQ(markers.FindForFrame(10), markers.GetItem(1));
    EXPECT_EQ(markers.FindForFrame(11), nullptr);
    // Of the two markers named "loop", the one at index 1 is returned, the first in collection
    // order.
    EXPECT_EQ(markers.FindByName("loop"), markers.GetItem(1));
    EXPECT_EQ(markers.FindByName("nope"), nullptr);
    // FindByNameSafe returns the same match as FindByName, but when nothing matches it asserts
    // with the name in the message.
    EXPECT_EQ(markers.FindByNameSafe("start"), markers.GetItem(0));
    EXPECT_EQ(FailureMessage<Exception::Assertion>([&] { markers.FindByNameSafe("nope"); }),
              "Object not found: nope");

    struct Case
    {
        int frame;
        int place;
    };
    // FindInsertionPlace gives the index after every marker whose frame is at most the probe's.
    // Frame 0 goes to 1, after the marker already at 0, and 10 goes to 2; -1 goes first and 25
    // last.
    for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{5, 1}, Case{10, 2}, Case{25, 3}})
    {
        Marker probe;
        probe.SetFrame(c.frame);
        EXPECT_EQ(markers.FindInsertionPlace(&probe), c.place) << c.frame;
    }

    Marker* inserted = NewMarker(15);
    // Inserting at the place FindInsertionPlace returns keeps the frame order that Insert demands.
    markers.Insert(markers.FindInsertionPlace(inserted), inserted);
    EXPECT_EQ(Frames(markers), (std::vector<int>{0, 10, 15, 20}));
}

TEST(MarkerCollection, GeneratedNamesAreTheFirstFreeNumber)
{
    MarkerCollection markers;
    // Generated names are decimal numbers. With 1 and 3 taken, the lowest free number, 2, is
    // returned; once 2 is taken too, the result is 4.
    EXPECT_EQ(markers.GenerateMarkerName(), "1");
    markers.Append(NewMarker(0, "1"));
    markers.Append(NewMarker(1, "3"));
    EXPECT_EQ(markers.GenerateMarkerName(), "2");
    markers.Append(NewMarker(2, "2"));
    EXPECT_EQ(markers.GenerateMarkerName(), "4");
}

TEST(MarkerCollection, EasedTimeFollowsTheIdentityEasing)
{
    // Frames 0 (eased), 3 and 10 (eased, but last): 0..150 ms is an eased
    // segment of 150 ms, where the single-precision quotient sometimes
    // rounds down and gives the time before.
    MarkerCollection markers;
    markers.Append(NewMarker(0, "", true));
    markers.Append(NewMarker(3, "", false));
    markers.Append(NewMarker(10, "", true));
    struct Case
    {
        int time;
        int eased;
    };
    // Frame 3 is at 150 ms here. Default ease parameters map a fraction to itself, as
    // Marker().Ease(0.3f) shows, so eased time matches the input except where the rounding noted
    // above gives 2 for 3 and 5 for 6. From 150 ms on, no eased segment applies, because the
    // marker at frame 3 is not eased and the one at frame 10 is last.
    for (const Case& c : {Case{0, 0}, Case{3, 2}, Case{4, 4}, Case{6, 5}, Case{149, 149},
                          Case{150, 150}, Case{151, 151}, Case{499, 499}, Case{600, 600}})
        EXPECT_EQ(markers.CalcEasedTime(c.time), c.eased) << c.time;

    // Without any eased marker, or with no markers at all, CalcEasedTime returns the time
    // unchanged.
    MarkerCollection plain;
    plain.Append(NewMarker(0));
    plain.Append(NewMarker(3));
    EXPECT_EQ(plain.CalcEasedTime(3), 3);
    EXPECT_EQ(MarkerCollection().CalcEasedTime(3), 3);
    EXPECT_EQ(Marker().Ease(0.3f), 0.3f);
}

} // namespace
} // namespace Velk::Testing
