// Collection<C, T>: the engine's list of objects, a plain array of T* (null
// entries allowed) that owns its items unless told otherwise. C is the
// concrete collection class; it may declare public hooks that replace the
// empty defaults:
//   CheckItem(item)  before anything changes, to refuse an item the
//                    collection may not hold (with an assertion failure);
//   OnInsert(index)  after an item has been placed at index;
//   OnRemove(index)  before a non-null item leaves index.
// An owning collection takes only items that no owning collection holds
// (itself included), so that no item is ever deleted twice.
// Capacity grows to 8, then to n + n/2 for n items; lookups are linear.
// Index checks are assertion failures ("Index out of bounds").
#pragma once

#include "core/Failure.hpp"
#include "objects/Archive.hpp"
#include "objects/Object.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

namespace Velk
{

template <class C, class T>
class Collection
{
public:
    using ItemType = T;

    explicit Collection(bool ownsObjects = true) : ownsObjects(ownsObjects) {}
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;
    // The concrete class is gone by now, so no hook runs: a class whose
    // hooks must see the items leave calls Clear() in its own destructor.
    ~Collection()
    {
        if (ownsObjects)
            for (unsigned i = 0; i < count; ++i)
                delete items[i];
    }

    int GetCount() const { return static_cast<int>(count); }
    // Script name of the count: writing it resizes.
    void SetCount(int newCount) { Resize(newCount); }
    bool IsEmpty() const { return count == 0; }
    unsigned GetCapacity() const { return capacity; }
    bool GetOwnsObjects() const { return ownsObjects; }
    // Taking ownership of items that another owning collection holds is
    // refused before anything changes.
    void SetOwnsObjects(bool owns)
    {
        if (owns == ownsObjects)
            return;
        if (!owns)
        {
            for (unsigned i = 0; i < count; ++i)
                Release(items[i]);
            ownsObjects = false;
            return;
        }
        for (unsigned i = 0; i < count; ++i)
        {
            if (!items[i] || !items[i]->IsOwned())
            {
                if (items[i])
                    items[i]->SetOwned(true);
                continue;
            }
            for (unsigned j = 0; j < i; ++j)
                if (items[j])
                    items[j]->SetOwned(false);
            ReportAssertion(__FILE__, __LINE__, AlreadyOwnedMessage(items[i]));
        }
        ownsObjects = true;
    }

    T* GetItem(int index) const
    {
        CheckIndex(index, count);
        return items[index];
    }
    T* operator[](int index) const { return GetItem(index); }
    // The array of GetCount() items (null when there are none).
    T* const* GetItems() const { return items.get(); }
    T* GetFirst() const { return GetItem(0); }
    T* GetLast() const { return GetItem(GetCount() - 1); }

    bool Exists(const T* item) const { return IndexOf(item) >= 0; }

