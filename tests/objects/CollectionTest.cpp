/*
 * Tests Collection, the pointer list behind ObjectCollection and the animator lists: capacity
 * growth, index checks, insertion, replacement and removal with their notifications, deletion of
 * owned items, and the archive text form. LoggedCollection records each OnInsert and OnRemove so a
 * test can compare the exact sequence of changes. The fixture counts live FakeAnimator objects
 * relative to its own start, so Alive() of zero at a test's end means every owned item was
 * deleted. Bounds failures arrive as Assertion exceptions, caught with stderr captured so the
 * printed reports stay out of the log.
 */
#include "MemoryArchive.hpp"
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "objects/AnimatorCollection.hpp"
#include "objects/ObjectCollection.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace Velk::Testing
{
namespace
{

// Records the notifications it receives.
class LoggedCollection : public Collection<LoggedCollection, Object>
{
public:
    using Collection::Collection;

    // Called by the collection with the index of the slot an item enters or leaves; the inherited
    // constructors include the one taking the ownership flag.
    void OnInsert(int index) { log.push_back("insert " + std::to_string(index)); }
    void OnRemove(int index) { log.push_back("remove " + std::to_string(index)); }

    // Tests clear this after setting up, so only the notifications of the step under test are
    // compared.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

// Counts the items it makes that are still alive.
class CollectionTest : public testing::Test
{
protected:
    // Items are FakeAnimators so their live count can be followed; each is owned by the collection
    // it is put in or else deleted by the test.
    Object* Item() { return new FakeAnimator; }
    // Relative to the count at fixture construction, so items still alive from elsewhere don't
    // count.
    int Alive() const { return FakeAnimator::alive - aliveBefore; }

    // True only for an Assertion whose text holds "Index out of bounds"; an assertion with other
    // text, or none at all, gives false.
    static bool FailsBoundsCheck(const std::function<void()>& action)
    {
        CaptureStderr();
        bool failed = false;
        try
        {
            action();
        }
        catch (const Exception::Assertion& assertion)
        {
            failed = std::string(assertion.what()).find("Index out of bounds") != std::string::npos;
        }
        GetCapturedStderr();
        return failed;
    }

    const int aliveBefore = FakeAnimator::alive;
};

// Storage starts at eight slots; beyond that the new size plus half of it is taken: nine items
// give 9 + 4 = 13, Resize(20) gives 20 + 10 = 30. Resize(0) frees the storage and deletes the
// owned items.
TEST_F(CollectionTest, CapacityGrowsToEightThenByHalf)
{
    ObjectCollection collection;
    EXPECT_EQ(collection.GetCapacity(), 0u);
    collection.Append(Item());
    EXPECT_EQ(collection.GetCapacity(), 8u);
    for (int i = 1; i < 8; ++i)
        collection.Append(Item());
    EXPECT_EQ(collection.GetCapacity(), 8u);
    collection.Append(Item());
    EXPECT_EQ(collection.GetCapacity(), 13u);
    collection.Resize(20);
    EXPECT_EQ(collection.GetCapacity(), 30u);
    // Slots added by Resize are null.
    EXPECT_EQ(collection.GetItem(19), nullptr);
    collection.Resize(0);
    EXPECT_EQ(collection.GetCapacity(), 0u);
    EXPECT_EQ(Alive(), 0);
}

TEST_F(CollectionTest, ShrinkingDeletesExactlyTheDroppedItemsItOwns)
{
    for (bool owns : {true, false})
    {
        LoggedCollection collection(owns);
        std::vector<Object*> items = {Item(), nullptr, Item(), Item()};
        for (Object* item : items)
            collection.Append(item);
        collection.log.clear();

        // Slots 1 to 3 are dropped; slot 1 holds null, so only 2 and 3 are announced, in ascending
        // order. An owning collection deletes the two items (one left alive); one that doesn't own
        // them leaves three.
        collection.Resize(1);
        EXPECT_EQ(collection.GetCount(), 1);
        EXPECT_EQ(collection.GetItem(0), items[0]);
        // The null slot is not announced.
        EXPECT_EQ(collection.log, (Log{"remove 2", "remove 3"}));
        EXPECT_EQ(Alive(), owns ? 1 : 3) << owns;
        // Growing again gives null slots, not the old items.
        collection.Resize(3);
        EXPECT_EQ(collection.GetItem(2), nullptr);

        // Without ownership the two dropped items are deleted here, and ownership is switched on
        // so the collection deletes items[0] when it is destroyed at the end of the loop body.
        if (!owns)
        {
            delete items[2];
            delete items[3];
            collection.SetOwnsObjects(true);
        }
    }
    EXPECT_EQ(Alive(), 0);
}

TEST_F(CollectionTest, InsertTakesPositionsUpToTheCount)
{
    LoggedCollection collection;
    Object* a = Item();
    Object* b = Item();
    Object* c = Item();
    // Inserting at 0 shifts the others up, and inserting at the count appends; a position past the
    // count or a negative one is refused, and the rejected item stays with the caller.
    collection.Insert(0, b);
    collection.Insert(0, a);
    collection.Insert(2, c); // at the count: appends
    EXPECT_EQ(collection.log, (Log{"insert 0", "insert 0", "insert 2"}));
    EXPECT_EQ(collection.IndexOf(a), 0);
    EXPECT_EQ(collection.IndexOf(b), 1);
    EXPECT_EQ(collection.IndexOf(c), 2);

    Object* extra = Item();
    EXPECT_TRUE(FailsBoundsCheck([&] { collection.Insert(4, extra); }));
    EXPECT_TRUE(FailsBoundsCheck([&] { collection.Insert(-1, extra); }));
    EXPECT_EQ(collection.GetCount(), 3);
    delete extra;
}

TEST_F(CollectionTest, EveryIndexIsChecked)
{
    ObjectCollection collection;
    Object* item = Item();
    // The first and last accessors are checked on an empty collection as well.
    EXPECT_TRUE(FailsBoundsCheck([&] { collection.GetFirst(); }));
    EXPECT_TRUE(FailsBoundsCheck([&] { collection.GetLast(); }));
    collection.Append(item);
    Object* stranger = Item();
    // Each case uses an index one past the end or negative, or an item that isn't held; none may
    // change the content, so the count stays 1.
    struct Case
    {
        const char* what;
        std::function<void()> action;
    } cases[] = {
        {"GetItem", [&] { collection.GetItem(1); }},
        {"SetItem", [&] { collection.SetItem(1, nullptr); }},
        {"Extract", [&] { collection.Extract(1); }},
        {"Remove", [&] { collection.Remove(-1); }},
        {"Extract absent item", [&] { collection.Extract(stranger); }},
        {"Remove absent item", [&] { collection.Remove(stranger); }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(FailsBoundsCheck(c.action)) << c.what;
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(collection.GetFirst(), item);
    EXPECT_EQ(collection.GetLast(), item);
    delete stranger;
}

TEST_F(CollectionTest, SetItemReplacesAndDeletesTheOldItem)
{
    LoggedCollection collection;
    collection.Append(Item());
    // Slot 1 is a null slot. Replacing slot 0 announces the old item's removal (it is deleted,
    // being owned) before the new one's insertion, so two items are left alive.
    collection.Resize(2);
    collection.log.clear();
    Object* replacement = Item();
    collection.SetItem(0, replacement);
    collection.SetItem(1, Item()); // a null slot: nothing leaves
    EXPECT_EQ(collection.log, (Log{"remove 0", "insert 0", "insert 1"}));
    EXPECT_EQ(collection.GetItem(0), replacement);
    EXPECT_EQ(Alive(), 2);
}

TEST_F(CollectionTest, ExtractHandsOverAndRemoveDeletes)
{
    LoggedCollection collection;
    Object* a = Item();
    Object* b = Item();
    Object* c = Item();
    for (Object* item : {a, b, c})
        collection.Append(item);
    collection.log.clear();

    // Extract takes the item out without deleting it and shifts later items down (c goes from 2 to
    // 1); Remove deletes. The log shows each index at its time: b at 1, then a at 0.
    EXPECT_EQ(collection.Extract(b), b);
    EXPECT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(collection.GetItem(1), c);
    EXPECT_FALSE(collection.Exists(b));
    EXPECT_EQ(Alive(), 3);

    collection.Remove(a);
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(collection.GetItem(0), c);
    EXPECT_EQ(Alive(), 2);
    EXPECT_EQ(collection.log, (Log{"remove 1", "remove 0"}));

    // Removing the last item frees the storage, leaving capacity 0; b was extracted, so the test
    // deletes it.
    collection.Remove(0);
    EXPECT_TRUE(collection.IsEmpty());
    EXPECT_EQ(collection.GetCapacity(), 0u);
    EXPECT_EQ(Alive(), 1);
    delete b;
}

TEST_F(CollectionTest, WritesEachItemAsAWholeObject)
{
    ObjectCollection collection;
    MemoryOArchive empty;
    // An empty collection is written as bare brackets; each item as its quoted class name and a
    // braced body, and a null item writes nothing.
    collection.WriteCollectionToArchive(empty);
    EXPECT_EQ(empty.GetText(), "[ ]");

    collection.Append(new Object);
    collection.Append(nullptr); // no archive form
    collection.Append(new Other);
    MemoryOArchive archive;
    collection.WriteCollectionToArchive(archive);
    EXPECT_EQ(archive.GetText(), "[ \"Velk::Object\" { } \"Test::Other\" { } ]");
}

// Records how each collection is opened.
struct CollectionProbe : MemoryOArchive
{
    // Records the flag and forwards the call, so the text is still produced.
    void BeginCollection(bool multiline) override
    {
        opened.push_back(multiline);
        MemoryOArchive::BeginCollection(multiline);
    }
    std::vector<bool> opened;
};

TEST_F(CollectionTest, MultilineOnlyWhenNotEmpty)
{
    ObjectCollection collection;
    CollectionProbe empty;
    collection.WriteCollectionToArchive(empty);
    collection.Append(new Object);
    CollectionProbe full;
    collection.WriteCollectionToArchive(full);
    EXPECT_EQ(empty.opened, std::vector<bool>{false});
    EXPECT_EQ(full.opened, std::vector<bool>{true});
}

TEST_F(CollectionTest, ReadingReplacesTheContent)
{
    LoggedCollection collection;
    collection.Append(Item());
    collection.log.clear();
    MemoryIArchive archive("[ \"Test::Other\" { } \"Velk::Object\" { } ]");
    // Reading first removes the existing item, deleting it as its owner, then inserts the read
    // items in order, consuming the whole archive; none of them is a FakeAnimator, so Alive()
    // drops to 0.
    collection.ReadCollectionFromArchive(archive);
    EXPECT_TRUE(archive.AtEnd());
    ASSERT_EQ(collection.GetCount(), 2);
    EXPECT_EQ(collection.GetItem(0)->GetClassName(), "Test::Other");
    EXPECT_EQ(collection.GetItem(1)->GetClassName(), "Velk::Object");
    EXPECT_EQ(collection.log, (Log{"remove 0", "insert 0", "insert 1"}));
    EXPECT_EQ(Alive(), 0);

    MemoryIArchive empty("[ ]");
    // Reading empty brackets leaves the collection empty.
    collection.ReadCollectionFromArchive(empty);
    EXPECT_TRUE(collection.IsEmpty());
}

TEST_F(CollectionTest, ReadingAnItemOfAnotherClassIsAnAssertionFailure)
{
    // The animators collection takes only items of the animator class: the FakeAnimator is read
    // and kept, then the Other raises the assertion, leaving one item.
    AnimableObject owner;
    MemoryIArchive archive("[ \"Test::FakeAnimator\" { } \"Test::Other\" { } ]");
    CaptureStderr();
    std::string report;
    try
    {
        owner.animators.ReadCollectionFromArchive(archive);
    }
    catch (const Exception::Assertion& assertion)
    {
        report = assertion.what();
    }
    GetCapturedStderr();
    EXPECT_NE(report.find("ReadCollectionFromArchive failed: invalid collection item class"),
              std::string::npos)
        << report;
    EXPECT_EQ(owner.animators.GetCount(), 1);
}

TEST_F(CollectionTest, DescriptionDownCastsItems)
{
    Sample owner;
    // The description reaches the Sample's collection through the owner object; items not of the
    // item class are never found by Exists and are stored as null, so the stack object is never
    // deleted. Extract hands the item back, Remove deletes it as owner, and Clear also empties the
    // null slot.
    CollectionInfo* animators = Sample::GetStaticClassInfo().FindCollection("Animators");
    Object* animator = Item();
    Other other;
    animators->Append(&owner, animator);
    EXPECT_TRUE(animators->Exists(&owner, animator));
    EXPECT_FALSE(animators->Exists(&owner, &other));
    animators->Append(&owner, &other); // not an animator: null is stored
    ASSERT_EQ(animators->GetCount(&owner), 2);
    EXPECT_EQ(animators->GetItem(&owner, 0), animator);
    EXPECT_EQ(animators->GetItem(&owner, 1), nullptr);
    EXPECT_EQ(animators->Extract(&owner, animator), animator);
    EXPECT_EQ(animators->GetCount(&owner), 1);
    animators->Append(&owner, animator);
    animators->Remove(&owner, animator);
    EXPECT_EQ(Alive(), 0);
    EXPECT_TRUE(animators->GetOwnsObjects(&owner));
    animators->Clear(&owner);
    EXPECT_TRUE(animators->IsEmpty(&owner));
}

} // namespace
} // namespace Velk::Testing
