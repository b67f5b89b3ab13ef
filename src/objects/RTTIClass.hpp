// The template layers that give each engine class D (with base B) its one
// class description:
//
//   RTTIClass<D, B>          the description of D; fresh instances are `new D`
//   AbstractRTTIClass<D, B>  the same for an abstract class: creating an
//                            instance is a panic
//   AnimableClass<D, B>      for classes that declare animatable properties
//
// A class derives from its layer, declares its description beside itself and
// defines it in its source file:
//
//   // Sample.hpp
//   class Sample : public RTTIClass<Sample, Object>
//   {
//   public:
//       static void RegisterMembers(ClassInfo& info);
//   };
//   VELK_DECLARE_CLASS(Sample);
//
//   // Sample.cpp
//   VELK_DEFINE_CLASS(Sample, "Velk::Sample", &Sample::RegisterMembers);
//
// The description is built on first use and, through the definition, during
// static initialisation, so every class is registered before main runs. The
// base's description is reached only by address, so the order in which
// classes are initialised does not matter.
#pragma once

#include "core/Failure.hpp"
#include "objects/ClassInfo.hpp"
#include "objects/Object.hpp"

namespace Velk
{

template <class D, class B>
class RTTIClass : public B
{
public:
    using BaseClass = B;

    // The one description of D (see VELK_DEFINE_CLASS).
    static ClassInfo& GetStaticClassInfo();

    // What the description is built from.
    static Object* CreateInstanceOf() { return new D; }
    static bool IsInstanceOf(const Object* object) { return dynamic_cast<const D*>(object); }
    static constexpr int abstractClass = 0;

protected:
    RTTIClass() { this->classInfo = &GetStaticClassInfo(); }
    RTTIClass(const RTTIClass& other) : B(other) { this->classInfo = &GetStaticClassInfo(); }
    RTTIClass& operator=(const RTTIClass& other) = default;
};

template <class D, class B>
class AbstractRTTIClass : public RTTIClass<D, B>
{
public:
    static Object* CreateInstanceOf() { VELK_PANIC("Attempt to instantiate abstract class"); }
    static constexpr int abstractClass = 1;

protected:
    AbstractRTTIClass() = default;
    AbstractRTTIClass(const AbstractRTTIClass& other) = default;
    AbstractRTTIClass& operator=(const AbstractRTTIClass& other) = default;
};

template <class D, class B>
class AnimableClass : public RTTIClass<D, B>
{
protected:
    AnimableClass() = default;
    AnimableClass(const AnimableClass& other) = default;
    AnimableClass& operator=(const AnimableClass& other) = default;
};

} // namespace Velk

// Declares the description of Class (in its header, after the class).
#define VELK_DECLARE_CLASS(Class)                                                                  \
    template <>                                                                                    \
    ::Velk::ClassInfo& ::Velk::RTTIClass<Class, Class::BaseClass>::GetStaticClassInfo()

// Defines the description of Class (in its source file): its archive name
// and its RegisterMembers function (nullptr when it registers no members).
#define VELK_DEFINE_CLASS(Class, className, registerMembers)                                       \
    template <>                                                                                    \
    ::Velk::ClassInfo& ::Velk::RTTIClass<Class, Class::BaseClass>::GetStaticClassInfo()            \
    {                                                                                              \
        static ::Velk::ClassInfo description(className, &Class::BaseClass::GetStaticClassInfo(),   \
                                             &Class::CreateInstanceOf, registerMembers,            \
                                             Class::abstractClass, &Class::IsInstanceOf);          \
        return description;                                                                        \
    }                                                                                              \
    VELK_REGISTER_CLASS_AT_STARTUP(Class, __COUNTER__)

#define VELK_REGISTER_CLASS_AT_STARTUP(Class, counter)                                             \
    VELK_REGISTER_CLASS_AT_STARTUP_(Class, counter)
#define VELK_REGISTER_CLASS_AT_STARTUP_(Class, counter)                                            \
    namespace                                                                                      \
    {                                                                                              \
    [[maybe_unused]] ::Velk::ClassInfo& classRegistration##counter =                               \
        ::Velk::RTTIClass<Class, Class::BaseClass>::GetStaticClassInfo();                          \
    }