    // -1 when absent.
    int IndexOf(const T* item) const
    {
        for (unsigned i = 0; i < count; ++i)
            if (items[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    // Items past the new count leave the collection (deleted when it owns
    // them); new slots are null.
    void Resize(int newCount)
    {
        VELK_ASSERT(newCount >= 0);
        const unsigned n = static_cast<unsigned>(newCount);
        for (unsigned i = n; i < count; ++i)
        {
            if (!items[i])
                continue;
            Self().OnRemove(static_cast<int>(i));
            if (ownsObjects)
                delete items[i];
            items[i] = nullptr;
        }
        if (n == 0)
        {
            items.reset();
            capacity = 0;
        }
        else if (n > capacity)
        {
            const unsigned newCapacity = n <= 8 ? 8 : n + n / 2;
            std::unique_ptr<T*[]> grown(new T*[newCapacity]);
            std::copy(items.get(), items.get() + count, grown.get());
            std::fill(grown.get() + count, grown.get() + newCapacity, nullptr);
            items = std::move(grown);
            capacity = newCapacity;
        }
        for (unsigned i = count; i < n; ++i)
            items[i] = nullptr;
        count = n;
    }

    void Clear() { Resize(0); }

    // index may be 0..count.
    void Insert(int index, T* item)
    {
        CheckIndex(index, count + 1);
        Admit(item);
        Resize(GetCount() + 1);
        std::move_backward(items.get() + index, items.get() + count - 1, items.get() + count);
        items[index] = item;
        Claim(item);
        Self().OnInsert(index);
    }

    void Append(T* item)
    {
        Admit(item);
        Resize(GetCount() + 1);
        items[count - 1] = item;
        Claim(item);
        Self().OnInsert(GetCount() - 1);
    }

    // Replaces the item at index; the old one is deleted when owned.
    // Storing the item the slot already holds changes nothing.
    void SetItem(int index, T* item)
    {
        CheckIndex(index, count);
        if (items[index] == item)
            return;
        Admit(item);
        if (items[index])
        {
            Self().OnRemove(index);
            if (ownsObjects)
                delete items[index];
        }
        items[index] = item;
        Claim(item);
        Self().OnInsert(index);
    }

    // Takes the item out without deleting it.
    T* Extract(int index)
    {
        CheckIndex(index, count);
        Self().OnRemove(index);
        T* item = items[index];
        Release(item);
        CloseGap(index);
        return item;
    }
    T* Extract(T* item) { return Extract(IndexOf(item)); }

    void Remove(int index)
    {
        CheckIndex(index, count);
        Self().OnRemove(index);
        if (ownsObjects)
            delete items[index];
        CloseGap(index);
    }
    void Remove(T* item) { Remove(IndexOf(item)); }

    // Replaces the content with the archive's items.
    void ReadCollectionFromArchive(IArchive& archive)
    {
        archive.BeginCollection();
        Resize(0);
        while (!archive.IsCollectionEnd())
        {
            archive.BeginValue();
            std::unique_ptr<Object> object(ReadObjectFromArchive(archive));
            T* item = dynamic_cast<T*>(object.get());
            VELK_ASSERT_MSG(item != nullptr,
                            "ReadCollectionFromArchive failed: invalid collection item class");
            object.release();
            Append(item);
            archive.EndValue();
        }
        archive.EndCollection();
    }

    // Null slots have no archive form and are left out.
    void WriteCollectionToArchive(OArchive& archive) const
    {
        archive.BeginCollection(!IsEmpty());
        for (unsigned i = 0; i < count; ++i)
        {
            if (!items[i])
                continue;
            archive.BeginValue();
            items[i]->WriteToArchive(archive);
            archive.EndValue();
        }
        archive.EndCollection();
    }

    void CheckItem(const T*) {}
    void OnInsert(int) {}
    void OnRemove(int) {}

private:
    static std::string AlreadyOwnedMessage(const T* item)
    {
        return "Velk::Collection: the " + item->GetClassName() + " already has an owner";
    }

    // Refuses, before anything changes, an item the collection may not take.
    void Admit(T* item)
    {
        Self().CheckItem(item);
        if constexpr (std::is_base_of_v<Object, T>)
            if (ownsObjects && item && item->IsOwned())
                ReportAssertion(__FILE__, __LINE__, AlreadyOwnedMessage(item));
    }

    void Claim(T* item)
    {
        if constexpr (std::is_base_of_v<Object, T>)
            if (ownsObjects && item)
                item->SetOwned(true);
    }

    // An item that leaves an owning collection without being deleted is
    // free to join another.
    void Release(T* item)
    {
        if constexpr (std::is_base_of_v<Object, T>)
            if (ownsObjects && item)
                item->SetOwned(false);
    }

    static void CheckIndex(int index, unsigned limit)
    {
        VELK_ASSERT_MSG(index >= 0 && static_cast<unsigned>(index) < limit, "Index out of bounds");
    }

    C& Self() { return static_cast<C&>(*this); }

    void CloseGap(int index)
    {
        std::move(items.get() + index + 1, items.get() + count, items.get() + index);
        items[count - 1] = nullptr;
        Resize(GetCount() - 1);
    }

    std::unique_ptr<T*[]> items;
    unsigned count = 0;
    unsigned capacity = 0;
    bool ownsObjects;
};

} // namespace Velk
