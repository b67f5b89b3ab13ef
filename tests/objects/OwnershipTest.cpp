/*
 * Checks the ownership rules of ObjectCollection using Counted items, whose static counter shows
 * that each item is deleted once when its collections go away. A parameterised suite tries every
 * way a held item could join a second owning collection or its own collection again, expecting the
 * same assertion and no change to either collection. Further tests cover non-owning views, taking
 * an item out and handing it on, switching ownership on and off, and putting an item back into its
 * own slot.
 */
#include "SampleClasses.hpp"
#include "core/Exception.hpp"
#include "objects/ObjectCollection.hpp"
#include "render/ReportSupport.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace Velk::Testing
{
namespace
{

// Compared whole with the message AssertionMessageOf returns.
const std::string alreadyOwned = "Velk::Collection: the Test::Counted already has an owner";

// Every way an item held by an owning collection could join a second owner
// (or its own collection twice) is refused before anything changes: a
// second owner would delete the item again.
struct SecondOwner
{
    const char* name;
    // Each case ignores whichever collection it does not touch.
    std::function<void(ObjectCollection& second, ObjectCollection& first, Object* held)> join;
};

// Lets gtest print a case by its name.
void PrintTo(const SecondOwner& c, std::ostream* out)
{
    *out << c.name;
}

class ItemWithAnOwner : public testing::TestWithParam<SecondOwner>
{
};

TEST_P(ItemWithAnOwner, JoinsNoOtherOwningCollection)
{
    const int aliveBefore = Counted::alive;
    {
        ObjectCollection first;
        ObjectCollection second;
        auto* held = new Counted;
        first.Append(held);
        // second gets its own item so that index 0 exists for Insert and SetItem.
        second.Append(new Counted);

        EXPECT_EQ(Testing::AssertionMessageOf([&] { GetParam().join(second, first, held); }),
                  alreadyOwned);
        // After the refusal both collections are as before: held stays first's only item and stays
        // owned, and second's item was not replaced.
        EXPECT_EQ(first.GetCount(), 1);
        EXPECT_EQ(first.GetItem(0), held);
        EXPECT_EQ(second.GetCount(), 1);
        EXPECT_NE(second.GetItem(0), held);
        EXPECT_TRUE(held->IsOwned());
    }
    EXPECT_EQ(Counted::alive, aliveBefore);
}

const SecondOwner secondOwners[] = {
    {"Append",
     [](ObjectCollection& second, ObjectCollection&, Object* held) { second.Append(held); }},
    {"Insert",
     [](ObjectCollection& second, ObjectCollection&, Object* held) { second.Insert(0, held); }},
    {"SetItem",
     [](ObjectCollection& second, ObjectCollection&, Object* held) { second.SetItem(0, held); }},
    {"AppendToItsOwnCollection",
     [](ObjectCollection&, ObjectCollection& first, Object* held) { first.Append(held); }},
    {"InsertIntoItsOwnCollection",
     [](ObjectCollection&, ObjectCollection& first, Object* held) { first.Insert(0, held); }},
};

// Names each instance after its case, such as Collections/ItemWithAnOwner/SetItem.
INSTANTIATE_TEST_SUITE_P(Collections, ItemWithAnOwner, testing::ValuesIn(secondOwners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ownership, AViewSharesItemsAndAnItemLeavingItsOwnerIsFree)
{
    const int aliveBefore = Counted::alive;
    {
        ObjectCollection owner;
        // false makes a non-owning view, which may hold the same item twice.
        ObjectCollection view(false);
        auto* item = new Counted;
        owner.Append(item);
        view.Append(item);
        view.Append(item);
        view.Extract(0);
        EXPECT_TRUE(item->IsOwned()) << "a view's extraction leaves the owner's claim";

        // Extracting from the owner hands the item back unowned, so the caller must free it or
        // pass it on.
        std::unique_ptr<Object> taken(owner.Extract(0));
        EXPECT_FALSE(item->IsOwned());
        ObjectCollection next;
        next.Append(taken.release());
        EXPECT_TRUE(item->IsOwned());
        // Turning ownership off releases the claim, so owner can take item back; at scope end only
        // owner deletes it.
        next.SetOwnsObjects(false);
        EXPECT_FALSE(item->IsOwned());
        owner.Append(item);
    }
    EXPECT_EQ(Counted::alive, aliveBefore);
}

TEST(Ownership, AViewThatHoldsAnOwnedItemCannotTakeOwnership)
{
    const int aliveBefore = Counted::alive;
    {
        ObjectCollection owner;
        ObjectCollection view(false);
        auto* free = new Counted;
        auto* held = new Counted;
        owner.Append(held);
        view.Append(free);
        view.Append(held);
        // The view's items are claimed in order; held, already owned, stops it, and the claim
        // already made on free is undone.
        EXPECT_EQ(Testing::AssertionMessageOf([&] { view.SetOwnsObjects(true); }), alreadyOwned);
        EXPECT_FALSE(view.GetOwnsObjects());
        EXPECT_FALSE(free->IsOwned()) << "the refusal takes back what it had claimed";
        // With held removed only the free item remains, so ownership can be taken; at scope end
        // the view deletes free and owner deletes held.
        view.Extract(1);
        view.SetOwnsObjects(true);
        EXPECT_TRUE(free->IsOwned());
    }
    EXPECT_EQ(Counted::alive, aliveBefore);
}

TEST(Ownership, PuttingTheItemAlreadyInTheSlotChangesNothing)
{
    const int aliveBefore = Counted::alive;
    {
        ObjectCollection owner;
        auto* item = new Counted;
        owner.Append(item);
        // Setting a slot to the item it already holds counts as no second owner and deletes
        // nothing, as the live count shows.
        owner.SetItem(0, owner.GetItem(0));
        EXPECT_EQ(Counted::alive, aliveBefore + 1);
        EXPECT_EQ(owner.GetItem(0), item);
        EXPECT_TRUE(item->IsOwned());
    }
    EXPECT_EQ(Counted::alive, aliveBefore);
}

} // namespace
} // namespace Velk::Testing
