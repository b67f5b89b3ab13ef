// Engine-wide services are single instances reached through
// SubSystemSingleton<Base, Impl>::GetInstance(): Base is the interface the
// engine calls, Impl the class built (the platform implementation where
// there is one). Instances are created on first use and destroyed at exit in
// the reverse order of creation; misuse is an assertion failure naming Base.
//
// The window, video, renderer and font services are not singletons: the
// application creates and destroys them explicitly through SubsystemBase
// holders.
//
// Where the class is a platform's (the file system, the application, the
// renderer), the interface's library does not name it: the platform library
// installs it into a PlatformSingleton or a SubsystemBase at start-up.
#pragma once

#include "core/Failure.hpp"
#include "core/StringUtils.hpp"

#include <cstdlib>
#include <string>
#include <typeinfo>

namespace Velk
{

namespace Detail
{
// The qualified name of a class, namespaces separated by "::".
std::string QualifiedTypeName(const std::type_info& type);
} // namespace Detail

template <class Base, class Impl = Base>
class SubSystemSingleton
{
public:
    static Base* GetInstance()
    {
        State& state = GetState();
        if (state.instance)
            return state.instance;
        if (state.destroyed)
            ReportAssertion(__FILE__, __LINE__,
                            Sprintf("Trying to access %s singleton but it was already destructed",
                                    Name().c_str()));
        if (state.underConstruction)
            ReportAssertion(
                __FILE__, __LINE__,
                Sprintf("Trying to access %s singleton during its construction", Name().c_str()));

        state.underConstruction = true;
        // Registered before the instance so that it runs after the instance's
        // destructor: from then on every access reports the destroyed singleton.
        std::atexit(&MarkDestroyed);
        static DescendantHelper helper;
        state.underConstruction = false;
        state.instance = &helper;
        return state.instance;
    }

    static bool IsAlive()
    {
        const State& state = GetState();
        return state.instance != nullptr;
    }

private:
    struct State
    {
        Base* instance = nullptr;
        bool underConstruction = false;
        bool destroyed = false;
    };

    // Exists only to reach Impl's protected constructor.
    class DescendantHelper : public Impl
    {
    public:
        DescendantHelper()
        {
            if (GetState().instance)
                ReportAssertion(__FILE__, __LINE__,
                                Sprintf("%s is a singleton, so it can not be constructed twice",
                                        Name().c_str()));
        }
    };

    static State& GetState()
    {
        static State state;
        return state;
    }

    static std::string Name() { return Detail::QualifiedTypeName(typeid(Base)); }

    static void MarkDestroyed()
    {
        State& state = GetState();
        state.instance = nullptr;
        state.destroyed = true;
    }
};

// A singleton whose class a platform library chooses: the platform calls
// Install<Impl>() at start-up, and from then on GetInstance() and IsAlive()
// behave as those of SubSystemSingleton<Base, Impl>. The interface's library
// defines Base::GetInstance() through it, so it never links the platform.
template <class Base>
class PlatformSingleton
{
public:
    template <class Impl>
    static void Install()
    {
        getInstance = &SubSystemSingleton<Base, Impl>::GetInstance;
        isAlive = &SubSystemSingleton<Base, Impl>::IsAlive;
    }

    static Base* GetInstance()
    {
        if (!getInstance)
            ReportAssertion(__FILE__, __LINE__,
                            Sprintf("Trying to access %s singleton but no platform provides it",
                                    Detail::QualifiedTypeName(typeid(Base)).c_str()));
        return getInstance();
    }

    static bool IsAlive() { return isAlive && isAlive(); }

private:
    static inline Base* (*getInstance)() = nullptr;
    static inline bool (*isAlive)() = nullptr;
};

// Holder of an explicitly created service: Create() builds a new instance of
// the concrete class that a platform library installed at start-up; the
// application keeps it and deletes it.
template <class Service>
class SubsystemBase
{
public:
    using Factory = Service* (*)();

    virtual ~SubsystemBase() = default;
    virtual Service* Create()
    {
        if (!factory)
            ReportAssertion(__FILE__, __LINE__,
                            Sprintf("No platform is installed to create %s",
                                    Detail::QualifiedTypeName(typeid(Service)).c_str()));
        return factory();
    }
    void Install(Factory create) { factory = create; }

private:
    Factory factory = nullptr;
};

// Reaching an explicitly created service while it does not exist is an
// assertion failure.
template <class Service>
Service& CheckedService(Service* service)
{
    VELK_ASSERT(service != nullptr);
    return *service;
}

} // namespace Velk
