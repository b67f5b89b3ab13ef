// Properties that scripts define for their own classes. Their values live
// wherever the script keeps them: GetValue and SetValue are supplied by the
// script (through the Lua__ wrappers of the bindings).
#pragma once

#include "objects/PropertyInfo.hpp"

#include <string>

namespace Velk
{

class IntPropertyInfo : public TypedPropertyInfo<int>
{
public:
    IntPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
        : TypedPropertyInfo(name, ownerClass, flags)
    {
    }
};

class BoolPropertyInfo : public TypedPropertyInfo<bool>
{
public:
    BoolPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
        : TypedPropertyInfo(name, ownerClass, flags)
    {
    }
};

class FloatPropertyInfo : public TypedPropertyInfo<float>
{
public:
    FloatPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
        : TypedPropertyInfo(name, ownerClass, flags)
    {
    }
};

class StringPropertyInfo : public TypedPropertyInfo<std::string>
{
public:
    StringPropertyInfo(const std::string& name, ClassInfo* ownerClass, int flags)
        : TypedPropertyInfo(name, ownerClass, flags)
    {
    }
};

} // namespace Velk
