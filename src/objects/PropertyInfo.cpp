/*
 * Implements the shared part of property descriptions: construction, and the check that an object
 * belongs to the declaring class.
 */
#include "objects/PropertyInfo.hpp"

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/Object.hpp"

namespace Velk
{

PropertyInfo::PropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
    : flags(flags), name(name), ownerClass(ownerClass)
{
}

PropertyInfo::~PropertyInfo() = default;

void PropertyInfo::CheckObject(const Object* object, const char* operation) const
{
    // Passes for the owner class or any class derived from it. Otherwise it reports an assertion
    // naming the operation, property@owner and the object's class, or "a null object".
    if (object && object->GetClassInfo()->IsKindOf(ownerClass))
        return;
    ReportAssertion(__FILE__, __LINE__,
                    Sprintf("Velk::PropertyInfo.%s(): %s@%s does not apply to %s", operation,
                            name.c_str(), ownerClass->GetClassName().c_str(),
                            object ? object->GetClassName().c_str() : "a null object"));
}

} // namespace Velk
