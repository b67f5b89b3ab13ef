// Property descriptions: a named, typed value of an object, reached through
// a getter and a setter. PropertyInfo is what the generic reader and writer,
// animators and scripts see; TypedPropertyInfo<T> adds the value type and
// its archive encoding (objects/ArchiveValue.hpp). The engine's own
// properties are ClassPropertyInfo (objects/ClassPropertyInfo.hpp); scripts
// define theirs with the classes of objects/ScriptPropertyInfo.hpp.
#pragma once

#include "objects/ArchiveValue.hpp"
#include "objects/PropertyFlags.hpp"

#include <string>
#include <typeinfo>

namespace Velk
{

class ClassInfo;
class Object;

class PropertyInfo
{
public:
    PropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags);
    PropertyInfo(const PropertyInfo&) = delete;
    PropertyInfo& operator=(const PropertyInfo&) = delete;
    virtual ~PropertyInfo();

    virtual const std::type_info& GetValueType() const = 0;
    virtual bool AreEqual(Object* a, Object* b) = 0;
    // Sets the value read from `source` on `target`.
    virtual void CopyValue(Object* source, Object* target) = 0;
    virtual void ReadFromArchive(Object* object, IArchive& archive) = 0;
    virtual void WriteToArchive(Object* object, OArchive& archive) = 0;

    const std::string& GetName() const { return name; }
    // The class that declares the property.
    ClassInfo* GetOwnerClass() const { return ownerClass; }
    int GetFlags() const { return flags; }
    bool IsReadOnly() const { return (flags & PROPERTY_READONLY) != 0; }
    bool IsObsolete() const { return (flags & PROPERTY_OBSOLETE) != 0; }

    // Accessors that reach into the object as an instance of the declaring
    // class check first that it is one (its class is the owner class or
    // derives from it); anything else is an assertion failure.
    void CheckObject(const Object* object, const char* operation) const;

protected:
    int flags;

private:
    std::string name;
    ClassInfo* ownerClass;
};

template <class T>
class TypedPropertyInfo : public PropertyInfo
{
public:
    using ValueType = T;
    using PropertyInfo::PropertyInfo;

    virtual T GetValue(Object* object) = 0;
    virtual void SetValue(Object* object, const T& value) = 0;

    const std::type_info& GetValueType() const override { return typeid(T); }

    bool AreEqual(Object* a, Object* b) override
    {
        return ArchiveValue<T>::AreEqual(GetValue(a), GetValue(b));
    }

    void CopyValue(Object* source, Object* target) override { SetValue(target, GetValue(source)); }

    void ReadFromArchive(Object* object, IArchive& archive) override
    {
        SetValue(object, ArchiveValue<T>::Read(archive));
    }

    void WriteToArchive(Object* object, OArchive& archive) override
    {
        ArchiveValue<T>::Write(archive, GetValue(object));
    }
};

} // namespace Velk
