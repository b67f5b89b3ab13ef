/*
 * Gives each reflective object its class description and a serial number, and reads and writes its
 * fields generically through that description. Writing emits the class name, then only the
 * properties that differ from a freshly created instance and the collections that are not empty.
 * Reading matches each field name against the description's properties, collections and obsolete
 * properties, in that order, and panics on any other name. Process-wide script hooks run on
 * destruction and on being taken by an owning collection, but only for objects marked as
 * script-boxed.
 */
#include "objects/Object.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "objects/Archive.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/ClassRegistry.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace Velk
{

namespace
{

// Serial numbers start at 1; 0 marks a destroyed object.
uint32_t nextObjectId = 1;

// Zero-initialised, so both hooks are null until SetScriptHooks runs; every caller tests a hook
// before calling it.
Object::ScriptHooks scriptHooks{};

// Forces the description of Object to be built during static initialisation, as VELK_DEFINE_CLASS
// does for derived classes.
[[maybe_unused]] ClassInfo& objectRegistration = Object::GetStaticClassInfo();

template <class Info>
Info* FindByName(const std::vector<Info*>& list, const std::string& name)
{
    // A linear search in which the first entry with the name wins; nullptr means no entry has it.
    auto found = std::find_if(list.begin(), list.end(),
                              [&name](const Info* info) { return info->GetName() == name; });
    return found == list.end() ? nullptr : *found;
}

} // namespace

ClassInfo& Object::GetStaticClassInfo()
{
    static ClassInfo description("Velk::Object", nullptr, &Object::CreateInstanceOf, nullptr,
                                 Object::abstractClass, &Object::IsInstanceOf);
    return description;
}

Object::Object() : classInfo(&GetStaticClassInfo()), objectId(nextObjectId++) {}

// The copy shares the description but takes a new serial.
Object::Object(const Object& other) : classInfo(other.classInfo), objectId(nextObjectId++) {}

Object& Object::operator=(const Object&)
{
    // Identity (description and serial) stays with the object.
    return *this;
}

Object::~Object()
{
    // Only boxed objects notify, and only when the hook is set.
    if (scriptBoxed && scriptHooks.destroyed)
        scriptHooks.destroyed(this);
    // Kept through the volatile store: the compiler may otherwise drop a
    // write into an object whose life is ending.
    *static_cast<volatile uint32_t*>(&objectId) = 0;
}

void Object::SetScriptHooks(const ScriptHooks& hooks)
{
    scriptHooks = hooks;
}

void Object::SetOwned(bool value)
{
    owned = value;
    // Only the change to owned is reported; clearing the flag calls nothing.
    if (value && scriptBoxed && scriptHooks.owned)
        scriptHooks.owned(this);
}

void Object::OverrideClassInfo(ClassInfo* info)
{
    VELK_ASSERT_MSG(info && info->IsInstance(this),
                    Sprintf("Velk::Object.OverrideClassInfo(): a %s cannot be described as %s",
                            GetClassName().c_str(),
                            info ? info->GetClassName().c_str() : "(null)"));
    classInfo = info;
}

const std::string& Object::GetClassName() const
{
    return classInfo->GetClassName();
}

bool Object::IsKindOf(const std::string& name) const
{
    ClassInfo* info = ClassRegistry::GetInstance()->FindClass(name);
    // An unregistered name gives false without walking the class chain.
    return info && classInfo->IsKindOf(info);
}

void Object::ReadFromArchive(IArchive& archive)
{
    const std::string name = archive.BeginObject();
    // The archive must name exactly this object's class; the name of a base or derived class fails
    // the assertion.
    VELK_ASSERT_MSG(name == GetClassName(), "Class name mismatch");
    ReadFieldsFromArchive(archive);
    archive.EndObject();
}

void Object::ReadFieldsFromArchive(IArchive& archive)
{
    std::vector<PropertyInfo*> properties;
    std::vector<PropertyInfo*> obsoleteProperties;
    std::vector<CollectionInfo*> collections;
    classInfo->GetProperties(properties, true);
    classInfo->GetObsoleteProperties(obsoleteProperties, true);
    classInfo->GetCollections(collections, true);

    // Reading replaces what the collections hold.
    for (CollectionInfo* collection : collections)
        collection->Clear(this);

    // Each pass consumes one field name, its value and the field end, until the archive reports
    // the object's end.
    while (!archive.IsObjectEnd())
    {
        const std::string field = archive.ReadFieldName();
        // Properties are tried before collections, so a name found in both is read as the
        // property; obsolete properties are only read, never written.
        if (PropertyInfo* property = FindByName(properties, field))
            property->ReadFromArchive(this, archive);
        else if (CollectionInfo* collection = FindByName(collections, field))
            collection->ReadFromArchive(this, archive);
        else if (PropertyInfo* obsolete = FindByName(obsoleteProperties, field))
            obsolete->ReadFromArchive(this, archive);
        else
            VELK_PANIC(Sprintf("Unknown field or collection: %s in %s", field.c_str(),
                               GetClassName().c_str()));
        archive.EndField();
    }
}

void Object::WriteToArchive(OArchive& archive)
{
    archive.BeginObject(GetClassName());
    WriteFieldsToArchive(archive);
    archive.EndObject();
}

void Object::WriteFieldsToArchive(OArchive& archive)
{
    std::vector<PropertyInfo*> properties;
    std::vector<CollectionInfo*> collections;
    classInfo->GetProperties(properties, true);
    classInfo->GetCollections(collections, true);

    // Only what differs from a fresh object is written; readers rely on the
    // constructors for the rest.
    std::unique_ptr<Object> reference(classInfo->CreateInstance());
    for (PropertyInfo* property : properties)
    {
        if (property->GetFlags() & (PROPERTY_READONLY | PROPERTY_OBSOLETE))
            continue;
        // Without a reference instance, every writable property is written.
        if (reference && property->AreEqual(this, reference.get()))
            continue;
        archive.BeginField(property->GetName());
        property->WriteToArchive(this, archive);
        archive.EndField();
    }
    // The reference is destroyed here, before the collections are written.
    reference.reset();

    for (CollectionInfo* collection : collections)
    {
        // Empty collections are left out; reading clears every collection first, so an omitted one
        // reads back empty.
        if (collection->IsEmpty(this))
            continue;
        archive.BeginField(collection->GetName());
        collection->WriteToArchive(this, archive);
        archive.EndField();
    }
}

Object* ReadObjectFromArchive(IArchive& archive)
{
    // Peeking leaves the class name in the archive, so that ReadFromArchive's BeginObject consumes
    // it and checks it again.
    const std::string name = archive.PeekString();
    ClassInfo* info = ClassRegistry::GetInstance()->FindClass(name);
    if (!info)
        VELK_PANIC("Unregistered class: " + name);
    std::unique_ptr<Object> object(info->CreateInstance());
    VELK_ASSERT(object != nullptr);
    object->ReadFromArchive(archive);
    // The unique_ptr deletes the object if reading leaves by an exception; on success, ownership
    // passes to the caller.
    return object.release();
}

} // namespace Velk
