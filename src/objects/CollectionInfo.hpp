// Collection descriptions: a named, ordered list of objects held in a member
// of the owning object. CollectionInfo is what the generic reader and writer
// see; TypedCollectionInfo<Owner, C> reaches the member C of Owner and works
// on it. Every operation takes the owning object first; an item handed in as
// any Object is down-cast to the item class first (null when it is not one).
#pragma once

#include "core/Failure.hpp"

#include <string>

namespace Velk
{

class ClassInfo;
class IArchive;
class OArchive;
class Object;

class CollectionInfo
{
public:
    explicit CollectionInfo(const std::string& name) : name(name) {}
    CollectionInfo(const CollectionInfo&) = delete;
    CollectionInfo& operator=(const CollectionInfo&) = delete;
    virtual ~CollectionInfo() = default;

    virtual const std::string& GetName() const { return name; }
    virtual ClassInfo* GetItemClass() const = 0;
    virtual void SetOwnsObjects(Object* object, bool ownsObjects) = 0;
    virtual bool GetOwnsObjects(Object* object) = 0;
    virtual bool IsEmpty(Object* object) = 0;
    virtual int GetCount(Object* object) = 0;
    virtual Object* GetItem(Object* object, int index) = 0;
    virtual void Insert(Object* object, int index, Object* item) = 0;
    virtual void Append(Object* object, Object* item) = 0;
    virtual void Resize(Object* object, int count) = 0;
    virtual void Clear(Object* object) = 0;
    virtual void SetItem(Object* object, int index, Object* item) = 0;
    virtual bool Exists(Object* object, Object* item) = 0;
    virtual Object* Extract(Object* object, Object* item) = 0;
    virtual Object* ExtractAt(Object* object, int index) = 0;
    virtual void Remove(Object* object, Object* item) = 0;
    virtual void RemoveAt(Object* object, int index) = 0;
    virtual void ReadFromArchive(Object* object, IArchive& archive) = 0;
    virtual void WriteToArchive(Object* object, OArchive& archive) = 0;

protected:
    // The collection of an engine class is reached inside the object as an
    // instance of that class: anything else is an assertion failure.
    void CheckObject(const Object* object, const ClassInfo& ownerClass) const;

private:
    std::string name;
};

template <class Owner, class C>
class TypedCollectionInfo : public CollectionInfo
{
public:
    using Item = typename C::ItemType;

    // `member` may be null for descriptions whose GetCollection finds the
    // collection some other way.
    TypedCollectionInfo(const std::string& name, C Owner::*member)
        : CollectionInfo(name), member(member)
    {
    }

    virtual C* GetCollection(Object* object)
    {
        VELK_ASSERT(member != nullptr);
        CheckObject(object, Owner::GetStaticClassInfo());
        return &(static_cast<Owner*>(object)->*member);
    }

    ClassInfo* GetItemClass() const override { return &Item::GetStaticClassInfo(); }
    void SetOwnsObjects(Object* object, bool ownsObjects) override
    {
        Of(object).SetOwnsObjects(ownsObjects);
    }
    bool GetOwnsObjects(Object* object) override { return Of(object).GetOwnsObjects(); }
    bool IsEmpty(Object* object) override { return Of(object).IsEmpty(); }
    int GetCount(Object* object) override { return Of(object).GetCount(); }
    Object* GetItem(Object* object, int index) override { return Of(object).GetItem(index); }
    void Insert(Object* object, int index, Object* item) override
    {
        Of(object).Insert(index, ToItem(item));
    }
    void Append(Object* object, Object* item) override { Of(object).Append(ToItem(item)); }
    void Resize(Object* object, int count) override { Of(object).Resize(count); }
    void Clear(Object* object) override { Of(object).Clear(); }
    void SetItem(Object* object, int index, Object* item) override
    {
        Of(object).SetItem(index, ToItem(item));
    }
    bool Exists(Object* object, Object* item) override { return Of(object).Exists(ToItem(item)); }
    Object* Extract(Object* object, Object* item) override
    {
        C& collection = Of(object);
        return collection.Extract(collection.IndexOf(ToItem(item)));
    }
    Object* ExtractAt(Object* object, int index) override { return Of(object).Extract(index); }
    void Remove(Object* object, Object* item) override
    {
        C& collection = Of(object);
        collection.Remove(collection.IndexOf(ToItem(item)));
    }
    void RemoveAt(Object* object, int index) override { Of(object).Remove(index); }
    void ReadFromArchive(Object* object, IArchive& archive) override
    {
        Of(object).ReadCollectionFromArchive(archive);
    }
    void WriteToArchive(Object* object, OArchive& archive) override
    {
        Of(object).WriteCollectionToArchive(archive);
    }

private:
    C& Of(Object* object)
    {
        C* collection = GetCollection(object);
        VELK_ASSERT(collection != nullptr);
        return *collection;
    }

    static Item* ToItem(Object* item) { return dynamic_cast<Item*>(item); }

    C Owner::*member;
};

} // namespace Velk
