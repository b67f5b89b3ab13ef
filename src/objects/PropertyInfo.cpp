#include "objects/PropertyInfo.hpp"

namespace Velk
{

PropertyInfo::PropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
    : flags(flags), name(name), ownerClass(ownerClass)
{
}

PropertyInfo::~PropertyInfo() = default;

} // namespace Velk
