// The registry of live threads, driven directly with ids no real thread has.
#include "core/ThreadList.hpp"
#include "render/ReportSupport.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

using Velk::Detail::ThreadList;

// Gives each n a distinct pointer value; the tests only compare these, never use them.
Velk::Thread* Fake(uintptr_t n)
{
    return reinterpret_cast<Velk::Thread*>(n * 64);
}

TEST(ThreadList, FindsListedThreadsThroughTheirChains)
{
    ThreadList* list = ThreadList::GetInstance();
    // Real threads may already be listed, so counts are compared with this starting figure.
    const int before = list->GetCount();
    // Ids far above any real thread's; several of them share a chain.
    const uint32_t ids[] = {0x7F000000, 0x7F000004, 0x7F000080, 0x7F001000, 0x7F401000};
    for (uint32_t i = 0; i < 5; ++i)
        list->AddToList(ids[i], Fake(i + 1));
    EXPECT_EQ(list->GetCount(), before + 5);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(list->Find(ids[i]), Fake(i + 1)) << ids[i];
    std::set<uint32_t> visited;
    // Every added id must be visited, even those sharing a chain.
    list->ForEach([&](uint32_t id, Velk::Thread*) { visited.insert(id); });
    for (uint32_t id : ids)
        EXPECT_EQ(visited.count(id), 1u) << id;

    // Removing an entry from a shared chain must leave its neighbours findable.
    list->DeleteFromList(ids[1]);
    EXPECT_EQ(list->Find(ids[1]), nullptr);
    EXPECT_EQ(list->Find(ids[0]), Fake(1));
    EXPECT_EQ(list->Find(ids[2]), Fake(3));
    for (uint32_t id : {ids[0], ids[2], ids[3], ids[4]})
        list->DeleteFromList(id);
    EXPECT_EQ(list->GetCount(), before);
}

TEST(ThreadList, MisuseIsAPanic)
{
    ThreadList* list = ThreadList::GetInstance();
    list->AddToList(0x7E000000, Fake(1));
    // Adding an id that is already listed must report this panic message.
    EXPECT_NE(Velk::Testing::ReportOf([&] { list->AddToList(0x7E000000, Fake(2)); })
                  .find("Velk::Detail::ThreadList.AddToList(): threadId is duplicated"),
              std::string::npos);
    // Removes the entry so the second delete below targets an id that is absent.
    list->DeleteFromList(0x7E000000);
    EXPECT_NE(Velk::Testing::ReportOf([&] { list->DeleteFromList(0x7E000000); })
                  .find("Velk::Detail::ThreadList.DeleteFromList(): threadId not found"),
              std::string::npos);
}

} // namespace
