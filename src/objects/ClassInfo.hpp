// The run-time description of a class: its archive name, its base, how to
// make a fresh instance, its own properties and collections, and an editor
// description text. Descriptions register themselves with the ClassRegistry
// when built and leave it when destroyed.
//
// Engine classes build theirs through the template layers of
// objects/RTTIClass.hpp and list their members in one static
// RegisterMembers(ClassInfo&), one line per member, in archive order:
//
//   void Sample::RegisterMembers(ClassInfo& info)
//   {
//       info.AddProperty("Name", &Sample::GetName, &Sample::SetName);
//       info.AddProperty("Speed", &Sample::GetSpeed, &Sample::SetSpeed);
//       info.DeclareAnimatable("Speed", &FloatAnimatorClass);
//       info.AddCollection("Items", &Sample::items);
//       info.SetMetadata("'Metadata::Class' {\tName '$CLASS_NAME$'}");
//   }
//
// Scripts build descriptions of their own (objects whose instances script
// code makes); those have no create function and no RegisterMembers.
#pragma once

#include "objects/AnimatableProperty.hpp"
#include "objects/ClassPropertyInfo.hpp"
#include "objects/CollectionInfo.hpp"

#include <string>
#include <vector>

namespace Velk
{

class Object;

class ClassInfo
{
public:
    using CreateFunction = Object* (*)();
    using RegisterMembersFunction = void (*)(ClassInfo& info);
    // Whether an object really is an instance of the engine class (its C++
    // type, which a description handed to OverrideClassInfo cannot change).
    using InstanceTest = bool (*)(const Object* object);

    // Registers the description, then lets registerMembers (if any) add the
    // class's members.
    ClassInfo(const std::string& className, ClassInfo* baseClassInfo, CreateFunction createFunction,
              RegisterMembersFunction registerMembers, int isAbstract,
              InstanceTest instanceTest = nullptr);
    // A script class.
    explicit ClassInfo(const std::string& className, ClassInfo* baseClassInfo = nullptr);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;
    virtual ~ClassInfo();

    // A new default instance; null when the class has no create function.
    virtual Object* CreateInstance();

    const std::string& GetClassName() const { return className; }
    ClassInfo* GetBaseClassInfo() const { return baseClassInfo; }
    int IsAbstract() const { return isAbstract; }
    const std::string& GetMetadata() const { return metadata; }
    // Every "$CLASS_NAME$" in the text becomes the class name.
    void SetMetadata(const std::string& text);

    // The description takes ownership. A property flagged PROPERTY_OBSOLETE
    // is still read from archives but never written. Member names are
    // archive field names (letters, digits and "."): any other name would be
    // written into documents that can never be read back, so it is an
    // assertion failure.
    void RegisterProperty(PropertyInfo* property);
    void RegisterCollection(CollectionInfo* collection);

    // By exact name, in this class and then (with searchBases) in each base.
    PropertyInfo* FindProperty(const std::string& name, bool searchBases = true) const;
    PropertyInfo* FindObsoleteProperty(const std::string& name, bool searchBases = true) const;
    // The same, but an unknown name is a panic.
    PropertyInfo* GetProperty(const std::string& name, bool searchBases = true) const;
    PropertyInfo* GetObsoleteProperty(const std::string& name, bool searchBases = true) const;
    CollectionInfo* FindCollection(const std::string& name, bool searchBases = true) const;

    // This class's entries; with includeBases the bases' come first, from
    // Velk::Object down, each class in registration order.
    void GetProperties(std::vector<PropertyInfo*>& list, bool includeBases) const;
    void GetObsoleteProperties(std::vector<PropertyInfo*>& list, bool includeBases) const;
    void GetCollections(std::vector<CollectionInfo*>& list, bool includeBases) const;

    // True for this description and each of its bases.
    bool IsKindOf(const ClassInfo* other) const;
    // Whether the object is an instance of the nearest engine class in this
    // description's chain (this one, or the base a script class extends).
    bool IsInstance(const Object* object) const;

    // Member registration for RegisterMembers. Getters are const member
    // functions returning T or const T&; a property without a setter is
    // read-only.
    template <class C, class G, class S>
    void AddProperty(const std::string& name, G (C::*getter)() const, void (C::*setter)(S),
                     int flags = 0)
    {
        using T = std::remove_cvref_t<G>;
        RegisterProperty(new ClassPropertyInfo<C, T>(name, this, MakePropertyGetter<C, T>(getter),
                                                     MakePropertySetter<C, T>(setter), flags));
    }

    template <class C, class G>
    void AddReadOnlyProperty(const std::string& name, G (C::*getter)() const, int flags = 0)
    {
        using T = std::remove_cvref_t<G>;
        RegisterProperty(new ClassPropertyInfo<C, T>(name, this, MakePropertyGetter<C, T>(getter),
                                                     nullptr, flags));
    }

    template <class Owner, class C>
    void AddCollection(const std::string& name, C Owner::*member)
    {
        RegisterCollection(new TypedCollectionInfo<Owner, C>(name, member));
    }

    // Makes this class's own property `name` (obsolete ones included)
    // animatable by instances of animatorClass (bases are not searched; an
    // unknown name is a panic).
    void DeclareAnimatable(const std::string& name, ClassInfo* animatorClass,
                           AnimatableProperty::KeyCallback keyCallback = nullptr);

private:
    std::string className;
    std::string metadata;
    ClassInfo* baseClassInfo;
    CreateFunction createFunction;
    int isAbstract;
    InstanceTest instanceTest;
    std::vector<PropertyInfo*> properties;
    std::vector<PropertyInfo*> obsoleteProperties;
    std::vector<CollectionInfo*> collections;
};

} // namespace Velk
