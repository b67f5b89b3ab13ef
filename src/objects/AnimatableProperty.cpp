#include "objects/AnimatableProperty.hpp"

#include <map>

namespace Velk
{

namespace
{

// Built on first use: classes register during static initialisation, in no
// particular order.
std::map<const PropertyInfo*, AnimatableProperty>& Records()
{
    static std::map<const PropertyInfo*, AnimatableProperty> records;
    return records;
}

} // namespace

void RegisterAnimatableProperty(const AnimatableProperty& record)
{
    Records().emplace(record.property, record);
}

AnimatableProperty* FindAnimatableProperty(const PropertyInfo* property)
{
    auto found = Records().find(property);
    return found == Records().end() ? nullptr : &found->second;
}

} // namespace Velk
