// All class descriptions by name (exact, case-sensitive), so that objects
// can be created from the names archives and scripts give. Descriptions
// register themselves; the registry does not own them. It is built on first
// use, so descriptions built during static initialisation find it whatever
// the order of initialisation.
#pragma once

#include <map>
#include <string>

namespace Velk
{

class ClassInfo;
class Object;

class ClassRegistry
{
public:
    static ClassRegistry* GetInstance();
    virtual ~ClassRegistry() = default;

    // Null for an unknown name.
    ClassInfo* FindClass(const std::string& name) const;
    // An unknown name is a panic.
    ClassInfo* GetClass(const std::string& name) const;
    Object* CreateObject(const std::string& name) const;

    // A later description of the same name replaces the earlier one.
    void RegisterClass(ClassInfo* info);
    // Removing a name that now stands for another description is an
    // assertion failure; an unknown name is ignored.
    void UnregisterClass(ClassInfo* info);

protected:
    ClassRegistry() = default;

private:
    std::map<std::string, ClassInfo*> classes;
};

} // namespace Velk
