// A property of an engine class, reached through member functions of the
// class C. Classes register theirs with ClassInfo::AddProperty.
#pragma once

#include "core/Failure.hpp"
#include "objects/PropertyInfo.hpp"

#include <functional>
#include <type_traits>
#include <utility>

namespace Velk
{

template <class C, class T>
class ClassPropertyInfo : public TypedPropertyInfo<T>
{
public:
    using Getter = std::function<T(const C&)>;
    using Setter = std::function<void(C&, const T&)>;

    // Without a setter the property is read-only.
    ClassPropertyInfo(const std::string& name, ClassInfo* ownerClass, Getter getter, Setter setter,
                      int flags)
        : TypedPropertyInfo<T>(name, ownerClass, setter ? flags : flags | PROPERTY_READONLY),
          getter(std::move(getter)), setter(std::move(setter))
    {
    }

    T GetValue(Object* object) override
    {
        this->CheckObject(object, "GetValue");
        return getter(*static_cast<C*>(object));
    }

    void SetValue(Object* object, const T& value) override
    {
        if (this->IsReadOnly())
            VELK_PANIC("Attempt to write read-only property");
        this->CheckObject(object, "SetValue");
        setter(*static_cast<C*>(object), value);
    }

private:
    Getter getter;
    Setter setter;
};

// Wraps member functions, whatever they take and return (T, const T&), into
// the accessors of ClassPropertyInfo<C, T>.
template <class C, class T, class G>
typename ClassPropertyInfo<C, T>::Getter MakePropertyGetter(G (C::*getter)() const)
{
    return [getter](const C& object) -> T { return (object.*getter)(); };
}

template <class C, class T, class S>
typename ClassPropertyInfo<C, T>::Setter MakePropertySetter(void (C::*setter)(S))
{
    return [setter](C& object, const T& value) { (object.*setter)(value); };
}

} // namespace Velk
