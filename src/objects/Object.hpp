// The root of every reflective engine object: anything that can be named in a
// data file, created by class name, animated or reached from scripts derives
// from Object. An object knows its class description and carries a serial
// number that tells it apart from an earlier object at the same address.
//
// Reading and writing go through the abstract archives (objects/Archive.hpp)
// and the class description's properties and collections; this module knows
// no concrete archive format and nothing of scripts.
#pragma once

#include "core/Failure.hpp"

#include <cstdint>
#include <string>

namespace Velk
{

class ClassInfo;
class IArchive;
class OArchive;

class Object
{
public:
    Object();
    // A copy is another object: it gets its own serial number.
    Object(const Object& other);
    Object& operator=(const Object& other);
    virtual ~Object();

    virtual void ReadFromArchive(IArchive& archive);
    virtual void WriteToArchive(OArchive& archive);
    // Exists so that the script layer generates a wrapper for Object; the
    // engine never calls it.
    virtual void ToLuaEnforceClassWrapper() {}
    virtual void ReadFieldsFromArchive(IArchive& archive);
    virtual void WriteFieldsToArchive(OArchive& archive);

    // The description of Object itself, built on first use.
    static ClassInfo& GetStaticClassInfo();

    ClassInfo* GetClassInfo() const { return classInfo; }
    const std::string& GetClassName() const;
    // 0 once the object is destroyed.
    uint32_t GetObjectId() const { return objectId; }

    // False for a name the registry does not know.
    bool IsKindOf(const std::string& name) const;
    // Gives the object another description (script classes that extend an
    // engine class do this). The object must be an instance of the nearest
    // engine class in the description's chain: the properties of that class
    // reach into the object as one.
    void OverrideClassInfo(ClassInfo* info);

    // Whether an owning collection holds the object; such an object joins no
    // other owning collection (see Collection).
    bool IsOwned() const { return owned; }
    void SetOwned(bool value);

    // The script layer marks the objects it has boxed; it is told when such
    // an object is destroyed (so that no script value reaches the address
    // again) and when an owning collection takes it (so that the script's
    // collector no longer deletes it).
    struct ScriptHooks
    {
        void (*destroyed)(Object* object);
        void (*owned)(Object* object);
    };
    static void SetScriptHooks(const ScriptHooks& hooks);
    void MarkScriptBoxed() { scriptBoxed = true; }

    static Object* CreateInstanceOf() { return new Object; }
    static bool IsInstanceOf(const Object* object) { return object != nullptr; }
    static constexpr int abstractClass = 0;

protected:
    // Set by every constructor in the chain, the most derived last.
    ClassInfo* classInfo;

private:
    uint32_t objectId;
    bool owned = false;
    bool scriptBoxed = false;
};

// Reads one object whose class the archive names; the caller owns it.
Object* ReadObjectFromArchive(IArchive& archive);

// Down-cast that checks the type: an object that is not a T (null included)
// is a panic.
template <class T>
T* Cast(Object* object)
{
    T* result = dynamic_cast<T*>(object);
    if (!result)
        VELK_PANIC("Couldn't process type casting");
    return result;
}

} // namespace Velk
