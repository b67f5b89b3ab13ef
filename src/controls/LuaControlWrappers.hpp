// The script side of controls and scenes, included only by the generated
// bindings (Controls.pkg): Lua__Control and Lua__Scene, whose overridable
// operations call the function of that name in the Lua value bound with
// tolua__set_instance, and run the engine's implementation when there is
// none (or it is a C function, such as an inherited binding).
// Control__DoFocusedInput, Scene__OnButtonClick and their siblings run the
// engine's implementation directly, so that an override can call the
// inherited behaviour. An event reaches a script as a copy.
//
// Overrides are called without protection: a script error unwinds to the
// nearest protected call (out of the main loop to the script that runs it).
#pragma once

#include "controls/Button.hpp"
#include "controls/Edit.hpp"
#include "controls/RootScene.hpp"
#include "controls/Slider.hpp"
#include "input/InputEvent.hpp"
#include "objects/LuaObjectWrappers.hpp"
#include "script/BindingHelpers.hpp"

namespace Velk
{

// The input operations both wrappers let scripts override.
template <class Base>
class LuaControlWrapper : public Base
{
public:
    void tolua__set_instance(lua_State* state, int instance) { script.Bind(state, instance); }

    void DoFocusedInput(const InputEvent& event) override
    {
        if (!CallWithEvent("DoFocusedInput", event))
            Base::DoFocusedInput(event);
    }

    void DoModalInput(const InputEvent& event) override
    {
        if (!CallWithEvent("DoModalInput", event))
            Base::DoModalInput(event);
    }

    void DoOtherInput(const InputEvent& event) override
    {
        if (!CallWithEvent("DoOtherInput", event))
            Base::DoOtherInput(event);
    }

    bool WantInput() override
    {
        if (!script.PushOverride("WantInput"))
            return Base::WantInput();
        lua_call(script.GetState(), 1, 1);
        return ScriptValue::Pop<bool>(script.GetState());
    }

    bool WantFocus() override
    {
        if (!script.PushOverride("WantFocus"))
            return Base::WantFocus();
        lua_call(script.GetState(), 1, 1);
        return ScriptValue::Pop<bool>(script.GetState());
    }

protected:
    bool CallWithEvent(const char* operation, const InputEvent& event)
    {
        if (!script.PushOverride(operation))
            return false;
        lua_State* state = script.GetState();
        PushValueCopy(state, event, "Velk::InputEvent");
        lua_call(state, 2, 0);
        return true;
    }

    template <class T>
    bool CallWithObject(const char* operation, T* object, const char* type)
    {
        if (!script.PushOverride(operation))
            return false;
        lua_State* state = script.GetState();
        LuaPushObject(state, object, type);
        lua_call(state, 2, 0);
        return true;
    }

    ScriptInstance script;
};

class Lua__Control : public LuaControlWrapper<Control>
{
public:
    void Control__DoFocusedInput(const InputEvent& event) { Control::DoFocusedInput(event); }
    void Control__DoModalInput(const InputEvent& event) { Control::DoModalInput(event); }
    void Control__DoOtherInput(const InputEvent& event) { Control::DoOtherInput(event); }
    bool Control__WantInput() { return Control::WantInput(); }
    bool Control__WantFocus() { return Control::WantFocus(); }
};

class Lua__Scene : public LuaControlWrapper<Scene>
{
public:
    void Update(int timeDelta) override
    {
        if (!script.PushOverride("Update"))
            return Scene::Update(timeDelta);
        lua_State* state = script.GetState();
        ScriptValue::Push(state, timeDelta);
        lua_call(state, 2, 0);
    }

    void OnButtonClick(Button* button) override
    {
        if (!CallWithObject("OnButtonClick", button, "Velk::Button"))
            Scene::OnButtonClick(button);
    }

    void OnSliderChange(Slider* slider) override
    {
        if (!CallWithObject("OnSliderChange", slider, "Velk::Slider"))
            Scene::OnSliderChange(slider);
    }

    void OnEditChange(Edit* edit) override
    {
        if (!CallWithObject("OnEditChange", edit, "Velk::Edit"))
            Scene::OnEditChange(edit);
    }

    void Scene__Update(int timeDelta) { Scene::Update(timeDelta); }
    void Scene__DoFocusedInput(const InputEvent& event) { Scene::DoFocusedInput(event); }
    void Scene__DoModalInput(const InputEvent& event) { Scene::DoModalInput(event); }
    void Scene__DoOtherInput(const InputEvent& event) { Scene::DoOtherInput(event); }
    bool Scene__WantInput() { return Scene::WantInput(); }
    bool Scene__WantFocus() { return Scene::WantFocus(); }
    void Scene__OnButtonClick(Button* button) { Scene::OnButtonClick(button); }
    void Scene__OnSliderChange(Slider* slider) { Scene::OnSliderChange(slider); }
    void Scene__OnEditChange(Edit* edit) { Scene::OnEditChange(edit); }
};

} // namespace Velk
