// The script side of the application, included only by the generated
// bindings (App.pkg): Lua__ApplicationListener, whose callbacks run the
// functions of those names in the Lua value bound with tolua__set_instance
// (nothing happens when the value has none), and Localize in the form
// scripts call it.
//
// Callbacks are called without protection: a script error in OnUpdate
// unwinds out of MainLoop to the script that called it.
#pragma once

#include "app/Application.hpp"
#include "app/ApplicationListener.hpp"
#include "app/Dictionary.hpp"
#include "objects/LuaObjectWrappers.hpp"
#include "script/BindingHelpers.hpp"

#include <string>

namespace Velk
{

class Lua__ApplicationListener : public ApplicationListener
{
public:
    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    void OnUpdate(int timeDelta) override
    {
        if (!script.PushOverride("OnUpdate"))
            return;
        lua_State* state = script.GetState();
        ScriptValue::Push(state, timeDelta);
        lua_call(state, 2, 0);
    }

    void OnClose() override { CallWithoutArguments("OnClose"); }
    void OnInputDeviceListChange() override { CallWithoutArguments("OnInputDeviceListChange"); }

    void OnException(std::string report) override
    {
        if (!script.PushOverride("OnException"))
            return;
        lua_State* state = script.GetState();
        ScriptValue::Push(state, report);
        lua_call(state, 2, 0);
    }

    // The listener's own behaviour, for an override that wants it too.
    void ApplicationListener__OnUpdate(int timeDelta) { ApplicationListener::OnUpdate(timeDelta); }
    void ApplicationListener__OnClose() { ApplicationListener::OnClose(); }
    void ApplicationListener__OnInputDeviceListChange()
    {
        ApplicationListener::OnInputDeviceListChange();
    }
    void ApplicationListener__OnException(std::string report)
    {
        ApplicationListener::OnException(report);
    }

private:
    void CallWithoutArguments(const char* operation)
    {
        if (script.PushOverride(operation))
            lua_call(script.GetState(), 1, 0);
    }

    // A listener is script code only: it goes when its state closes.
    ScriptInstance script{this, [](void* owner)
                          { delete static_cast<Lua__ApplicationListener*>(owner); }};
};

// Scripts get the translation and the text they passed.
inline std::string Localize(std::string& text)
{
    return Localize(static_cast<const std::string&>(text));
}

} // namespace Velk
