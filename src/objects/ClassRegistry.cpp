/*
 * The name-to-description map is implemented here: exact-name lookup, object creation through the
 * found description, and registration in which the latest description of a name wins.
 */
#include "objects/ClassRegistry.hpp"

#include "core/CoreUtils.hpp"
#include "objects/ClassInfo.hpp"

namespace Velk
{

ClassRegistry* ClassRegistry::GetInstance()
{
    return SubSystemSingleton<ClassRegistry>::GetInstance();
}

ClassInfo* ClassRegistry::FindClass(const std::string& name) const
{
    auto found = classes.find(name);
    return found == classes.end() ? nullptr : found->second;
}

ClassInfo* ClassRegistry::GetClass(const std::string& name) const
{
    ClassInfo* info = FindClass(name);
    if (!info)
        VELK_PANIC("Unknown class: " + name);
    return info;
}

Object* ClassRegistry::CreateObject(const std::string& name) const
{
    // An unknown name panics inside GetClass. A known class without a create function yields null.
    return GetClass(name)->CreateInstance();
}

void ClassRegistry::RegisterClass(ClassInfo* info)
{
    // The assignment overwrites any earlier entry of the same name. If that earlier description is
    // later destroyed, its unregistration fails the identity assertion.
    classes[info->GetClassName()] = info;
}

void ClassRegistry::UnregisterClass(ClassInfo* info)
{
    auto found = classes.find(info->GetClassName());
    if (found == classes.end())
        return;
    VELK_ASSERT(found->second == info);
    classes.erase(found);
}

} // namespace Velk
