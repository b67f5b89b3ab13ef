// Controls: graphics that take part in input. A control can hold the focus,
// be hovered by a player's pointer and hear each frame's events through
// three channels (focused, modal, other); it can be transparent to input
// (with its whole subtree), disabled, preferred for the first focus, and
// modal (controls behind a modal one get no modal input and cannot take
// focus). Focus, hover and the routing of events are the input router's;
// the operations here are what it calls.
//
// SkinnedControl draws itself with a copy of a Visual taken from the
// application's skin actor (found by VisualName, else by the control's
// class name) and drives that copy's animations ("Normal", "Focus", ...).
// Main thread only.
#pragma once

#include "graphics/Graphic.hpp"
#include "graphics/Visual.hpp"

#include <memory>
#include <string>

namespace Velk
{

struct InputEvent;
class InputRouter;

class Control : public AnimableClass<Control, Graphic>
{
public:
    Control();
    // The router forgets the control (focus, hover), without notifications.
    ~Control() override;

    // The router's channels for one event; nothing here.
    virtual void DoFocusedInput(const InputEvent& event) { (void)event; }
    virtual void DoModalInput(const InputEvent& event) { (void)event; }
    virtual void DoOtherInput(const InputEvent& event) { (void)event; }
    // Focusable, wanting input, and shown with every ancestor.
    virtual bool WantFocus();
    // Enabled, with every ancestor that is a control.
    virtual bool WantInput();
    // A change first takes the focus away from this control.
    virtual void SetEnabled(bool value);
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    // A change first takes the focus away from this control.
    void SetVisible(bool value) override;

    // Whether the player's pointer hovers this control (false for an index
    // outside 0..3).
    bool IsHovered(int playerIndex) const;
    // Asks the router for the focus (refused when WantFocus is false).
    void SetFocus();
    // Drops the focus when this control holds it.
    void KillFocus();
    bool HasFocus() const;

    bool GetTransparent() const { return transparent; }
    // A change first takes the focus away from this control.
    void SetTransparent(bool value);
    bool GetEnabled() const { return enabled; }
    bool GetDefaultFocus() const { return defaultFocus; }
    void SetDefaultFocus(bool value) { defaultFocus = value; }
    bool GetModal() const { return modal; }
    void SetModal(bool value) { modal = value; }
    bool GetFocusable() const { return focusable; }
    void SetFocusable(bool value) { focusable = value; }
    // The router's focus count when the control last gained the focus.
    int GetFocusSerial() const { return focusSerial; }

    static void RegisterMembers(ClassInfo& info);

protected:
    // The router the control belongs to: the application's (null when there
    // is none).
    static InputRouter* GetRouter();

    bool transparent = false;
    bool enabled = true;
    bool defaultFocus = false;
    bool focusable = false;
    bool modal = false;
    int focusSerial = 0;

private:
    friend class InputRouter;
};

class SkinnedControl : public RTTIClass<SkinnedControl, Control>
{
public:
    SkinnedControl();
    ~SkinnedControl() override;

    // Plays the skin's animation for the control's state; nothing here.
    virtual void UpdateSkinState() {}

    // Control's, then UpdateSkinState when the value changed.
    void SetEnabled(bool value) override;
    // Graphic's; then the skin (when there is one) is made to cover the
    // control exactly and is updated.
    void Update(int timeDelta) override;
    // The skin (unless suppressed), then the children.
    void RenderInContext(const RenderContext& context) override;
    void AcquireResources() override;
    void ReleaseResources() override;
    // With HIT_TEST_CONTENTS the skin's contents count; otherwise, and when
    // the skin misses, Graphic's test.
    bool HitTestInContext(const RenderContext& context, const Vector2& point) override;
    // The skin visual's size, when there is one and it is not suppressed.
    Vector2 GetDefaultSize() override;

    // The control's copy of its visual, made on first use; null when the
    // skin has no visual for the control (or the skin is suppressed and no
    // copy was made).
    Visual* GetSkin();

    bool GetSuppressSkin() const { return suppressSkin; }
    void SetSuppressSkin(bool value) { suppressSkin = value; }
    const std::string& GetVisualName() const { return visualName; }
    // A new name drops the current copy; the next use makes one anew.
    void SetVisualName(const std::string& value);

    static void RegisterMembers(ClassInfo& info);

protected:
    // Plays the skin's animation from the marker of that name, if any.
    void PlaySkinAnimation(const std::string& markerName);
    // "Focus" with the focus, else "Normal" when enabled, else "Disable".
    const char* GetSkinStateMarker() const;

    bool suppressSkin = false;
    std::string visualName;
    std::unique_ptr<Visual> skin;

private:
    // The visual in the application's skin actor this control draws with,
    // or null.
    Visual* FindSkinVisual() const;
};

} // namespace Velk

VELK_DECLARE_CLASS(Velk::Control);
VELK_DECLARE_CLASS(Velk::SkinnedControl);
