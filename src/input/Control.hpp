// Graphics that take part in input: they can be transparent to it (with
// their whole subtree), disabled, preferred for the first focus, and modal
// (controls behind a modal one get no modal input and cannot take focus).
// Focus, hover and the routing of each frame's events are the input
// router's; the operations here are what it calls.
#pragma once

#include "graphics/Graphic.hpp"

namespace Velk
{

class Control : public AnimableClass<Control, Graphic>
{
public:
    Control();

    // The router's channels for one event; nothing here.
    virtual void DoFocusedInput(const void* event) { (void)event; }
    virtual void DoModalInput(const void* event) { (void)event; }
    virtual void DoOtherInput(const void* event) { (void)event; }
    virtual bool WantFocus();
    virtual bool WantInput();
    virtual void SetEnabled(bool value) { enabled = value; }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}

    bool GetTransparent() const { return transparent; }
    void SetTransparent(bool value) { transparent = value; }
    bool GetEnabled() const { return enabled; }
    bool GetDefaultFocus() const { return defaultFocus; }
    void SetDefaultFocus(bool value) { defaultFocus = value; }
    bool GetModal() const { return modal; }
    void SetModal(bool value) { modal = value; }
    bool GetFocusable() const { return focusable; }
    void SetFocusable(bool value) { focusable = value; }
    int GetFocusSerial() const { return focusSerial; }

    static void RegisterMembers(ClassInfo& info);

protected:
    bool transparent = false;
    bool enabled = true;
    bool defaultFocus = false;
    bool focusable = false;
    bool modal = false;
    int focusSerial = 0;
};

// A control that draws itself with a copy of a visual from the skin scene.
class SkinnedControl : public RTTIClass<SkinnedControl, Control>
{
public:
    virtual void UpdateSkinState() {}

    bool GetSuppressSkin() const { return suppressSkin; }
    void SetSuppressSkin(bool value) { suppressSkin = value; }
    const std::string& GetVisualName() const { return visualName; }
    void SetVisualName(const std::string& value) { visualName = value; }

    static void RegisterMembers(ClassInfo& info);

protected:
    bool suppressSkin = false;
    std::string visualName;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Control);
VELK_DECLARE_CLASS(Velk::SkinnedControl);
