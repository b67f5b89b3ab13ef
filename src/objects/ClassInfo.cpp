/*
 * Class descriptions are implemented here. Construction registers the description with the
 * ClassRegistry and then runs the member-registration function, which fills three owned lists
 * (properties, obsolete properties, collections) through RegisterProperty and RegisterCollection.
 * Lookups walk the baseClassInfo chain from this class upward and return the first exact-name
 * match, so a derived class's member hides a base member of the same name. The list builders
 * recurse to the root first, so the bases' entries come before this class's. The destructor takes
 * the description out of the registry and deletes every member it owns.
 */
#include "objects/ClassInfo.hpp"

#include "core/MemoryManager.hpp"
#include "core/StringUtils.hpp"
#include "objects/Archive.hpp"
#include "objects/ClassRegistry.hpp"
#include "objects/Object.hpp"

#include <algorithm>

namespace Velk
{

namespace
{

// Linear scan returning the first entry whose name matches exactly; an empty list or no match
// gives null.
template <class Info>
Info* FindByName(const std::vector<Info*>& list, const std::string& name)
{
    auto found = std::find_if(list.begin(), list.end(),
                              [&name](const Info* info) { return info->GetName() == name; });
    return found == list.end() ? nullptr : *found;
}

} // namespace

// Registration comes before registerMembers, so the registry already maps className to this
// description while members are being added.
ClassInfo::ClassInfo(const std::string& className, ClassInfo* baseClassInfo,
                     CreateFunction createFunction, RegisterMembersFunction registerMembers,
                     int isAbstract, InstanceTest instanceTest)
    : className(className), baseClassInfo(baseClassInfo), createFunction(createFunction),
      isAbstract(isAbstract), instanceTest(instanceTest)
{
    // Class descriptions are static objects that fill the registry before
    // main: from the first of them on, the registry's blocks are tracked
    // (and freed again by the descriptions' destructors at exit), so they
    // are neither untracked start-up allocations nor leaks.
    MemoryManager::StartTrackingMemoryLeaks();
    ClassRegistry::GetInstance()->RegisterClass(this);
    if (registerMembers)
        registerMembers(*this);
}

// With no create function, CreateInstance returns null; with no instance test, IsInstance defers
// to the nearest base that has one.
ClassInfo::ClassInfo(const std::string& className, ClassInfo* baseClassInfo)
    : ClassInfo(className, baseClassInfo, nullptr, nullptr, 0)
{
}

// The description leaves the registry before its members are deleted; it owns every PropertyInfo
// and CollectionInfo it registered.
ClassInfo::~ClassInfo()
{
    ClassRegistry::GetInstance()->UnregisterClass(this);
    for (PropertyInfo* property : properties)
        delete property;
    for (PropertyInfo* property : obsoleteProperties)
        delete property;
    for (CollectionInfo* collection : collections)
        delete collection;
}

Object* ClassInfo::CreateInstance()
{
    return createFunction ? createFunction() : nullptr;
}

void ClassInfo::SetMetadata(const std::string& text)
{
    metadata = ReplaceAll(text, "$CLASS_NAME$", className.c_str());
}

// Duplicate names are not refused: both entries are kept, and lookups return the one registered
// first.
void ClassInfo::RegisterProperty(PropertyInfo* property)
{
    VELK_ASSERT_MSG(property, "Velk::ClassInfo.RegisterProperty(): property is NULL");
    VELK_ASSERT_MSG(IsArchiveName(property->GetName()),
                    "Velk::ClassInfo.RegisterProperty(): \"" + property->GetName() +
                        "\" is not a field name (letters, digits and \".\") in " + className);
    if (property->IsObsolete())
        obsoleteProperties.push_back(property);
    else
        properties.push_back(property);
}

void ClassInfo::RegisterCollection(CollectionInfo* collection)
{
    VELK_ASSERT_MSG(collection, "Velk::ClassInfo.RegisterCollection(): collection is NULL");
    VELK_ASSERT_MSG(IsArchiveName(collection->GetName()),
                    "Velk::ClassInfo.RegisterCollection(): \"" + collection->GetName() +
                        "\" is not a field name (letters, digits and \".\") in " + className);
    collections.push_back(collection);
}

// The loop's step becomes null when searchBases is false, so only this class is searched. Example:
// for the chain Derived, Base, Object and a "Speed" declared in Base, Derived's list misses and
// Base's entry is returned.
PropertyInfo* ClassInfo::FindProperty(const std::string& name, bool searchBases) const
{
    for (const ClassInfo* info = this; info; info = searchBases ? info->baseClassInfo : nullptr)
        if (PropertyInfo* property = FindByName(info->properties, name))
            return property;
    return nullptr;
}

PropertyInfo* ClassInfo::FindObsoleteProperty(const std::string& name, bool searchBases) const
{
    for (const ClassInfo* info = this; info; info = searchBases ? info->baseClassInfo : nullptr)
        if (PropertyInfo* property = FindByName(info->obsoleteProperties, name))
            return property;
    return nullptr;
}

PropertyInfo* ClassInfo::GetProperty(const std::string& name, bool searchBases) const
{
    PropertyInfo* property = FindProperty(name, searchBases);
    if (!property)
        VELK_PANIC("Unknown property '" + name + "' in " + className);
    return property;
}

PropertyInfo* ClassInfo::GetObsoleteProperty(const std::string& name, bool searchBases) const
{
    PropertyInfo* property = FindObsoleteProperty(name, searchBases);
    if (!property)
        VELK_PANIC("Unknown property '" + name + "' in " + className);
    return property;
}

CollectionInfo* ClassInfo::FindCollection(const std::string& name, bool searchBases) const
{
    for (const ClassInfo* info = this; info; info = searchBases ? info->baseClassInfo : nullptr)
        if (CollectionInfo* collection = FindByName(info->collections, name))
            return collection;
    return nullptr;
}

// Whatever the list held before is always discarded: the call that stops recursing clears it, and
// each level appends on the way back. Example: Object {A}, Base {B}, Derived {C} gives [A, B, C];
// without includeBases only [C].
void ClassInfo::GetProperties(std::vector<PropertyInfo*>& list, bool includeBases) const
{
    if (includeBases && baseClassInfo)
        baseClassInfo->GetProperties(list, true);
    else
        list.clear();
    list.insert(list.end(), properties.begin(), properties.end());
}

void ClassInfo::GetObsoleteProperties(std::vector<PropertyInfo*>& list, bool includeBases) const
{
    if (includeBases && baseClassInfo)
        baseClassInfo->GetObsoleteProperties(list, true);
    else
        list.clear();
    list.insert(list.end(), obsoleteProperties.begin(), obsoleteProperties.end());
}

void ClassInfo::GetCollections(std::vector<CollectionInfo*>& list, bool includeBases) const
{
    if (includeBases && baseClassInfo)
        baseClassInfo->GetCollections(list, true);
    else
        list.clear();
    list.insert(list.end(), collections.begin(), collections.end());
}

// A null other never matches, because info is never null inside the loop, so the result is false.
bool ClassInfo::IsKindOf(const ClassInfo* other) const
{
    for (const ClassInfo* info = this; info; info = info->baseClassInfo)
        if (info == other)
            return true;
    return false;
}

// This is shared by a collection's accessors: the object must be non-null and of the owner class
// or a class derived from it.
void CollectionInfo::CheckObject(const Object* object, const ClassInfo& ownerClass) const
{
    VELK_ASSERT_MSG(object && object->GetClassInfo()->IsKindOf(&ownerClass),
                    Sprintf("Velk::CollectionInfo.GetCollection(): %s@%s does not apply to %s",
                            name.c_str(), ownerClass.GetClassName().c_str(),
                            object ? object->GetClassName().c_str() : "a null object"));
}

// The nearest description in the chain that has an instance test decides alone. When no
// description has one, any non-null object counts as an instance.
bool ClassInfo::IsInstance(const Object* object) const
{
    if (!object)
        return false;
    for (const ClassInfo* info = this; info; info = info->baseClassInfo)
        if (info->instanceTest)
            return info->instanceTest(object);
    return true;
}

void ClassInfo::DeclareAnimatable(const std::string& name, ClassInfo* animatorClass,
                                  AnimatableProperty::KeyCallback keyCallback)
{
    AnimatableProperty record;
    record.animatorClass = animatorClass;
    record.ownerClass = this;
    // An obsolete property stays animatable, so that the animators of old
    // files still read (and are then dropped).
    record.property = FindProperty(name, false);
    // Only this class's own lists are searched. If the name is in neither list,
    // GetObsoleteProperty panics.
    if (!record.property)
        record.property = GetObsoleteProperty(name, false);
    record.keyCallback = keyCallback;
    RegisterAnimatableProperty(record);
}

} // namespace Velk
